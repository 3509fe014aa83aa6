/*
 * Implements the fill, line and rectangle tools on top of the pixel rules, the shape walkers and
 * the shown-pixel helpers. Each drawing names pixels and applies a TPixelRule at their plane
 * index. It then refreshes the edited picture from the stored planes, widens the pending undo
 * rectangle and reports the touched area once. A shape drag stays in step with the undo snapshot:
 * BeginShapeDrag commits whatever was pending, and each DragShapeTo reverts the pending change
 * before drawing the new shape, so the pending rectangle equals what the drag last drew. Once it
 * does not, the drag stops.
 */
#include "editor/core/ShapeTools.h"

#include "editor/core/EditUndo.h"
#include "editor/core/FloodRegion.h"
#include "editor/core/PixelRule.h"
#include "editor/core/ShownPixels.h"

namespace kq {

namespace {

size_t PixelIndex(const TEditorStuff &ed, int x, int y) {
  return static_cast<size_t>(y) * ed.Width() + static_cast<size_t>(x);
}

TRect WholeFrame(const TEditorStuff &ed) {
  return {0, 0, ed.Width(), ed.Height()};
}

// Drawing is refused while busy or locked, without a document or frame, or when the tool's planes
// are not ready.
bool MayDraw(TEditorStuff &ed) {
  return !ed.Busy && !ed.DrawLocked && ed.Document && ed.Frame != nullptr && ToolPlanesReady(ed);
}

TPixelRule RuleOf(TEditorStuff &ed, const TShapeStyle &style) {
  if (style.Erase)
    return TPixelRule::Eraser(ed);
  // Slot 0 takes the first colour of the edit type's pair, and any other slot takes the second.
  return TPixelRule::Pencil(ed, ed.EditColours[ed.EditType % 3][style.Slot == 0 ? 0 : 1]);
}

// The rule at every pixel a shape names inside the frame; visitShape(visit) calls
// visit(x, y) for each.
template <class Shape> TToolEffect DrawPixels(TEditorStuff &ed, const TPixelRule &rule, Shape visitShape) {
  const int w = ed.Width();
  const int h = ed.Height();
  TRect touched;
  // Pixels outside the frame are dropped here, so shapes and brushes may name any coordinates.
  visitShape([&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h)
      return;
    rule.Apply(PixelIndex(ed, x, y));
    ShowStoredPixel(ed, x, y);
    touched = touched.WithPixel(x, y);
  });
  // A shape that lies wholly outside the frame edits nothing and reports nothing.
  if (touched.Empty())
    return {};
  ExtendDirtyRect(ed, touched);
  NoteShownArea(ed, touched);
  return {.Edited = true};
}

// The rule along whole rows, one run per row of area inside the frame.
TToolEffect DrawRows(TEditorStuff &ed, const TPixelRule &rule, const TRect &area) {
  // Clipping before the loop keeps each run within one row of the frame.
  const TRect inside = area.Intersected(WholeFrame(ed));
  if (inside.Empty())
    return {};
  ForEachRowRun(inside, inside, [&](int y, int x, int count) {
    rule.ApplyRun(PixelIndex(ed, x, y), static_cast<size_t>(count));
    ShowStoredRun(ed, y, x, count);
  });
  ExtendDirtyRect(ed, inside);
  NoteShownArea(ed, inside);
  return {.Edited = true};
}

TToolEffect DrawShape(TEditorStuff &ed, int x0, int y0, int x1, int y1, const TShapeStyle &style,
                      bool rectangle) {
  return rectangle ? DrawRectangle(ed, x0, y0, x1, y1, style) : DrawLine(ed, x0, y0, x1, y1, style);
}

} // namespace

TToolEffect FillAt(TEditorStuff &ed, int x, int y, int slot) {
  if (!MayDrawAt(ed, x, y) || !ToolPlanesReady(ed))
    return {};
  // With a selection, the flood may not leave it.
  const TRect clip = ed.HasSelection() ? ed.SelectionRect.Intersected(WholeFrame(ed)) : WholeFrame(ed);
  const TKQFLayer &layer = ed.Frame->Layers[ed.Frame->CurrentLayer];
  const uint16_t *words = layer.Pixels.data();
  const uint8_t *alpha = layer.Alpha.data();
  const size_t seed = PixelIndex(ed, x, y);
  const int w = ed.Width();
  TFloodRegion region;
  switch (ed.EditType) {
  case 0:
    // A transparent seed matches every transparent pixel, whatever colour word that pixel keeps.
    if (alpha[seed] == 0) {
      region.Find(w, clip, x, y, [&](size_t i) { return alpha[i] == 0; });
    } else {
      const uint16_t word = words[seed];
      const uint8_t a = alpha[seed];
      region.Find(w, clip, x, y, [&](size_t i) { return alpha[i] == a && words[i] == word; });
    }
    break;
  case 1: {
    const uint8_t *side = ed.Frame->SideCols.data();
    const bool marked = side[seed] != 0;
    // Side colours and depths are flooded only over pixels opaque in the current layer that have
    // the seed's marked state or depth.
    region.Find(w, clip, x, y, [&](size_t i) { return alpha[i] != 0 && (side[i] != 0) == marked; });
    break;
  }
  default: {
    const uint8_t *depth = ed.Frame->ZBuffer.data();
    const uint8_t z = depth[seed];
    region.Find(w, clip, x, y, [&](size_t i) { return alpha[i] != 0 && depth[i] == z; });
    break;
  }
  }
  // An empty region means nothing was filled, for example when the seed failed its own test as a
  // transparent pixel does in side colours.
  if (region.Runs().empty())
    return {};
  const TPixelRule rule = RuleOf(ed, {.Slot = slot});
  for (const TFloodRegion::TRun &run : region.Runs()) {
    rule.ApplyRun(PixelIndex(ed, run.X, run.Y), static_cast<size_t>(run.Count));
    ShowStoredRun(ed, run.Y, run.X, run.Count);
  }
  // The region's bounds cover every run, so one dirty extension and one shown report serve the
  // whole fill.
  ExtendDirtyRect(ed, region.Bounds());
  NoteShownArea(ed, region.Bounds());
  return {.Edited = true};
}

