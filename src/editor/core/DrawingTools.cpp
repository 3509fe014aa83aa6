#include "editor/core/DrawingTools.h"

#include "colour/ColourField.h"
#include "colour/ViewColours.h"
#include "editor/core/EditUndo.h"

#include <cstdlib>

namespace kq {

namespace {

size_t PixelIndex(const TEditorStuff &ed, int x, int y) {
  return static_cast<size_t>(y) * ed.Width() + static_cast<size_t>(x);
}

TKQFLayer &CurrentLayer(TEditorStuff &ed) {
  return ed.Frame->Layers[ed.Frame->CurrentLayer];
}

int CurrentLayerPicture(const TEditorStuff &ed) {
  return ed.Frame->CurrentLayer - 1;
}

// The planes a tool may touch exist at the document's size.
bool PlanesReady(TEditorStuff &ed) {
  if (ed.LayerWithPlanes(ed.Frame == nullptr ? 0 : ed.Frame->CurrentLayer) == nullptr)
    return false;
  const std::vector<uint8_t> *plane = ed.EnsureEditPlane();
  return plane == nullptr || plane->size() == ed.Document->PlaneSize();
}

bool MayDrawAt(const TEditorStuff &ed, int x, int y) {
  return !ed.Busy && !ed.DrawLocked && ed.Document && x >= 0 && y >= 0 && x < ed.Width() && y < ed.Height();
}

TToolEffect ApplyReady(TEditorStuff &ed, int x, int y, int slot) {
  switch (ed.Tool) {
  case PencilTool:
    PencilAt(ed, x, y, ed.EditColours[ed.EditType % 3][static_cast<size_t>(slot)]);
    return {.Edited = true};
  case DropperTool:
    return DropperAt(ed, x, y, slot);
  case EraserTool:
    EraserAt(ed, x, y);
    return {.Edited = true};
  default:
    return {}; // the selection tool acts in the mouse handlers
  }
}

} // namespace

TToolEffect ApplyTool(TEditorStuff &ed, int x, int y, int slot) {
  if (!MayDrawAt(ed, x, y) || !PlanesReady(ed))
    return {};
  return ApplyReady(ed, x, y, slot);
}

TToolEffect ApplyToolAlong(TEditorStuff &ed, int fromX, int fromY, int toX, int toY, int slot) {
  TToolEffect effect;
  if (ed.Busy || ed.DrawLocked || !PlanesReady(ed))
    return effect;
  // Bresenham: every step moves one pixel along the longer axis.
  const int dx = std::abs(toX - fromX);
  const int dy = -std::abs(toY - fromY);
  const int sx = fromX < toX ? 1 : -1;
  const int sy = fromY < toY ? 1 : -1;
  int err = dx + dy;
  int x = fromX;
  int y = fromY;
  while (x != toX || y != toY) {
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
    if (MayDrawAt(ed, x, y))
      effect.Add(ApplyReady(ed, x, y, slot));
  }
  return effect;
}

void PencilAt(TEditorStuff &ed, int x, int y, TColor colour) {
  const size_t i = PixelIndex(ed, x, y);
  TKQFLayer &layer = CurrentLayer(ed);
  switch (ed.EditType) {
  case 0:
    layer.Pixels[i] = ColorToColor16(colour);
    layer.Alpha[i] = 255;
    // The picture gets the colour as chosen, until the layer is next rendered.
    ed.SetImagePixel(CurrentLayerPicture(ed), x, y, 255, colour);
    break;
  case 1:
    // Side colours are marks, not colours: only opaque pixels take them.
    if (layer.Alpha[i] != 0) {
      ed.Frame->SideCols[i] = 255;
      ed.SetImagePixel(TEditorStuff::SideColsPicture, x, y, 255, SideViewMarkedColor(layer.Pixels[i]));
    }
    break;
  default:
    if (layer.Alpha[i] != 0) {
      // The z-buffer colours are greys: red says it all.
      ed.Frame->ZBuffer[i] = RedOfColor(colour);
      ed.SetImagePixel(TEditorStuff::ZBufferPicture, x, y, 255, colour);
    }
    break;
  }
  ExtendDirtyRect(ed, x, y);
}

void EraserAt(TEditorStuff &ed, int x, int y) {
  const size_t i = PixelIndex(ed, x, y);
  TKQFLayer &layer = CurrentLayer(ed);
  switch (ed.EditType) {
  case 0:
    layer.Alpha[i] = 0; // the colour word stays
    ed.SetImagePixel(CurrentLayerPicture(ed), x, y, 0, 0);
    break;
  case 1:
    // The mark goes whatever the alpha; the view shows the pixel opaque until its next render.
    ed.Frame->SideCols[i] = 0;
    ed.SetImagePixel(TEditorStuff::SideColsPicture, x, y, 255, SideViewUnmarkedColor(layer.Pixels[i]));
    break;
  default:
    if (layer.Alpha[i] != 0) {
      ed.Frame->ZBuffer[i] = 0;
      ed.SetImagePixel(TEditorStuff::ZBufferPicture, x, y, 255, 0);
    }
    break;
  }
  ExtendDirtyRect(ed, x, y);
}

TToolEffect DropperAt(TEditorStuff &ed, int x, int y, int slot) {
  const size_t i = PixelIndex(ed, x, y);
  const TKQFLayer &layer = CurrentLayer(ed);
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
