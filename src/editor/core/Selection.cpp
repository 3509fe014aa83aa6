/*
 * Keeps the frame's rectangular selection and acts on it. SetSelectionRect stores the rectangle
 * clipped to the frame, RefreshSelectionOverlay redraws the overlay picture that shows it, and the
 * copy, delete and paste commands read or write the pixels inside it. Selected is the shared test
 * for copy and delete, so a missing document, a missing frame or no selection makes both do
 * nothing. Delete and paste change a plane, widen the pending undo rectangle and mark the frame
 * dirty, so each becomes part of an undo step.
 */
#include "editor/core/Selection.h"

#include "editor/core/EditUndo.h"

#include <algorithm>
#include <cstring>

namespace kq {

namespace {

constexpr uint32_t kOutlineYellow = MakeARGB(150, 255, 255, 0);
constexpr uint32_t kOutlineBlack = MakeARGB(150, 0, 0, 0);
constexpr uint32_t kWash = MakeARGB(50, 255, 255, 255);

TRect Frame(const TEditorStuff &ed) {
  return {0, 0, ed.Width(), ed.Height()};
}

// The selection inside the frame, or empty when it counts as none.
TRect Selected(const TEditorStuff &ed) {
  // Frame is checked here too because the callers go on to read the current layer through it.
  if (!ed.Document || ed.Frame == nullptr || !ed.HasSelection())
    return {};
  return ed.SelectionRect.Intersected(Frame(ed));
}

// Fills each row of area with value; area must lie inside the image, since nothing here clips it.
void FillRows(Image &image, const TRect &area, uint32_t value) {
  for (int y = area.Y; y < area.YEnd(); ++y)
    std::fill_n(image.row(y) + area.X, area.W, value);
}

// Top and bottom rows alternate black and yellow, black at the left corner. Side pixels alternate
// with the row, yellow at even offsets from the top, so the dashes step one pixel at a time. The
// wash fills only the inside, and a rectangle two pixels wide or less has none.
void DrawOutline(Image &image, const TRect &r) {
  for (int y : {r.Top(), r.Bottom()}) {
    uint32_t *row = image.row(y);
    for (int x = r.Left(); x <= r.Right(); ++x)
      row[x] = ((x - r.Left()) & 1) != 0 ? kOutlineYellow : kOutlineBlack;
  }
  for (int y = r.Top() + 1; y < r.Bottom(); ++y) {
    uint32_t *row = image.row(y);
    if (r.W > 2)
      std::fill_n(row + r.Left() + 1, r.W - 2, kWash);
    const uint32_t edge = ((y - r.Top()) & 1) == 0 ? kOutlineYellow : kOutlineBlack;
    row[r.Left()] = edge;
    row[r.Right()] = edge;
  }
}

} // namespace

void SetSelectionRect(TEditorStuff &ed, int x1, int y1, int x2, int y2) {
  // A single negative coordinate clears the selection rather than being clipped.
  if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0) {
    ed.SelectionRect = {};
    return;
  }
  ed.SelectionRect = TRect::Spanning(x1, y1, x2, y2);
  // Without a document there is no frame to clip to, so the rectangle is stored as spanned.
  if (ed.Document)
    ed.SelectionRect = ed.SelectionRect.Intersected(Frame(ed));
}

void RefreshSelectionOverlay(TEditorStuff &ed) {
  constexpr int index = TEditorStuff::SelectionPicture;
  if (!ed.Document || !ed.HasSelection()) {
    ed.SetPictureVisible(index, false);
    return;
  }
  TCanvasPicture &p = ed.Pictures[index];
  const int scale = ed.Zoom >= 2 ? 2 : 1;
  const TRect &s = ed.SelectionRect;
  // At scale 2 each selected pixel covers two picture pixels and the frame sits on the outer one:
  // selection columns 3..4 become picture columns 6..9.
  const TRect drawn =
      scale == 1 ? s : TRect::FromEdges(2 * s.Left(), 2 * s.Top(), 2 * s.Right() + 1, 2 * s.Bottom() + 1);
  const int w = ed.Width() * scale;
  const int h = ed.Height() * scale;
  TRect changed = drawn;
  // A picture of another size, as after the zoom crosses 2 or the sprite is resized, is replaced
  // whole and reported whole.
  if (p.Picture.width() != w || p.Picture.height() != h) {
    p.Picture = Image(w, h, 0); // black, alpha 0 everywhere
    changed = {0, 0, w, h};
  } else {
    // Everything outside the last rectangle is clear already.
    const TRect old = p.Content.Intersected({0, 0, w, h});
    // Clears the previous rectangle before the new one is drawn, and both are reported, so the
    // canvas also repaints where the old frame disappears.
    FillRows(p.Picture, old, 0);
    changed = changed.United(old);
  }
  DrawOutline(p.Picture, drawn.Intersected({0, 0, w, h}));
  // Content keeps the unclipped rectangle; the next refresh clips it before clearing.
  p.Content = drawn;
  // A hidden picture is made visible instead of having an area reported.
  if (p.Visible)
    ed.PictureAreaChanged(index, changed);
  else
    ed.SetPictureVisible(index, true);
}

