// Choosing the current frame, the frame switch, and the preview.
#include "editor/core/FrameSwitch.h"
#include "editor/gui/EdLayers.h"
#include "mainwindow/FormMain.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace kq {

namespace {

// Clears Busy however the frame switch ends, so that an error cannot lock the editor.
class TBusyScope {
public:
  explicit TBusyScope(TEditorStuff &ed) : ed_(ed) { ed_.Busy = true; }
  ~TBusyScope() { ed_.Busy = false; }
  TBusyScope(const TBusyScope &) = delete;
  TBusyScope &operator=(const TBusyScope &) = delete;

private:
  TEditorStuff &ed_;
};

} // namespace

void TFrmMain::TrackBarChange() {
  if (Ed.Busy || !Ed.Document || Ed.Document->FrameCount() == 0)
    return;
  CommitPendingUndo();
  // Another frame, or another document: the playing preview stops.
  if (FrameBar->value() != Ed.LastFrameIndex)
    StopPlayback();
  const TBusyScope busy(Ed);
  SwitchFrame(Ed, FrameBar->value());
  FrameShown();
}

void TFrmMain::FrameShown() {
  const int position = Ed.LastFrameIndex;
  {
    // The bar follows without switching again.
    const QSignalBlocker block(FrameBar);
    FrameBar->setMaximum(std::max(Ed.Document->FrameCount() - 1, 0));
    FrameBar->setValue(position);
  }
  FrameLabel->setText(QStringLiteral("%1/%2").arg(position + 1).arg(Ed.Document->FrameCount()));
  RefreshLayerRows();
  DeleteLayerButton->setEnabled(Ed.Frame->CurrentLayer > 1);
  PreviewTimerTimer();
  RefillExtraDataList();
  EDEditButton->setEnabled(false);
  EDDeleteButton->setEnabled(false);
  RefreshOnionSkin();
  UpdateFrameCommands();
}

void TFrmMain::ShowStepPlace(const TStepPlace &place) {
  if (!Ed.Document || Ed.Document->FrameCount() == 0)
    return;
  // Another frame, or other frames: the playing preview stops, as at a frame switch.
  if (place.Reach == TStepReach::Frames || place.Reach == TStepReach::Sprite ||
      place.Frame != Ed.LastFrameIndex)
    StopPlayback();
  const TBusyScope busy(Ed);
  const TPlaceShown shown = ShowPlace(Ed, place);
  if (shown.EditType)
    EditTypeShown();
  if (place.Reach == TStepReach::Sprite)
    SpriteSizeShown();
  if (shown.Frame) {
    FrameShown();
    return;
  }
  if (shown.Layer || place.Reach == TStepReach::Visibility) {
    RefreshLayerRows();
    DeleteLayerButton->setEnabled(Ed.Frame->CurrentLayer > 1);
  }
  if (place.Reach == TStepReach::Points) {
    RefillExtraDataList();
    EDEditButton->setEnabled(false);
    EDDeleteButton->setEnabled(false);
  }
  // The step marked the frame's composite stale; the preview follows as after drawing.
  if (place.Reach != TStepReach::Points && !PreviewTimer->isActive())
    PreviewTimer->start();
}

void TFrmMain::PrevFrameButtonClick() {
  const int position = FrameBar->value();
  FrameBar->setValue(position == 0 ? FrameBar->maximum() : position - 1);
}

void TFrmMain::NextFrameButtonClick() {
  const int position = FrameBar->value();
  FrameBar->setValue(position == FrameBar->maximum() ? 0 : position + 1);
}

void TFrmMain::PreviewTimerTimer() {
  PreviewTimer->stop();
  if (Ed.Frame == nullptr)
    return;
  if (Playing()) {
    // The playing preview shows the change when the frame comes round, in the view of
    // the edit type now.
    if (playback_.View() != Ed.EditType)
      playback_.Reset(Ed.Document->FrameCount(), Ed.EditType, PreviewImage->width());
    else
      playback_.Invalidate(FrameBar->value());
    return;
  }
  try {
    PreviewImage->SetPicture(Ed.EditViewToScratch(0));
  } catch (const std::exception &) {
    // The preview keeps its previous picture; the next change tries again.
  }
  // Sprites smaller than the preview in both directions are shown at their own size.
  PreviewImage->SetStretch(!(Ed.Width() < PreviewImage->width() && Ed.Height() < PreviewImage->height()));
}

} // namespace kq
