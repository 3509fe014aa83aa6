// The layer panel's handlers: selecting, showing, hiding, adding and deleting layers.
// Adding, deleting, hiding and showing are steps of the history (LayerOperations.h).
#include "editor/core/EditUndo.h"
#include "editor/core/LayerOperations.h"
#include "editor/gui/EdLayers.h"
#include "mainwindow/FormMain.h"

#include <QTimer>
#include <QToolButton>

namespace kq {

void TFrmMain::RefreshLayerRows() {
  const int count = Ed.Frame->LayerCount();
  for (int index = 1; index <= count; ++index) {
    const int row = index - 1;
    LayerList->SetRowVisible(row, Ed.LayerShown(index));
    LayerList->SetRowShown(row, true);
    LayerList->SetRowCurrent(row, index == Ed.Frame->CurrentLayer);
  }
  for (int row = count; row < TEdLayers::RowCount; ++row)
    if (LayerList->RowShown(row))
      LayerList->SetRowShown(row, false);
}

void TFrmMain::AddLayerButtonClick() {
  // A frame holds at most 255 layers; a full frame takes no more.
  if (Ed.Frame == nullptr || Ed.Busy || !CanAddLayer(Ed))
    return;
  CommitPendingUndo();
  ShowCommandStep(AddLayer(Ed));
}

void TFrmMain::DeleteLayerButtonClick() {
  if (Ed.Frame == nullptr || Ed.Busy || !CanDeleteLayer(Ed))
    return;
  CommitPendingUndo();
  ShowCommandStep(DeleteLayer(Ed));
}

void TFrmMain::LayerClick(int) {
  DeleteLayerButton->setEnabled(Ed.Frame != nullptr && Ed.Frame->CurrentLayer > 1);
  UpdateSpriteCommands();
  // A stroke still drawn belongs to the layer it was drawn on; the tools now edit this one.
  CommitPendingUndo();
  if (Ed.Frame != nullptr && !SnapshotIsCurrent(Ed))
    kq::CommitUndo(Ed);
}

void TFrmMain::LayerCheckClick(int row) {
  if (Ed.Frame == nullptr)
    return;
  const int layer = row + 1;
  const bool visible = LayerList->Row(row).Button->isChecked();
  CommitPendingUndo();
  const std::optional<TStepPlace> place = SetLayerVisible(Ed, layer, visible);
  // The button shows what the layer is now, whatever happened.
  LayerList->SetRowVisible(row, Ed.LayerShown(layer));
  if (place)
    ShowCommandStep(*place);
  UpdateSpriteCommands();
}

} // namespace kq