Image CopySelection(TEditorStuff &ed) {
  const TRect area = Selected(ed);
  if (area.Empty())
    return {};
  // The shown picture has the frame's size, so its rows are read at the same offsets as the
  // selection.
  const Image &shown = ed.EditViewToScratch(ed.Frame->CurrentLayer);
  Image out(area.W, area.H);
  for (int y = 0; y < area.H; ++y)
    std::copy_n(shown.row(area.Y + y) + area.X, area.W, out.row(y));
  return out;
}

bool DeleteSelection(TEditorStuff &ed) {
  const TRect area = Selected(ed);
  if (area.Empty())
    return false;
  // Without a plane from EnsureEditPlane, the current layer's alpha is cleared instead.
  std::vector<uint8_t> *plane = ed.EnsureEditPlane();
  if (plane == nullptr) {
    TKQFLayer *layer = ed.LayerWithPlanes(ed.Frame->CurrentLayer);
    if (layer == nullptr)
      return false;
    plane = &layer->Alpha; // the colours stay, invisible
  }
  // A plane of another size than the document would not match the row offsets below, so the
  // command ends with false.
  if (plane->size() != ed.Document->PlaneSize())
    return false;
  for (int y = area.Y; y < area.YEnd(); ++y)
    std::memset(plane->data() + static_cast<size_t>(y) * ed.Width() + static_cast<size_t>(area.X), 0,
                static_cast<size_t>(area.W));
  ed.RenderPlane(CurrentPlaneKey(ed));
  ExtendDirtyRect(ed, area);
  ed.Frame->Dirty = true;
  return true;
}

TRect PasteIntoLayer(TEditorStuff &ed, const Image &picture) {
  // Only edit type 0 writes into the layer planes.
  if (!ed.Document || ed.Frame == nullptr || ed.EditType != 0 || picture.isNull())
    return {};
  // Without a selection the picture goes to the origin; it is then clipped to the frame. For
  // example, a 20x8 picture at (10, 5) on a 24x10 frame writes area {10, 5, 14, 5}, and frame row
  // 7 reads picture row 2 from column 0.
  const TRect at = ed.SelectionRect.Empty() ? TRect{} : ed.SelectionRect;
  const TRect area = TRect{at.X, at.Y, picture.width(), picture.height()}.Intersected(Frame(ed));
  if (area.Empty())
    return {};
  TKQFLayer *layer = ed.LayerWithPlanes(ed.Frame->CurrentLayer);
  if (layer == nullptr)
    return {};
  for (int y = area.Y; y < area.YEnd(); ++y) {
    const uint32_t *from = picture.row(y - at.Y) + (area.X - at.X);
    const size_t start = static_cast<size_t>(y) * ed.Width() + static_cast<size_t>(area.X);
    uint16_t *colours = layer->Pixels.data() + start;
    uint8_t *alpha = layer->Alpha.data() + start;
    for (int x = 0; x < area.W; ++x) {
      const uint32_t p = from[x];
      // Colours are stored even where alpha is 0, so a pasted transparent pixel keeps its colour
      // word.
      colours[x] = QuadToColor16(p);
      alpha[x] = AlphaOf(p);
    }
  }
  ed.RenderCurrentLayerImage();
  ExtendDirtyRect(ed, area);
  ed.Frame->Dirty = true;
  return area;
}

} // namespace kq
