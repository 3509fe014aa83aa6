// Recovery copies: the autosave timers, the copy taken slice by slice off the user's
// way, and the copies of an editor that did not close properly offered at start-up.
#include "base/AppPaths.h"
#include "base/Error.h"
#include "dialogs/FormRecover.h"
#include "document/KQLoader.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/StartupOptions.h"
#include "recovery/RecoveryStore.h"
#include "widgets/ElidedLabel.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"
#include "widgets/UserPrompts.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace kq {

namespace {

// How soon to look again while the writer catches up.
constexpr int kWaitingStepMs = 10;

// Tells the window whether a mouse button is down on the canvas, so that no copy is
// taken in the middle of a stroke.
class TCanvasButtonWatch : public QObject {
public:
  TCanvasButtonWatch(std::function<void(bool)> changed, QObject *parent)
      : QObject(parent), changed_(std::move(changed)) {}

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    // A quick second press arrives as a double click, and the canvas draws with it too.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseButtonRelease)
      changed_(static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton);
    return false;
  }

private:
  std::function<void(bool)> changed_;
};

} // namespace

void TFrmMain::SetUpRecovery() {
  const std::filesystem::path dataDir = UserDataDir();
  Recovery = std::make_unique<TRecoverySession>(dataDir.empty() ? dataDir : dataDir / "recovery");

  auto make = [this](bool singleShot) {
    auto *timer = MakeChild<QTimer>(this);
    timer->setSingleShot(singleShot);
    return timer;
  };
  AutosaveTimer = make(false);
  AutosaveQuietTimer = make(true);
  AutosaveStepTimer = make(true);
  connect(AutosaveTimer, &QTimer::timeout, this, &TFrmMain::AutosaveTimerTimer);
  connect(AutosaveQuietTimer, &QTimer::timeout, this, &TFrmMain::AutosaveTimerTimer);
  connect(AutosaveStepTimer, &QTimer::timeout, this, &TFrmMain::AutosaveStepTimerTimer);
  SetAutosaveInterval(TStartupOptions::DefaultAutosaveInterval);
  AutosaveTimer->start();

  AutosaveStatus = MakeChild<TElidedLabel>(statusBar());
  // By palette, not style sheet: a style sheet would colour its tooltip as well.
  QPalette red = AutosaveStatus->palette();
  red.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
  AutosaveStatus->setPalette(red);
  AutosaveStatus->hide();
  // Takes the room the panels leave; a longer message is cut off, whole in its tooltip.
  statusBar()->addPermanentWidget(AutosaveStatus, 1);

  EditingPanel->installEventFilter(MakeChild<TCanvasButtonWatch>(this, [this](bool down) {
    canvasMouseDown_ = down;
    // The stroke is over: a copy that waited for it starts once the release is handled.
    if (!down && autosaveDue_)
      QTimer::singleShot(0, this, &TFrmMain::AutosaveTimerTimer);
  }));
}

void TFrmMain::SetRecoveryDir(const std::filesystem::path &root) {
  AutosaveStepTimer->stop();
  Recovery = std::make_unique<TRecoverySession>(root);
}

void TFrmMain::SetAutosaveInterval(int seconds) {
  AutosaveTimer->setInterval(seconds * 1000);
  AutosaveQuietTimer->setInterval(std::min(seconds, QuietSeconds) * 1000);
}

void TFrmMain::NoteDocumentChange() {
  NoteDocumentChange(Ed.Frame);
}

void TFrmMain::NoteDocumentChange(const TKQFFrame *frame) {
  // A null frame stands for the whole document.
  Recovery->FrameChanged(frame);
  AutosaveQuietTimer->start();
}

TRecoveryInfo TFrmMain::CurrentRecoveryInfo() const {
  return TRecoveryInfo::For(Ed.FileName(), FrameBar->value(), QDateTime::currentSecsSinceEpoch());
}