TToolEffect DrawLine(TEditorStuff &ed, int x0, int y0, int x1, int y1, const TShapeStyle &style) {
  if (!MayDraw(ed))
    return {};
  const TBrush brush(style.BrushSize);
  return DrawPixels(ed, RuleOf(ed, style), [&](auto &&visit) {
    ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y) { brush.Stamp(x, y, visit); });
  });
}

TToolEffect DrawRectangle(TEditorStuff &ed, int x0, int y0, int x1, int y1, const TShapeStyle &style) {
  if (!MayDraw(ed))
    return {};
  const TRect r = TRect::Spanning(x0, y0, x1, y1);
  const TPixelRule rule = RuleOf(ed, style);
  const TBrush brush(style.BrushSize);
  // A filled rectangle is grown by the brush's reach and drawn as whole rows; an outline stamps
  // the brush at each outline pixel.
  if (style.Filled)
    return DrawRows(ed, rule, brush.Reach(r));
  return DrawPixels(ed, rule, [&](auto &&visit) {
    ForEachOutlinePixel(r, [&](int x, int y) { brush.Stamp(x, y, visit); });
  });
}

bool BeginShapeDrag(TEditorStuff &ed, TShapeDrag &drag, int x, int y, int slot) {
  // The drag is reset first, so a refused start leaves it inactive.
  drag = {};
  if (!MayDrawAt(ed, x, y) || !ToolPlanesReady(ed) || (ed.Tool != LineTool && ed.Tool != RectangleTool))
    return false;
  // The drag is taken back to the snapshot at every move: it must copy the plane as it
  // is now.
  if (UndoPending(ed) || !SnapshotIsCurrent(ed))
    CommitUndo(ed);
  drag.Active = true;
  drag.X0 = drag.X1 = x;
  drag.Y0 = drag.Y1 = y;
  drag.Slot = slot;
  drag.Rectangle = ed.Tool == RectangleTool;
  // Frame, plane key and, later, the pending rectangle mark the state the drag owns; DragShapeTo
  // compares them to detect outside changes.
  drag.Frame = ed.Frame;
  drag.Key = CurrentPlaneKey(ed);
  return true;
}

TToolEffect DragShapeTo(TEditorStuff &ed, TShapeDrag &drag, int x, int y, bool erase, bool filled) {
  if (!drag.Active)
    return {};
  // Anything else that committed or changed the plane ends the drag where it is.
  if (ed.Frame != drag.Frame || CurrentPlaneKey(ed) != drag.Key || ed.DirtyRect != drag.Drawn || ed.Busy ||
      !ed.Document) {
    drag.Active = false;
    return {};
  }
  // The area RevertPending gives back is what it restored; when it gives none, the drag ends.
  const std::optional<TRect> reverted = RevertPending(ed);
  if (!reverted) {
    drag.Active = false;
    return {};
  }
  // The restored area is shown at once, so pixels the new shape no longer covers return to the
  // canvas.
  ShowStoredArea(ed, *reverted);
  const TShapeStyle style{.Slot = drag.Slot, .Erase = erase, .Filled = filled};
  TToolEffect effect = DrawShape(ed, drag.X0, drag.Y0, x, y, style, drag.Rectangle);
  // Taking the last drawing back changed the plane too.
  effect.Edited = effect.Edited || !reverted->Empty();
  drag.X1 = x;
  drag.Y1 = y;
  // Stored so the next move can tell whether anything else changed the pending rectangle.
  drag.Drawn = ed.DirtyRect;
  return effect;
}

bool CancelShapeDrag(TEditorStuff &ed, TShapeDrag &drag) {
  if (!drag.Active)
    return false;
  // The drag ends before the checks, so even a cancel that cannot revert leaves it inactive.
  drag.Active = false;
  if (ed.Frame != drag.Frame || CurrentPlaneKey(ed) != drag.Key || ed.DirtyRect != drag.Drawn || !ed.Document)
    return false;
  const std::optional<TRect> reverted = RevertPending(ed);
  if (!reverted)
    return false;
  ShowStoredArea(ed, *reverted);
  return true;
}

} // namespace kq
