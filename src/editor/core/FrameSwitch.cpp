#include "editor/core/FrameSwitch.h"

#include "editor/core/EditUndo.h"
#include "editor/core/ShownPixels.h"

#include <algorithm>

namespace kq {

void SwitchFrame(TEditorStuff &ed, int index) {
  if (UndoPending(ed))
    CommitUndo(ed);
  TKQFFrame &frame = ed.Document->GetFrame(index);
  ed.Frame = &frame;
  // A file may name a current layer the frame does not have.
  frame.CurrentLayer = std::clamp<uint8_t>(frame.CurrentLayer, 1, frame.LayerCount());
  const int count = frame.LayerCount();
  for (int i = 1; i <= count; ++i)
    ed.RefreshLayer(i);
  for (int i = count + 1; i <= ed.ShownLayerCount; ++i)
    ed.SetPictureVisible(i - 1, false);
  ed.RenderSideColsImage();
  ed.RenderZBufferImage();
  ed.ShownLayerCount = count;
  ed.Layer = &ed.GetLayer(frame, frame.CurrentLayer);
  ed.LastFrameIndex = index;
  CommitUndo(ed);
}

TPlaceShown ShowPlace(TEditorStuff &ed, const TStepPlace &place) {
  TPlaceShown shown;
  if (!ed.Document || ed.Document->FrameCount() == 0)
    return shown;
  const int index = std::clamp(place.Frame, 0, ed.Document->FrameCount() - 1);
  TKQFFrame &frame = ed.Document->GetFrame(index);
  uint8_t type = ed.EditType;
  if (place.Key == SideColsKey)
    type = 1;
  else if (place.Key == ZBufferKey)
    type = 2;
  else if (IsLayerKey(place.Key))
    type = 0;
  if (type != ed.EditType) {
    ed.EditType = type;
    shown.EditType = true;
  }
  if (IsLayerKey(place.Key) && place.Key <= frame.LayerCount() && frame.CurrentLayer != place.Key) {
    frame.CurrentLayer = static_cast<uint8_t>(place.Key);
    shown.Layer = true;
  }
  const bool inPlace = place.Reach != TStepReach::Layers && place.Reach != TStepReach::Frames &&
                       place.Reach != TStepReach::Sprite;
  if (ed.Frame != &frame || ed.LastFrameIndex != index || ed.Layer == nullptr || !inPlace) {
    SwitchFrame(ed, index);
    shown.Frame = true;
    return shown;
  }
  ed.Layer = &frame.Layers[frame.CurrentLayer];
  // The edit type and layer now select the step's plane: its picture is redrawn inside
  // the rectangle that changed.
  if (place.Reach == TStepReach::Pixels)
    ShowStoredArea(ed, place.Area);
  else if (place.Reach == TStepReach::Visibility && IsLayerKey(place.Key) && place.Key <= frame.LayerCount())
    ed.SetPictureVisible(place.Key - 1, ed.LayerShown(place.Key));
  // The snapshot followed the step when it is of that plane; else it follows now.
  if (!SnapshotIsCurrent(ed))
    CommitUndo(ed);
  return shown;
}

} // namespace kq
