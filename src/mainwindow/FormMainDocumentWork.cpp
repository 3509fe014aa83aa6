// Work on the open document that runs on another thread while the window stays
// responsive: saving, exporting.
#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "mainwindow/FormMain.h"
#include "widgets/BackgroundWork.h"
#include "widgets/UserPrompts.h"

#include <QTimer>

namespace kq {

bool TFrmMain::RunDocumentWork(const QString &text, int total,
                               const std::function<void(const TFrameProgress &)> &work) {
  // What the timers would do to the document is done now, before another thread reads it.
  if (PreviewTimer->isActive())
    PreviewTimerTimer();
  CommitPendingUndo();
  // Busy keeps drawing and a new recovery copy away; a copy being taken pauses.
  const bool copying = AutosaveStepTimer->isActive();
  AutosaveStepTimer->stop();
  struct TRestore {
    TFrmMain &Window;
    bool WasBusy;
    bool Copying;
    ~TRestore() {
      Window.Ed.Busy = WasBusy;
      if (Copying)
        Window.AutosaveStepTimer->start(0);
    }
  } restore{*this, Ed.Busy, copying};
  Ed.Busy = true;
  const std::unique_ptr<TProgressFeedback> feedback =
      Prompts().BeginProgress(this, ApplicationTitle, text, total);
  return RunWithProgress(*feedback, work);
}

bool TFrmMain::SaveSpriteFile(const std::filesystem::path &fileName) {
  TKQF &doc = *Ed.Document;
  // The document takes the new name only once the file is written.
  return RunDocumentWork(QStringLiteral("Saving the sprite"), doc.FrameCount(),
                         [&](const TFrameProgress &progress) { doc.SaveToFile(fileName, progress); });
}

bool TFrmMain::SaveCompanion(const std::filesystem::path &fileName, const TCompanionSwitches &switches) {
  TKQF &doc = *Ed.Document;
  return RunDocumentWork(QStringLiteral("Saving the companion file"), doc.FrameCount(),
                         [&](const TFrameProgress &progress) {
                           SaveCompanionFile(doc, fileName, switches.HasSideColours, switches.IsUnit,
                                             switches.UnitFall, progress);
                         });
}

} // namespace kq
