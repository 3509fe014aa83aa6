/*
 * Drives the test build from environment variables. PrepareTestHooks runs before the window is
 * shown: it installs THookPrompts when a report is wanted and a file fault that stalls the writing
 * of recovery copies. RunTestHooks runs once the event loop starts: it edits the document, may
 * schedule a second edit, and writes the report. THookPrompts gathers a line for each prompt, and
 * RunTestHooks reads those lines back only while the window still holds that prompt type, so
 * PrepareTestHooks must run first with KQ_TEST_REPORT set.
 */
#include "app/TestHooks.h"

#include "base/FileFaults.h"
#include "base/FileIO.h"
#include "dialogs/FormRecover.h"
#include "document/KQF.h"
#include "mainwindow/FormMain.h"
#include "recovery/RecoveryFiles.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"
#include "widgets/UserPrompts.h"

#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace kq {

namespace {

QString ReportPath() {
  return qEnvironmentVariable("KQ_TEST_REPORT");
}

// Answers without a modal loop and notes what was shown.
class THookPrompts : public TUserPrompts {
public:
  QStringList Lines;

  // A message with one button gets that button and every real question gets No. Newlines are
  // flattened so each prompt stays on a single report line.
  TButton Ask(QWidget *, const QString &, const QString &text, TIcon,
              const std::vector<TButton> &buttons) override {
    Lines << QStringLiteral("asked ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return buttons.size() == 1 ? buttons.front() : TButton::No;
  }
  // The file choosers return no path, as when the user cancels.
  QString ChooseOpenFile(QWidget *, const QString &, const QString &, const QString &, int *) override {
    return {};
  }
  QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &, const QString &,
                         int *) override {
    return {};
  }
  // Only the restore dialog is answered; any other dialog counts as not accepted and is never
  // shown. open() is not modal, so the offered copies can be listed (first text line of each)
  // before Restore is clicked.
  bool RunDialog(QDialog &dialog) override {
    auto *recover = qobject_cast<TFrmRecover *>(&dialog);
    if (recover == nullptr)
      return false;
    recover->open();
    for (int row = 0; row < recover->CopyList->count(); ++row)
      Lines << QStringLiteral("offered ") +
                   recover->CopyList->item(row)->text().section(QLatin1Char('\n'), 0, 0);
    recover->RestoreButton->click();
    return recover->result() == QDialog::Accepted;
  }
};

} // namespace

// A fixed pattern on layer 1 that tests can repeat and compare: pixel i becomes i*37+11 in 16 bits
// and alpha i becomes 255 - i%7, so i = 2 gives pixel 85 and alpha 253. Z value i is i%251, and
// one extra point goes after the last one.
void ApplyTestEdit(TKQF &doc, int frameIndex) {
  TKQFFrame &frame = doc.GetFrame(frameIndex);
  TKQFLayer &layer = doc.GetLayer(frame, 1);
  doc.EnsureLayerPlanes(layer);
  for (size_t i = 0; i < layer.Pixels.size(); ++i) {
    layer.Pixels[i] = static_cast<uint16_t>(i * 37 + 11);
    layer.Alpha[i] = static_cast<uint8_t>(255 - i % 7);
  }
  // The Z buffer is sized to the plane first, so the loop writes every entry even when the frame
  // had none.
  frame.ZBuffer.resize(doc.PlaneSize());
  for (size_t i = 0; i < frame.ZBuffer.size(); ++i)
    frame.ZBuffer[i] = static_cast<uint8_t>(i % 251);
  frame.SetExtraPoint(frame.ExtraPointCount(), {3, -4, 5});
  frame.Dirty = true;
}

void PrepareTestHooks(TFrmMain &window) {
  if (!ReportPath().isEmpty())
    window.SetPrompts(std::make_unique<THookPrompts>());
  const int stallAt = qEnvironmentVariableIntValue("KQ_TEST_STALL_DESCRIPTION");
  if (stallAt > 0) {
    // Lives as long as the process, which is killed while it stalls.
    static std::unique_ptr<TFileFaultScope> stall;
    const std::filesystem::path description = RecoveryFiles::InfoName(static_cast<uint64_t>(stallAt));
    stall =
        std::make_unique<TFileFaultScope>([description](TFileStep step, const std::filesystem::path &path) {
          // Only the rename of the N-th copy's description blocks. Every other file step falls
          // through to return 0.
          if (step == TFileStep::Rename && path.filename() == description) {
            std::printf("stalled\n");
            // Flushed so the test reads "stalled" before the process sleeps for good.
            std::fflush(stdout);
            for (;;)
              std::this_thread::sleep_for(std::chrono::hours(1));
          }
          return 0;
        });
  }
}

void RunTestHooks(TFrmMain &window) {
  if (qEnvironmentVariableIntValue("KQ_TEST_EDIT") >= 1 && window.Ed.Document) {
    // Clamped to the last frame, so a sprite with a single frame is edited at frame 0.
    const int frame = std::min(TestEditFrame, window.Ed.Document->FrameCount() - 1);
    window.FrameBar->setValue(frame);
    ApplyTestEdit(*window.Ed.Document, frame);
    window.SetModified();
    std::printf("edited\n");
    std::fflush(stdout);
  }
  if (qEnvironmentVariableIntValue("KQ_TEST_EDIT") == 2 && window.Ed.Document) {
    // Polls every 50 ms until the first recovery copy exists. The timer stops itself before
    // editing, so the second edit happens once only.
    auto *poll = MakeChild<QTimer>(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
      if (!window.Recovery->HasCopy() || !window.Ed.Document)
        return;
      poll->stop();
      const int frame = std::min(TestSecondEditFrame, window.Ed.Document->FrameCount() - 1);
      window.FrameBar->setValue(frame);
      ApplyTestEdit(*window.Ed.Document, frame);
      window.SetModified();
      std::printf("edited again\n");
      std::fflush(stdout);
    });
    poll->start(50);
  }
  const QString report = ReportPath();
  if (report.isEmpty())
    return;
  // The report needs THookPrompts' lines. If the prompts were replaced, nothing is written and the
  // window stays open.
  auto *prompts = dynamic_cast<THookPrompts *>(&window.Prompts());
  if (prompts == nullptr)
    return;
  QStringList &lines = prompts->Lines;
  if (window.Ed.Document) {
    lines << QStringLiteral("file ") + QString::fromStdString(window.Ed.FileName());
    lines << QStringLiteral("modified %1").arg(window.Ed.Modified ? 1 : 0);
    lines << QStringLiteral("frame %1").arg(window.FrameBar->value());
    lines << QStringLiteral("caption ") + window.windowTitle();
    // The document file is committed before the report is written, so a test that waits for the
    // report finds FILE.kqf already complete.
    AtomicFileWriter out(ToPath(report + QStringLiteral(".kqf")));
    window.Ed.Document->WriteTo(out);
    out.commit();
  }
  const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + "\n";
  WriteFileAtomic(ToPath(report), text.constData(), static_cast<size_t>(text.size()));
  // Closing the only window ends the event loop and with it the run.
  window.close();
}

} // namespace kq
