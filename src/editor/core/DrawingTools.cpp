/*
 * Applies the pencil, eraser and dropper at single pixels or along a dragged line. ApplyTool and
 * ApplyToolAlong first check that drawing is allowed and that the planes the tool needs exist at
 * the document's size, then dispatch on the active tool. The pencil and eraser write a plane
 * through a pixel rule and then refresh the shown pixel, the shown area and the dirty rectangle;
 * the dropper only reads and sets a slot's colour. Each call reports back as a TToolEffect.
 */
#include "editor/core/DrawingTools.h"

#include "colour/ColourField.h"
#include "colour/ViewColours.h"
#include "editor/core/EditUndo.h"
#include "editor/core/PixelRule.h"
#include "editor/core/Shapes.h"
#include "editor/core/ShownPixels.h"

namespace kq {

namespace {

size_t PixelIndex(const TEditorStuff &ed, int x, int y) {
  // Row-major; both values are widened to size_t before the multiply, so large sprites do not
  // overflow int.
  return static_cast<size_t>(y) * ed.Width() + static_cast<size_t>(x);
}

// A pixel rule at one pixel: the plane changes, the canvas shows what is stored.
void ApplyAt(TEditorStuff &ed, const TPixelRule &rule, int x, int y) {
  // The plane is written before the pixel is shown, so ShowStoredPixel reads the new value.
  rule.Apply(PixelIndex(ed, x, y));
  ShowStoredPixel(ed, x, y);
  NoteShownArea(ed, {x, y, 1, 1});
  ExtendDirtyRect(ed, x, y);
}

TToolEffect ApplyReady(TEditorStuff &ed, int x, int y, int slot) {
  switch (ed.Tool) {
  case PencilTool:
    // EditType % 3 keeps the colour table row in range for colour, side and depth editing.
    PencilAt(ed, x, y, ed.EditColours[ed.EditType % 3][static_cast<size_t>(slot)]);
    return {.Edited = true};
  case DropperTool:
    return DropperAt(ed, x, y, slot);
  case EraserTool:
    EraserAt(ed, x, y);
    return {.Edited = true};
  default:
    return {}; // the selection and shape tools act on press, drag and release
  }
}

} // namespace

bool MayDrawAt(const TEditorStuff &ed, int x, int y) {
  return !ed.Busy && !ed.DrawLocked && ed.Document && ed.Frame != nullptr && x >= 0 && y >= 0 &&
         x < ed.Width() && y < ed.Height();
}

bool ToolPlanesReady(TEditorStuff &ed) {
  if (ed.LayerWithPlanes(ed.Frame == nullptr ? 0 : ed.Frame->CurrentLayer) == nullptr)
    return false;
  const std::vector<uint8_t> *plane = ed.EnsureEditPlane();
  // Colour editing needs no extra plane (nullptr); side or depth editing needs its plane at
  // PlaneSize.
  return plane == nullptr || plane->size() == ed.Document->PlaneSize();
}

TToolEffect ApplyTool(TEditorStuff &ed, int x, int y, int slot) {
  if (!MayDrawAt(ed, x, y) || !ToolPlanesReady(ed))
    return {};
  return ApplyReady(ed, x, y, slot);
}

TToolEffect ApplyToolAlong(TEditorStuff &ed, int fromX, int fromY, int toX, int toY, int slot) {
  TToolEffect effect;
  // Busy and DrawLocked are checked once for the whole stroke; the bounds are checked per pixel
  // below.
  if (ed.Busy || ed.DrawLocked || !ToolPlanesReady(ed))
    return effect;
  ForEachLinePixel(fromX, fromY, toX, toY, [&](int x, int y) {
    // The start pixel was handled by the previous call, so it is skipped here rather than drawn
    // twice.
    if ((x != fromX || y != fromY) && MayDrawAt(ed, x, y))
      effect.Add(ApplyReady(ed, x, y, slot));
  });
  return effect;
}

void PencilAt(TEditorStuff &ed, int x, int y, TColor colour) {
  ApplyAt(ed, TPixelRule::Pencil(ed, colour), x, y);
}

void EraserAt(TEditorStuff &ed, int x, int y) {
  ApplyAt(ed, TPixelRule::Eraser(ed), x, y);
}

TToolEffect DropperAt(TEditorStuff &ed, int x, int y, int slot) {
  const size_t i = PixelIndex(ed, x, y);
  const TKQFLayer &layer = ed.Frame->Layers[ed.Frame->CurrentLayer];
  // A transparent pixel gives no colour and leaves the slot unchanged.
  if (layer.Alpha[i] == 0)
    return {};
  TColor colour = 0;
  if (ed.EditType == 0)
    colour = Color16ToColor(layer.Pixels[i]);
  else if (ed.EditType == 2)
    colour = GreyColor(ed.Frame->ZBuffer[i]);
  else
    return {}; // side colours are marks: nothing to pick
  const auto s = static_cast<size_t>(slot);
  ed.SlotHSL[s] = ColorToHSL(colour);
  ed.SlotLightness[s] = ed.SlotHSL[s].Lightness;
  return {.Edited = false, .Picked = true, .Colour = colour};
}

} // namespace kq
