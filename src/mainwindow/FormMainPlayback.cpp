// Playing the frames in the preview: the Play/Pause button and the frames-per-second box
// under the preview, and Enter on the canvas. Playing shows every frame in turn over the
// preview's background, in the edit type's view, from pictures rendered once per change
// (editor/core/PlaybackFrames.h); the canvas, the frame bar and the undo history stay
// as they are. A frame switch, a frame command, another document or closing it stops it.
#include "mainwindow/AnimationSettings.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "widgets/Icons.h"
#include "widgets/ImageView.h"
#include "widgets/QtChild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kq {

namespace {

constexpr int kPanelWidth = 193;

void ShowPlayState(QToolButton *button, bool playing) {
  button->setChecked(playing);
  button->setIcon(KQIcon(playing ? "pause" : "play"));
  button->setToolTip(playing ? QStringLiteral("Pause (Enter)") : QStringLiteral("Play (Enter)"));
}

} // namespace

void TFrmMain::BuildPlaybackPanel() {
  PlaybackPanel = MakeChild<QFrame>(SidePanel);
  PlaybackPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PlaybackPanel->setFixedSize(kPanelWidth, 32);
  auto *row = MakeChild<QHBoxLayout>(PlaybackPanel);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);
  PlayButton = MakeChild<QToolButton>(PlaybackPanel);
  PlayButton->setAutoRaise(true);
  PlayButton->setCheckable(true);
  PlayButton->setIconSize(QSize(20, 20));
  PlayButton->setFocusPolicy(Qt::NoFocus);
  PlayButton->setEnabled(false);
  ShowPlayState(PlayButton, false);
  auto *label = MakeChild<QLabel>(PlaybackPanel, QStringLiteral("Speed"));
  PlaybackFps = MakeChild<QSpinBox>(PlaybackPanel);
  PlaybackFps->setRange(TAnimationSettings::MinFps, TAnimationSettings::MaxFps);
  PlaybackFps->setValue(TAnimationSettings::DefaultFps);
  PlaybackFps->setSuffix(QStringLiteral(" fps"));
  PlaybackFps->setToolTip(QStringLiteral("Frames per second while playing"));
  label->setBuddy(PlaybackFps);
  row->addWidget(PlayButton);
  row->addStretch(1);
  row->addWidget(label);
  row->addWidget(PlaybackFps);
  // Under the preview, above the frame bar.
  if (auto *side = qobject_cast<QVBoxLayout *>(SidePanel->layout()))
    side->insertWidget(side->indexOf(PreviewPanel) + 1, PlaybackPanel);

  PlaybackTimer = MakeChild<QTimer>(this);
  PlaybackTimer->setTimerType(Qt::PreciseTimer);
  connect(PlaybackTimer, &QTimer::timeout, this, [this] { RunCommand([this] { PlaybackTimerTimer(); }); });
  connect(PlayButton, &QToolButton::clicked, this, [this] { RunCommand([this] { PlayButtonClick(); }); });
  connect(PlaybackFps, &QSpinBox::valueChanged, this, [this] {
    PlaybackFpsChange();
    SaveAnimationSettings();
  });

  // Enter plays and pauses while the canvas area has the keyboard focus; a click gives it,
  // also on the margin round the sprite, so that no pixel need be drawn for it.
  EditingPanel->setFocusPolicy(Qt::ClickFocus);
  ScrollBox->setFocusPolicy(Qt::ClickFocus);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto *enter = MakeChild<QShortcut>(ScrollBox, QKeySequence(key));
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
      if (PlayButton->isEnabled())
        PlayButton->click();
    });
  }
}

bool TFrmMain::Playing() const {
  return PlaybackTimer->isActive();
}

void TFrmMain::PlayButtonClick() {
  if (Playing()) {
    StopPlayback();
    return;
  }
  if (!Ed.Document || Ed.Frame == nullptr || Ed.Document->FrameCount() < 2) {
    ShowPlayState(PlayButton, false);
    return;
  }
  playback_.Reset(Ed.Document->FrameCount(), Ed.EditType, PreviewImage->width());
  playbackFrame_ = FrameBar->value();
  PlaybackFpsChange();
  PlaybackTimer->start();
  ShowPlayState(PlayButton, true);
}

void TFrmMain::PlaybackFpsChange() {
  PlaybackTimer->setInterval(static_cast<int>(std::lround(1000.0 / PlaybackFps->value())));
}

void TFrmMain::PlaybackTimerTimer() {
  // While a save or an export reads the document on another thread, the composites must
  // not be rebuilt here: the tick is skipped and playing goes on once the work is done.
  if (!Playing() || Ed.Busy)
    return;
  if (!Ed.Document || Ed.Document->FrameCount() == 0) {
    StopPlayback();
    return;
  }
  playbackFrame_ = NextPlaybackFrame(playbackFrame_, Ed.Document->FrameCount());
  ShowPlaybackFrame(playbackFrame_);
}

void TFrmMain::ShowPlaybackFrame(int index) {
  PreviewImage->SetPicture(playback_.Picture(*Ed.Document, index));
  // Sprites smaller than the preview in both directions are shown at their own size;
  // larger ones come scaled to fit already.
  PreviewImage->SetStretch(!(Ed.Width() < PreviewImage->width() && Ed.Height() < PreviewImage->height()));
}

void TFrmMain::StopPlayback() {
  if (!Playing())
    return;
  PlaybackTimer->stop();
  playback_.Reset(0, 0, PreviewImage->width()); // the pictures go
  ShowPlayState(PlayButton, false);
  // The preview shows the current frame again.
  PreviewTimerTimer();
}

} // namespace kq
