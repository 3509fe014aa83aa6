// The layer panel's handlers: selecting, showing, hiding, adding and deleting layers.
#include "editor/gui/EdLayers.h"
#include "mainwindow/FormMain.h"

#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace kq {

void TFrmMain::RefreshLayer(int index) {
  Ed.RefreshLayer(index);
  const int row = index - 1;
  LayerList->SetRowVisible(row, Ed.LayerShown(index));
  LayerList->SetRowShown(row, true);
  LayerList->SetRowCurrent(row, index == Ed.Frame->CurrentLayer);
}

void TFrmMain::AddLayerButtonClick() {
  if (Ed.Frame == nullptr || Ed.Busy)
    return;
  TKQFFrame &frame = *Ed.Frame;
  // A frame holds at most 255 layers; a full frame takes no more.
  if (frame.LayerCount() >= TKQF::MaxLayers)
    return;
  CommitPendingUndo();
  const uint8_t current = frame.CurrentLayer;
  if (current == 1 || current == frame.LayerCount()) {
    Ed.Document->AddLayers(frame, 1);
    frame.CurrentLayer = frame.LayerCount();
  } else {
    ShiftLayerRecords(current);
    Ed.Document->InsertLayers(frame, current, 1);
  }
  TKQFLayer &layer = Ed.GetLayer(frame, frame.CurrentLayer);
  Ed.Layer = &layer;
  Ed.Document->EnsureLayerPlanes(layer);
  std::fill(layer.Pixels.begin(), layer.Pixels.end(), uint16_t{0});
  std::fill(layer.Alpha.begin(), layer.Alpha.end(), uint8_t{0});
  MarkModified();
  TrackBarChange();
  DeleteLayerButton->setEnabled(frame.CurrentLayer > 1);
}

void TFrmMain::DeleteLayerButtonClick() {
  if (Ed.Frame == nullptr || Ed.Busy || Ed.Frame->CurrentLayer <= 1)
    return;
  TKQFFrame &frame = *Ed.Frame;
  CommitPendingUndo();
  DropLayerRecords(frame.CurrentLayer);
  Ed.Document->DeleteLayer(frame, frame.CurrentLayer);
  if (frame.CurrentLayer > frame.LayerCount())
    frame.CurrentLayer = frame.LayerCount();
  MarkModified();
  TrackBarChange();
}

void TFrmMain::LayerClick(int) {
  DeleteLayerButton->setEnabled(Ed.Frame != nullptr && Ed.Frame->CurrentLayer > 1);
  CommitUndo();
}

void TFrmMain::LayerCheckClick(int) {
  MarkModified();
}

} // namespace kq