void TFrmMain::AutosaveTimerTimer() {
  if (!Ed.Document || !Ed.Modified || Ed.Busy || !Recovery->HasChanges() || Recovery->Busy())
    return;
  if (canvasMouseDown_) {
    autosaveDue_ = true;
    return;
  }
  autosaveDue_ = false;
  try {
    Recovery->Begin(*Ed.Document);
  } catch (const std::exception &e) {
    AutosaveFailed(e.what());
    return;
  }
  AutosaveStepTimerTimer();
}

void TFrmMain::AutosaveStepTimerTimer() {
  AutosaveStepTimer->stop();
  if (!Recovery->Busy())
    return;
  if (!Ed.Document) {
    Recovery->Cancel();
    return;
  }
  if (canvasMouseDown_) { // resumed when the stroke is over
    AutosaveStepTimer->start(kWaitingStepMs);
    return;
  }
  std::string error;
  switch (Recovery->Step(*Ed.Document, CurrentRecoveryInfo(), TRecoverySession::SliceBudget, &error)) {
  case TRecoverySession::TProgress::Capturing:
    AutosaveStepTimer->start(0);
    break;
  case TRecoverySession::TProgress::Waiting:
    AutosaveStepTimer->start(kWaitingStepMs);
    break;
  case TRecoverySession::TProgress::Written:
    AutosaveSucceeded();
    break;
  case TRecoverySession::TProgress::Failed:
    AutosaveFailed(error);
    break;
  case TRecoverySession::TProgress::Idle:
    break;
  }
}

void TFrmMain::AutosaveSucceeded() {
  autosaveFailed_ = false;
  AutosaveStatus->hide();
  // Changes made while the copy was written wait for the next one.
  if (Recovery->HasChanges() && !AutosaveQuietTimer->isActive())
    AutosaveQuietTimer->start();
}

void TFrmMain::AutosaveFailed(const std::string &why) {
  // One message for a run of failures; it goes when a copy is written again.
  if (autosaveFailed_)
    return;
  autosaveFailed_ = true;
  ShowRecoveryProblem(QStringLiteral("Autosave failed: ") + QString::fromStdString(why),
                      Recovery->HasCopy() ? QStringLiteral("The last recovery copy is kept.")
                                          : QStringLiteral("There is no recovery copy of this sprite."));
}

void TFrmMain::ShowRecoveryProblem(const QString &text, const QString &note) {
  AutosaveStatus->SetFullText(text, note);
  AutosaveStatus->show();
  // The status bar may cut the words that matter off: the first problem of a run is also
  // said in full, once.
  if (recoveryProblemShown_)
    return;
  recoveryProblemShown_ = true;
  Prompts().ShowError(this, QString::fromLatin1(ProgramName),
                      note.isEmpty() ? text : text + QStringLiteral("\n\n") + note);
}

void TFrmMain::DiscardRecoveryCopy() {
  AutosaveStepTimer->stop();
  autosaveDue_ = false;
  Recovery->Discard();
  autosaveFailed_ = false;
  AutosaveStatus->hide();
}

void TFrmMain::EndRecovery() {
  AutosaveStepTimer->stop();
  Recovery->End();
}

namespace {

QString UnavailableCopyText(const TRecoveryCandidate &copy) {
  return QStringLiteral("The recovery copy of ") + FileNameText(copy.Info.FileName) +
         QStringLiteral(" cannot be read now: ") + QString::fromStdString(copy.Problem) +
         QStringLiteral(".\nIt stays in ") + FromPath(copy.Folder) +
         QStringLiteral(" and will be offered again at the next start.");
}

} // namespace

QString TFrmMain::SetAsideDamagedCopy(TRecoveryCandidate &copy) {
  QString text = QStringLiteral("The recovery copy of ") + FileNameText(copy.Info.FileName) +
                 QStringLiteral(" cannot be read: ") + QString::fromStdString(copy.Problem) +
                 QStringLiteral(".");
  try {
    const std::filesystem::path aside = TRecoveryStore(Recovery->Root()).SetAside(copy);
    return text + QStringLiteral("\nIt was kept in ") + FromPath(aside) + QStringLiteral(".");
  } catch (const std::exception &e) {
    return text + QStringLiteral("\nIt was left in ") + FromPath(copy.Folder) + QStringLiteral(" (") +
           QString::fromStdString(e.what()) + QStringLiteral(").");
  }
}

