#include "editor/core/EditUndo.h"

#include "editor/core/FrameOperations.h"

#include <cstring>

namespace kq {

namespace {

// Where a plane's bytes are: a layer has its colour words (2 bytes per pixel) and its
// alpha bytes; the side-colour and z-buffer planes one byte per pixel in part 0.
struct TPlaneParts {
  uint8_t *Part[2] = {nullptr, nullptr};
  int BytesPerPixel[2] = {0, 0};
  int Count = 0;

  size_t PixelBytes() const { return static_cast<size_t>(BytesPerPixel[0] + BytesPerPixel[1]); }
};

// The plane a key names in the current frame, or Count 0 when it is absent.
TPlaneParts PlaneOf(TEditorStuff &ed, uint16_t key) {
  TPlaneParts parts;
  if (ed.Frame == nullptr || !ed.Document)
    return parts;
  const size_t n = ed.Document->PlaneSize();
  TKQFFrame &frame = *ed.Frame;
  if (IsLayerKey(key)) {
    TKQFLayer *layer = ed.LayerWithPlanes(key);
    if (layer == nullptr)
      return parts;
    parts.Part[0] = reinterpret_cast<uint8_t *>(layer->Pixels.data());
    parts.Part[1] = layer->Alpha.data();
    parts.BytesPerPixel[0] = 2;
    parts.BytesPerPixel[1] = 1;
    parts.Count = 2;
    return parts;
  }
  std::vector<uint8_t> &plane = key == SideColsKey ? frame.SideCols : frame.ZBuffer;
  if (plane.size() != n || (key != SideColsKey && key != ZBufferKey))
    return parts;
  parts.Part[0] = plane.data();
  parts.BytesPerPixel[0] = 1;
  parts.Count = 1;
  return parts;
}

// The rows of one part of a buffer inside a rectangle: where the rectangle's first
// pixel is and how many bytes lie between two rows.
struct TRows {
  uint8_t *First = nullptr;
  size_t Stride = 0;
};

size_t Index(int x, int y, int width) {
  return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

// Part p of the plane itself.
TRows PlaneRows(const TPlaneParts &parts, int p, int width, const TRect &area) {
  const auto bpp = static_cast<size_t>(parts.BytesPerPixel[p]);
  return {parts.Part[p] + Index(area.X, area.Y, width) * bpp, static_cast<size_t>(width) * bpp};
}

// Part p of a buffer laid out as the snapshot: each part a whole plane, one after the
// other.
TRows SnapshotRows(uint8_t *buffer, const TPlaneParts &parts, int p, int width, int height,
                   const TRect &area) {
  const size_t pixels = Index(0, height, width);
  const size_t before = p == 0 ? 0 : pixels * static_cast<size_t>(parts.BytesPerPixel[0]);
  const auto bpp = static_cast<size_t>(parts.BytesPerPixel[p]);
  return {buffer + before + Index(area.X, area.Y, width) * bpp, static_cast<size_t>(width) * bpp};
}

// Part p of a buffer laid out as a record: each part area.W x area.H pixels.
TRows RecordRows(uint8_t *data, const TPlaneParts &parts, int p, const TRect &area) {
  const auto pixels = static_cast<size_t>(area.PixelCount());
  const size_t before = p == 0 ? 0 : pixels * static_cast<size_t>(parts.BytesPerPixel[0]);
  const auto bpp = static_cast<size_t>(parts.BytesPerPixel[p]);
  return {data + before, static_cast<size_t>(area.W) * bpp};
}

// Copies the rectangle of every part; rows(p, which) gives the rows of the target
// (which = 0) and of the source (which = 1).
template <class Rows> void CopyArea(const TPlaneParts &parts, const TRect &area, Rows rows) {
  for (int p = 0; p < parts.Count; ++p) {
    const TRows to = rows(p, 0);
    const TRows from = rows(p, 1);
    const size_t rowBytes = static_cast<size_t>(area.W) * static_cast<size_t>(parts.BytesPerPixel[p]);
    for (int r = 0; r < area.H; ++r)
      std::memcpy(to.First + static_cast<size_t>(r) * to.Stride,
                  from.First + static_cast<size_t>(r) * from.Stride, rowBytes);
  }
}

TRect WholePlane(const TEditorStuff &ed) {
  return {0, 0, ed.Width(), ed.Height()};
}

size_t SnapshotSize(const TEditorStuff &ed, const TPlaneParts &parts) {
  return ed.Document->PlaneSize() * parts.PixelBytes();
}

// The snapshot still copies the plane that key names in the current frame.
bool SnapshotFits(TEditorStuff &ed, uint16_t key, const TPlaneParts &parts) {
  return parts.Count > 0 && ed.UndoKey == key && ed.UndoSnapshotFrame == ed.Frame &&
         ed.UndoSnapshot.size() == SnapshotSize(ed, parts);
}

// The snapshot becomes a copy of the plane: in full, or inside `changed` only when the
// rest is known to be equal already.
void RefreshSnapshot(TEditorStuff &ed, uint16_t key, const TRect *changed) {
  const TPlaneParts parts = PlaneOf(ed, key);
  if (parts.Count == 0) {
    ed.UndoSnapshot.clear();
  } else {
    const bool partial = changed != nullptr && SnapshotFits(ed, key, parts);
    if (!partial)
      ed.UndoSnapshot.resize(SnapshotSize(ed, parts));
    const TRect area = partial ? *changed : WholePlane(ed);
    uint8_t *snapshot = ed.UndoSnapshot.data();
    CopyArea(parts, area, [&](int p, int which) {
      return which == 0 ? SnapshotRows(snapshot, parts, p, ed.Width(), ed.Height(), area)
                        : PlaneRows(parts, p, ed.Width(), area);
    });
  }
  ed.UndoKey = key;
  ed.UndoSnapshotFrame = ed.Frame;
}

// The pending rectangle inside the frame, or empty.
TRect PendingArea(const TEditorStuff &ed) {
  return ed.DirtyRect.Intersected(WholePlane(ed));
}

// The old pixels of area, from the snapshot, as a record of the snapshot's key. A
// record of the whole plane takes the snapshot's buffer itself (same layout): the
// caller then refreshes the snapshot in full.
TUndoRecord RecordFromSnapshot(TEditorStuff &ed, const TPlaneParts &parts, const TRect &area) {
  TUndoRecord record;
  record.Area = area;
  record.Key = ed.UndoKey;
  if (area == WholePlane(ed)) {
    record.Data = std::move(ed.UndoSnapshot);
    ed.UndoSnapshot.clear();
  } else {
    record.Data.resize(static_cast<size_t>(area.PixelCount()) * parts.PixelBytes());
    uint8_t *snapshot = ed.UndoSnapshot.data();
    CopyArea(parts, area, [&](int p, int which) {
      return which == 0 ? RecordRows(record.Data.data(), parts, p, area)
                        : SnapshotRows(snapshot, parts, p, ed.Width(), ed.Height(), area);
    });
  }
  return record;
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

void ExtendDirtyRect(TEditorStuff &ed, int x, int y) {
  ed.DirtyRect = ed.DirtyRect.WithPixel(x, y);
}

void ExtendDirtyRect(TEditorStuff &ed, const TRect &area) {
  ed.DirtyRect = ed.DirtyRect.United(area);
}

void MakeUndoRecord(TEditorStuff &ed, TUndoList &target, bool prune) {
  const TRect area = PendingArea(ed);
  ed.DirtyRect = {};
  if (area.Empty())
    return;
  const TPlaneParts parts = PlaneOf(ed, ed.UndoKey);
  // Without a snapshot of that plane there is nothing to save the old pixels from.
  if (parts.Count == 0 || ed.UndoSnapshot.size() != SnapshotSize(ed, parts))
    return;
  TUndoRecord record = RecordFromSnapshot(ed, parts, area);
  // A new change: the plane's redo records, and the frame operations undone before it,
  // can no longer be redone. They go first so that they take no room from the record.
  if (&target == &ed.Undo.UndoList && prune) {
    ed.Undo.DropRedo(record.Key);
    ed.Undo.DropFrameRedo();
  }
  ed.Undo.Append(target, std::move(record));
}

void CommitUndo(TEditorStuff &ed) {
  const TRect pending = PendingArea(ed);
  const TKQFFrame *snapshotFrame = ed.UndoSnapshotFrame;
  MakeUndoRecord(ed, ed.Undo.UndoList, true);
  if (ed.Frame == nullptr || !ed.Document)
    return;
  ed.EnsureEditPlane();
  // Outside the committed rectangle the plane still equals the snapshot, so only that
  // rectangle needs copying when the edited plane stays the same.
  const uint16_t key = CurrentPlaneKey(ed);
  const bool samePlane = key == ed.UndoKey && snapshotFrame == ed.Frame && !pending.Empty();
  RefreshSnapshot(ed, key, samePlane ? &pending : nullptr);
}

void ApplyUndoRecord(TEditorStuff &ed, TUndoRecord &record, TUndoList &target) {
  const TPlaneParts parts = PlaneOf(ed, record.Key);
  const TRect area = record.Area;
  if (parts.Count == 0 || area.Intersected(WholePlane(ed)) != area ||
      record.Data.size() != static_cast<size_t>(area.PixelCount()) * parts.PixelBytes())
    return;
  // The pixels about to be overwritten, for the opposite direction: the snapshot
  // equals the plane now.
  if (!SnapshotFits(ed, record.Key, parts))
    RefreshSnapshot(ed, record.Key, nullptr);
  ed.DirtyRect = area;
  MakeUndoRecord(ed, target, false);

  uint8_t *data = record.Data.data();
  CopyArea(parts, area, [&](int p, int which) {
    return which == 0 ? PlaneRows(parts, p, ed.Width(), area) : RecordRows(data, parts, p, area);
  });
  // The snapshot follows. A whole-plane record has the snapshot's layout, and the
  // snapshot's buffer went to the opposite record.
  if (ed.UndoSnapshot.empty() && area == WholePlane(ed)) {
    ed.UndoSnapshot = std::move(record.Data);
  } else {
    uint8_t *snapshot = ed.UndoSnapshot.data();
    CopyArea(parts, area, [&](int p, int which) {
      return which == 0 ? SnapshotRows(snapshot, parts, p, ed.Width(), ed.Height(), area)
                        : RecordRows(data, parts, p, area);
    });
  }

  ed.RenderPlane(record.Key);
  ed.Frame->Dirty = true;
}

bool UndoCurrentPlane(TEditorStuff &ed) {
  return ed.Undo.UndoStep(ed.Undo.UndoList, ed.Undo.RedoList, ed.UndoKey);
}

bool RedoCurrentPlane(TEditorStuff &ed) {
  return ed.Undo.UndoStep(ed.Undo.RedoList, ed.Undo.UndoList, ed.UndoKey);
}

bool CanUndo(const TEditorStuff &ed) {
  return TUndoSystem::CountRecords(ed.Undo.UndoList, ed.UndoKey) > 0 || CanUndoFrameStep(ed);
}

bool CanRedo(const TEditorStuff &ed) {
  return TUndoSystem::CountRecords(ed.Undo.RedoList, ed.UndoKey) > 0 || CanRedoFrameStep(ed);
}

bool SnapshotIsCurrent(TEditorStuff &ed) {
  const uint16_t key = CurrentPlaneKey(ed);
  return SnapshotFits(ed, key, PlaneOf(ed, key));
}

std::optional<TRect> RevertPending(TEditorStuff &ed) {
  const TRect area = PendingArea(ed);
  if (area.Empty()) {
    ed.DirtyRect = {};
    return TRect{};
  }
  const TPlaneParts parts = PlaneOf(ed, ed.UndoKey);
  if (!SnapshotFits(ed, ed.UndoKey, parts))
    return std::nullopt;
  uint8_t *snapshot = ed.UndoSnapshot.data();
  CopyArea(parts, area, [&](int p, int which) {
    return which == 0 ? PlaneRows(parts, p, ed.Width(), area)
                      : SnapshotRows(snapshot, parts, p, ed.Width(), ed.Height(), area);
  });
  ed.DirtyRect = {};
  return area;
}

void DropPendingUndo(TEditorStuff &ed) {
  ed.DirtyRect = {};
  ed.UndoSnapshot = {};
  ed.UndoSnapshotFrame = nullptr;
  ed.UndoKey = 0;
  ed.Undo.ClearAll();
}

} // namespace kq
