#include "editor/core/EditUndo.h"

#include "editor/core/DrawingTools.h"
#include "editor/core/PlaneBlock.h"

#include <utility>

namespace kq {

namespace {

TRect WholePlane(const TEditorStuff &ed) {
  return {0, 0, ed.Width(), ed.Height()};
}

// The plane a key names in the current frame, or Count 0 when it is absent.
TPlaneBlock CurrentPlane(TEditorStuff &ed, uint16_t key) {
  if (ed.Frame == nullptr || !ed.Document)
    return {};
  if (IsLayerKey(key))
    ed.LayerWithPlanes(key); // a layer read without planes gets them
  return PlaneBlockOf(*ed.Document, *ed.Frame, key);
}

TPlaneBlock SnapshotBlock(TEditorStuff &ed, const TPlaneBlock &plane) {
  return PackedBlock(plane, ed.UndoSnapshot.data(), plane.Held);
}

// The snapshot still copies the plane that key names in the current frame.
bool SnapshotFits(const TEditorStuff &ed, uint16_t key, const TPlaneBlock &plane) {
  return plane.Count > 0 && ed.UndoKey == key && ed.UndoSnapshotFrame == ed.Frame &&
         ed.UndoSnapshot.size() == PackedBytes(plane, plane.Held);
}

// The snapshot becomes a copy of the plane: in full, or inside `changed` only when the
// rest is known to be equal already.
void RefreshSnapshot(TEditorStuff &ed, uint16_t key, const TRect *changed) {
  const TPlaneBlock plane = CurrentPlane(ed, key);
  if (plane.Count == 0) {
    ed.UndoSnapshot.clear();
  } else {
    const bool partial = changed != nullptr && SnapshotFits(ed, key, plane);
    if (!partial)
      ed.UndoSnapshot.resize(PackedBytes(plane, plane.Held));
    CopyArea(plane, SnapshotBlock(ed, plane), partial ? *changed : plane.Held);
  }
  ed.UndoKey = key;
  ed.UndoSnapshotFrame = ed.Frame;
}

// The pending rectangle inside the frame, or empty.
TRect PendingArea(const TEditorStuff &ed) {
  return ed.DirtyRect.Intersected(WholePlane(ed));
}

// The pending rectangle's old pixels, from the snapshot, as the newest step. A step of
// the whole plane takes the snapshot's buffer itself (same layout): the caller then
// refreshes the snapshot in full.
void RecordPending(TEditorStuff &ed, TPixelAction action) {
  const TRect area = PendingArea(ed);
  ed.DirtyRect = {};
  if (area.Empty())
    return;
  const TPlaneBlock plane = CurrentPlane(ed, ed.UndoKey);
  const int frame = ShownFrameIndex(ed);
  // Without a snapshot of that plane there is nothing to save the old pixels from: the
  // change stays, and no state of the history is the saved one any more.
  if (!SnapshotFits(ed, ed.UndoKey, plane) || frame < 0) {
    ed.History.ForgetSaved();
    return;
  }
  std::vector<uint8_t> pixels;
  if (area == plane.Held) {
    pixels = std::move(ed.UndoSnapshot);
    ed.UndoSnapshot.clear();
  } else {
    pixels.resize(PackedBytes(plane, area));
    CopyArea(SnapshotBlock(ed, plane), PackedBlock(plane, pixels.data(), area), area);
  }
  // The change is the frame's: its composite is stale, whoever drew it.
  ed.Frame->Dirty = true;
  ed.History.Add(std::make_unique<TPlaneStep>(action, frame, ed.UndoKey, area, std::move(pixels)));
}

// The editor after a step ran on the document: the snapshot stays a copy of its plane,
// and nothing points into frames or layers the step moved.
void FollowStep(TEditorStuff &ed, const TStepPlace &place) {
  TKQF &doc = *ed.Document;
  const TKQFFrame *frame =
      place.Frame >= 0 && place.Frame < doc.FrameCount() ? &doc.GetFrame(place.Frame) : nullptr;
  switch (place.Reach) {
  case TStepReach::Pixels:
    if (frame == ed.Frame && place.Key == ed.UndoKey) {
      const TPlaneBlock plane = CurrentPlane(ed, place.Key);
      if (SnapshotFits(ed, place.Key, plane))
        CopyArea(plane, SnapshotBlock(ed, plane), place.Area.Intersected(plane.Held));
    }
    break;
  case TStepReach::Points:
  case TStepReach::Visibility:
    break;
  case TStepReach::Layers:
    if (frame == ed.Frame) {
      ed.Layer = nullptr;
      ed.UndoSnapshotFrame = nullptr;
    }
    break;
  case TStepReach::Frames:
  case TStepReach::Sprite:
    ed.Frame = nullptr;
    ed.Layer = nullptr;
    ed.UndoSnapshotFrame = nullptr;
    ed.UndoSnapshot.clear();
    break;
  }
}

std::optional<TStepPlace> MoveInHistory(TEditorStuff &ed, bool back) {
  if (!ed.Document)
    return std::nullopt;
  if (UndoPending(ed))
    CommitUndo(ed);
  if (back ? !ed.History.CanUndo() : !ed.History.CanRedo())
    return std::nullopt;
  const TStepPlace place = back ? ed.History.Undo(*ed.Document) : ed.History.Redo(*ed.Document);
  FollowStep(ed, place);
  return place;
}

} // namespace

uint16_t CurrentPlaneKey(const TEditorStuff &ed) {
  switch (ed.EditType) {
  case 1:
    return SideColsKey;
  case 2:
    return ZBufferKey;
  default:
    return ed.Frame != nullptr ? ed.Frame->CurrentLayer : 1;
  }
}

int ShownFrameIndex(const TEditorStuff &ed) {
  if (!ed.Document || ed.Frame == nullptr)
    return -1;
  const TKQF &doc = *ed.Document;
  // The index the frame switch noted is right unless frames moved since.
  if (ed.LastFrameIndex >= 0 && ed.LastFrameIndex < doc.FrameCount() &&
      doc.Frames[static_cast<size_t>(ed.LastFrameIndex)].get() == ed.Frame)
    return ed.LastFrameIndex;
  for (size_t i = 0; i < doc.Frames.size(); ++i)
    if (doc.Frames[i].get() == ed.Frame)
      return static_cast<int>(i);
  return -1;
}

void ExtendDirtyRect(TEditorStuff &ed, int x, int y) {
  ed.DirtyRect = ed.DirtyRect.WithPixel(x, y);
}

void ExtendDirtyRect(TEditorStuff &ed, const TRect &area) {
  ed.DirtyRect = ed.DirtyRect.United(area);
}

TPixelAction ToolAction(uint8_t tool) {
  switch (tool) {
  case EraserTool:
    return TPixelAction::Eraser;
  case FillTool:
    return TPixelAction::Fill;
  case LineTool:
    return TPixelAction::Line;
  case RectangleTool:
    return TPixelAction::Rectangle;
  default:
    return TPixelAction::Pencil;
  }
}

void CommitUndo(TEditorStuff &ed, TPixelAction action) {
  const TRect pending = PendingArea(ed);
  const TKQFFrame *snapshotFrame = ed.UndoSnapshotFrame;
  RecordPending(ed, action);
  if (ed.Frame == nullptr || !ed.Document)
    return;
  ed.EnsureEditPlane();
  // Outside the committed rectangle the plane still equals the snapshot, so only that
  // rectangle needs copying when the edited plane stays the same.
  const uint16_t key = CurrentPlaneKey(ed);
  const bool samePlane = key == ed.UndoKey && snapshotFrame == ed.Frame && !pending.Empty();
  RefreshSnapshot(ed, key, samePlane ? &pending : nullptr);
}

void CommitUndo(TEditorStuff &ed) {
  CommitUndo(ed, ToolAction(ed.Tool));
}

bool SnapshotIsCurrent(TEditorStuff &ed) {
  const uint16_t key = CurrentPlaneKey(ed);
  return SnapshotFits(ed, key, CurrentPlane(ed, key));
}

std::optional<TRect> RevertPending(TEditorStuff &ed) {
  const TRect area = PendingArea(ed);
  if (area.Empty()) {
    ed.DirtyRect = {};
    return TRect{};
  }
  const TPlaneBlock plane = CurrentPlane(ed, ed.UndoKey);
  if (!SnapshotFits(ed, ed.UndoKey, plane))
    return std::nullopt;
  CopyArea(SnapshotBlock(ed, plane), plane, area);
  ed.DirtyRect = {};
  return area;
}

void DropPendingUndo(TEditorStuff &ed) {
  ed.DirtyRect = {};
  ed.UndoSnapshot = {};
  ed.UndoSnapshotFrame = nullptr;
  ed.UndoKey = 0;
  ed.History.Clear();
}

TStepPlace RunStep(TEditorStuff &ed, std::unique_ptr<TUndoStep> step) {
  if (UndoPending(ed))
    CommitUndo(ed);
  const TStepPlace place = ed.History.Run(*ed.Document, std::move(step));
  FollowStep(ed, place);
  return place;
}

bool CanUndo(const TEditorStuff &ed) {
  return ed.Document && (ed.History.CanUndo() || UndoPending(ed));
}

bool CanRedo(const TEditorStuff &ed) {
  // A pending change ends the redo branch once it is committed.
  return ed.Document && ed.History.CanRedo() && !UndoPending(ed);
}

std::optional<TStepPlace> UndoStep(TEditorStuff &ed) {
  return MoveInHistory(ed, true);
}

std::optional<TStepPlace> RedoStep(TEditorStuff &ed) {
  return MoveInHistory(ed, false);
}

} // namespace kq