void TFrmMain::OfferRecoveryCopies() {
  if (Recovery->Root().empty())
    return;
  std::vector<std::string> unexamined;
  std::vector<TRecoveryCandidate> copies = TRecoveryStore(Recovery->Root()).LeftCopies(&unexamined);
  QStringList problems;
  for (const std::string &text : unexamined)
    problems << QString::fromStdString(text);
  std::vector<TRecoveryCandidate> readable;
  for (TRecoveryCandidate &copy : copies) {
    if (copy.Damaged())
      problems << SetAsideDamagedCopy(copy);
    else if (copy.Unavailable())
      problems << UnavailableCopyText(copy); // its folder is unlocked again as it goes
    else
      readable.push_back(std::move(copy));
  }
  copies.clear();
  if (!problems.isEmpty())
    Prompts().ShowError(this, QString::fromLatin1(ProgramName), problems.join(QStringLiteral("\n\n")));
  if (readable.empty())
    return;

  TFrmRecover dialog(this);
  dialog.Prepare(readable);
  dialog.OnDiscard = [this, &readable](int index) {
    TRecoveryCandidate &copy = readable[static_cast<size_t>(index)];
    const QString question = QStringLiteral("Discard the unsaved changes to ") +
                             FileNameText(copy.Info.FileName) +
                             QStringLiteral("? They cannot be brought back.");
    if (Prompts().Ask(this, ApplicationTitle, question, TUserPrompts::TIcon::Warning,
                      {TUserPrompts::TButton::Yes, TUserPrompts::TButton::No}) != TUserPrompts::TButton::Yes)
      return false;
    try {
      TRecoveryStore::Discard(copy);
      return true;
    } catch (const std::exception &e) {
      Prompts().ShowError(this, QString::fromLatin1(ProgramName), QString::fromStdString(e.what()));
      return false;
    }
  };
  if (!Prompts().RunDialog(dialog) || !dialog.Accepted || dialog.ChosenIndex < 0)
    return;
  RestoreRecoveryCopy(readable[static_cast<size_t>(dialog.ChosenIndex)]);
}

void TFrmMain::RestoreRecoveryCopy(TRecoveryCandidate &copy) {
  if (CheckFileSave())
    return;
  // Read before anything is closed: a copy that fails leaves the editor as it was.
  std::unique_ptr<TKQF> doc;
  try {
    doc = TKQF::CreateFromFile(copy.CopyFile(), false);
    RequireFrames(*doc, copy.CopyFile());
  } catch (const std::exception &e) {
    copy.NoteReadFailure(e);
    // Only a copy whose bytes are wrong is moved aside; one that could not be read now
    // (memory, permissions) stays where it is.
    Prompts().ShowError(this, QString::fromLatin1(ProgramName),
                        copy.Damaged() ? SetAsideDamagedCopy(copy) : UnavailableCopyText(copy));
    return;
  }
  CloseDocument();
  // Under its own name, so that Save writes it where (and as what) it belongs.
  doc->FileName = copy.Info.FileName;
  Ed.Document = std::move(doc);
  ShowDocument();
  const bool named = Ed.FileName() != UntitledName;
  SaveButton->setEnabled(named);
  Save1->setEnabled(named);
  FrameBar->setValue(std::clamp(copy.Info.CurrentFrame, 0, Ed.Document->FrameCount() - 1));
  // The copy holds work no file holds.
  Ed.History.ForgetSaved();
  Ed.Modified = true;
  UpdateCaption();
  try {
    Recovery->Adopt(copy.CopyFile(), copy.Info, *Ed.Document);
    TRecoveryStore::Discard(copy);
  } catch (const std::exception &e) {
    // The copy stays where it was and is offered again at the next start.
    ShowRecoveryProblem(QStringLiteral("The recovery copy stays in ") + FromPath(copy.Folder) +
                        QStringLiteral(": ") + QString::fromStdString(e.what()));
  }
}

} // namespace kq
