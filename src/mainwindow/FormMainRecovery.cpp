// Recovery copies: the autosave timers, the copy taken slice by slice off the user's
// way, and the copies of an editor that did not close properly offered at start-up.
#include "base/AppPaths.h"
#include "base/Error.h"
#include "dialogs/FormRecover.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/StartupOptions.h"
#include "recovery/RecoveryStore.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"
#include "widgets/UserPrompts.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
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

  AutosaveStatus = MakeChild<QLabel>(statusBar());
  AutosaveStatus->setStyleSheet(QStringLiteral("color: #B00000;"));
  AutosaveStatus->hide();
  statusBar()->addPermanentWidget(AutosaveStatus);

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
  // A null frame stands for the whole document.
  Recovery->FrameChanged(Ed.Frame);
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
  AutosaveStatus->setText(QStringLiteral("Autosave failed: ") + QString::fromStdString(why));
  AutosaveStatus->setToolTip(Recovery->HasCopy()
                                 ? QStringLiteral("The last recovery copy is kept.")
                                 : QStringLiteral("There is no recovery copy of this sprite."));
  AutosaveStatus->show();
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

QString TFrmMain::SetAsideDamagedCopy(TRecoveryCandidate &copy) {
  QString text = QStringLiteral("The recovery copy of ") + FileNameText(copy.Info.FileName) +
                 QStringLiteral(" cannot be read: ") + QString::fromStdString(copy.Problem);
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
  std::vector<TRecoveryCandidate> copies = TRecoveryStore(Recovery->Root()).LeftCopies();
  QStringList damaged;
  std::vector<TRecoveryCandidate> readable;
  for (TRecoveryCandidate &copy : copies) {
    if (copy.Damaged())
      damaged << SetAsideDamagedCopy(copy);
    else
      readable.push_back(std::move(copy));
  }
  if (!damaged.isEmpty())
    Prompts().ShowError(this, QString::fromLatin1(ProgramName), damaged.join(QStringLiteral("\n\n")));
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
      Prompts().ShowError(this, ApplicationTitle, QString::fromStdString(e.what()));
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
    if (doc->FrameCount() == 0)
      throw Error(copy.CopyFile(), "holds no frames");
  } catch (const std::exception &e) {
    copy.Problem = e.what();
    Prompts().ShowError(this, QString::fromLatin1(ProgramName), SetAsideDamagedCopy(copy));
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
  Ed.Modified = true;
  UpdateCaption();
  try {
    Recovery->Adopt(copy.Folder, *Ed.Document);
    TRecoveryStore::Discard(copy);
  } catch (const std::exception &e) {
    // The copy stays where it was and is offered again at the next start.
    AutosaveStatus->setText(QStringLiteral("The recovery copy stays in ") + FromPath(copy.Folder) +
                            QStringLiteral(": ") + QString::fromStdString(e.what()));
    AutosaveStatus->show();
  }
}

} // namespace kq
