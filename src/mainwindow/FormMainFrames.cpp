// Choosing the current frame, the frame switch, and the preview.
#include "editor/gui/EdLayers.h"
#include "mainwindow/FormMain.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QLabel>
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
  const int position = FrameBar->value();
  TKQFFrame &frame = Ed.Document->GetFrame(position);
  Ed.Frame = &frame;
  FrameLabel->setText(QStringLiteral("%1/%2").arg(position + 1).arg(Ed.Document->FrameCount()));
  // A file may name a current layer the frame does not have.
  frame.CurrentLayer = std::clamp<uint8_t>(frame.CurrentLayer, 1, frame.LayerCount());

  const int count = frame.LayerCount();
  for (int i = 1; i <= count; ++i)
    RefreshLayer(i);
  for (int i = count + 1; i <= Ed.ShownLayerCount; ++i) {
    Ed.SetPictureVisible(i - 1, false);
    LayerList->SetRowShown(i - 1, false);
  }
  Ed.RenderSideColsImage();
  Ed.RenderZBufferImage();
  Ed.ShownLayerCount = count;

  Ed.Layer = &Ed.GetLayer(frame, frame.CurrentLayer);
  DeleteLayerButton->setEnabled(frame.CurrentLayer > 1);
  CommitUndo();
  if (position != Ed.LastFrameIndex) {
    ClearUndo();
  }
  Ed.LastFrameIndex = position;
  PreviewTimerTimer();
  RefillExtraDataList();
  EDEditButton->setEnabled(false);
  EDDeleteButton->setEnabled(false);
  RefreshOnionSkin();
  UpdateFrameCommands();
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
