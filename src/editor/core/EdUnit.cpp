/*
 * Keeps the editor's view of one document: the shown frame, the canvas pictures (layers, side
 * colours, z-buffer), the backgrounds and the onion skin. Render calls fill the pictures from the
 * document, record each picture's opaque bounds in Content, and tell the listener what changed.
 * ComposeCanvas then paints the visible pictures over the background tile or the onion skin,
 * skipping every part that an opaque pixel above it covers. Render calls need Document and Frame
 * set; the scratch accessors all share one image.
 */
#include "editor/core/EdUnit.h"

#include "base/Error.h"
#include "colour/ViewColours.h"
#include "document/KQLoader.h"
#include "editor/core/Backgrounds.h"
#include "raster/Blend.h"
#include "raster/Checker.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace kq {

namespace {

// The smallest area holding every row's opaque run; rowSpan(y) gives the first and
// last opaque column of row y, or first = -1 for a row without any.
template <typename RowSpan> TRect BoundsOfRows(int height, RowSpan rowSpan) {
  // x0 starts high so the first opaque row sets it; y0 = -1 means no opaque row has been seen yet.
  int x0 = INT_MAX;
  int x1 = -1;
  int y0 = -1;
  int y1 = -1;
  for (int y = 0; y < height; ++y) {
    const auto [first, last] = rowSpan(y);
    if (first < 0)
      continue;
    if (y0 < 0)
      y0 = y;
    y1 = y;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
  }
  // No opaque pixel at all gives the empty rectangle.
  if (y0 < 0)
    return {};
  // Rows 2 to 4 with spans (3, 5) and (1, 4) give {1, 2, 5, 3}.
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

TRect AlphaBounds(const Image &image) {
  const int width = image.width();
  return BoundsOfRows(image.height(), [&](int y) {
    // The alpha is the top byte of each ARGB pixel.
    const uint32_t *row = image.row(y);
    int first = 0;
    while (first < width && (row[first] >> 24) == 0)
      ++first;
    if (first == width)
      return std::pair{-1, -1};
    int last = width - 1;
    // This stops at first at the latest, since that pixel is opaque.
    while ((row[last] >> 24) == 0)
      --last;
    return std::pair{first, last};
  });
}

// The same bounds taken from an alpha plane of one byte per pixel, rows width bytes apart.
TRect PlaneBounds(const uint8_t *alpha, int width, int height) {
  return BoundsOfRows(height, [&](int y) {
    const uint8_t *row = alpha + static_cast<size_t>(y) * static_cast<size_t>(width);
    // Eight bytes at a time through the transparent stretches.
    int first = 0;
    while (first + 8 <= width) {
      uint64_t word;
      // memcpy reads eight bytes at any alignment; a zero word means all eight are transparent.
      std::memcpy(&word, row + first, 8);
      if (word != 0)
        break;
      first += 8;
    }
    // The rest of the row, or a word that held an opaque byte, is finished byte by byte.
    while (first < width && row[first] == 0)
      ++first;
    if (first == width)
      return std::pair{-1, -1};
    int last = width - 1;
    // The window row[last-7..last] always lies right of first, which is opaque. With width 20 and
    // first 3: bytes 12 to 19, then 4 to 11, and last stops at 3 when both are zero.
    while (last - 8 >= first) {
      uint64_t word;
      std::memcpy(&word, row + last - 7, 8);
      if (word != 0)
        break;
      last -= 8;
    }
    while (row[last] == 0)
      --last;
    return std::pair{first, last};
  });
}

// The zoomed view starts on the checker pattern and the level background on the blank grey tile.
TEditorStuff::TEditorStuff() : ZoomedBackground(&Checker1()), LevelBackground(BlankLevelBackground()) {}

Image &TEditorStuff::LayerToScratch(uint8_t index) {
  // Every scratch render writes into the one ScratchPNG, so a returned reference is overwritten by
  // the next scratch call.
  Document->LayerToPNG(*Frame, ScratchPNG, index);
  return ScratchPNG;
}

Image &TEditorStuff::SideViewToScratch() {
  Document->SideViewToPNG(*Frame, ScratchPNG);
  return ScratchPNG;
}

Image &TEditorStuff::ZBufferViewToScratch() {
  Document->ZBufferToPNG(*Frame, ScratchPNG);
  return ScratchPNG;
}

Image &TEditorStuff::EditViewToScratch(uint8_t layer) {
  // Edit type 1 shows side colours, 2 the z-buffer, any other value the layer.
  if (EditType == 1)
    return SideViewToScratch();
  if (EditType == 2)
    return ZBufferViewToScratch();
  return LayerToScratch(layer);
}

void TEditorStuff::PictureRendered(int index) {
  TCanvasPicture &p = Pictures[static_cast<size_t>(index)];
  // Content is recomputed from the whole picture, and the listener is told the whole picture
  // changed.
  p.Content = AlphaBounds(p.Picture);
  if (listener_ != nullptr)
    listener_->PictureChanged(index, {0, 0, p.Picture.width(), p.Picture.height()});
}

// The renders write straight into the pictures: each picture keeps its own copy and
// a frame switch of many layers saves one copy per layer.
void TEditorStuff::RenderLayerImage(int index) {
  // Layer pictures are numbered from 1; layer n lives in picture slot n - 1.
  if (index < 1 || index > LayerPictureCount)
    throw Error("layer picture " + std::to_string(index) + " does not exist");
  TCanvasPicture &p = Pictures[static_cast<size_t>(index - 1)];
  Document->LayerToPNG(*Frame, p.Picture, static_cast<uint8_t>(index));
  // The layer's alpha plane says the same as the picture's alpha in a quarter of the bytes.
  const std::vector<uint8_t> &alpha = Frame->Layers[static_cast<size_t>(index)].Alpha;
  // A plane of the wrong size is not trusted, and the picture's own alpha is scanned instead.
  if (alpha.size() == Document->PlaneSize())
    p.Content = PlaneBounds(alpha.data(), Width(), Height());
  else
    p.Content = AlphaBounds(p.Picture);
  if (listener_ != nullptr)
    listener_->PictureChanged(index - 1, {0, 0, p.Picture.width(), p.Picture.height()});
}

void TEditorStuff::RenderSideColsImage() {
  Document->SideViewToPNG(*Frame, Pictures[SideColsPicture].Picture);
  PictureRendered(SideColsPicture);
}

void TEditorStuff::RenderZBufferImage() {
  Document->ZBufferToPNG(*Frame, Pictures[ZBufferPicture].Picture);
  PictureRendered(ZBufferPicture);
}

bool TEditorStuff::LayerShown(int index) const {
  // Layer 1 is always shown, whatever its Visible flag says.
  return index == 1 || Frame->Layers[static_cast<size_t>(index)].Visible;
}

void TEditorStuff::RefreshLayer(int index) {
  // Rendered before the visibility is set, so a layer made visible never shows an old picture.
  RenderLayerImage(index);
  SetPictureVisible(index - 1, LayerShown(index));
}

void TEditorStuff::EnsureSideCols() {
  // A missing plane is made zero-filled at PlaneSize; an existing plane is left as it is, whatever
  // its size.
  if (Frame->SideCols.empty())
    Frame->SideCols.assign(Document->PlaneSize(), 0);
}

void TEditorStuff::EnsureZBuffer() {
  if (Frame->ZBuffer.empty())
    Frame->ZBuffer.assign(Document->PlaneSize(), 0);
}

TKQFLayer *TEditorStuff::LayerWithPlanes(int index) {
  // Returns nullptr without a frame or document, for an index outside 1 to LayerCount, or when the
  // planes are still not at PlaneSize after EnsureLayerPlanes.
  if (Frame == nullptr || !Document || index < 1 || index > Frame->LayerCount())
    return nullptr;
  TKQFLayer &layer = Frame->Layers[static_cast<size_t>(index)];
  Document->EnsureLayerPlanes(layer);
  const size_t n = Document->PlaneSize();
  return layer.Pixels.size() == n && layer.Alpha.size() == n ? &layer : nullptr;
}

std::vector<uint8_t> *TEditorStuff::EnsureEditPlane() {
  if (EditType == 1) {
    EnsureSideCols();
    return &Frame->SideCols;
  }
  if (EditType == 2) {
    EnsureZBuffer();
    return &Frame->ZBuffer;
  }
  // Colour editing, and any edit type other than 1 or 2, has no extra plane.
  return nullptr;
}

void TEditorStuff::RenderPlane(uint16_t key) {
  // A key other than the two plane keys is taken as a layer index and checked by RenderLayerImage.
  if (key == SideColsKey)
    RenderSideColsImage();
  else if (key == ZBufferKey)
    RenderZBufferImage();
  else
    RenderLayerImage(key);
}

void TEditorStuff::LoadDocument(const std::filesystem::path &fileName, TSpriteKind kind, bool previewOnly) {
  // Only the document is replaced; no picture is rendered here.
  Document = LoadSpriteFile(fileName, kind, previewOnly);
}

void TEditorStuff::SetPictureVisible(int index, bool visible) {
  TCanvasPicture &p = Pictures[static_cast<size_t>(index)];
  // The listener hears only of a real change.
  if (p.Visible == visible)
    return;
  p.Visible = visible;
  if (listener_ != nullptr)
    listener_->PictureVisibilityChanged(index);
}

void TEditorStuff::SetPicture(int index, Image picture) {
  TCanvasPicture &p = Pictures[static_cast<size_t>(index)];
  p.Picture = std::move(picture);
  PictureRendered(index);
}

void TEditorStuff::SetImagePixel(int index, int x, int y, uint8_t alpha, TColor colour) {
  TCanvasPicture &p = Pictures[static_cast<size_t>(index)];
  // Pixels outside the picture are ignored.
  if (x < 0 || y < 0 || x >= p.Picture.width() || y >= p.Picture.height())
    return;
  p.Picture.setPixel(x, y, ColorToARGB(colour, alpha));
  // Content only grows here: a pixel made transparent leaves it as it was, so until the next full
  // render it may bound more than the opaque area.
  if (alpha != 0)
    p.Content = p.Content.United({x, y, 1, 1});
  if (listener_ != nullptr)
    listener_->PictureChanged(index, {x, y, 1, 1});
}

void TEditorStuff::PictureAreaChanged(int index, const TRect &area) {
  // An empty area sends no notice.
  if (listener_ != nullptr && !area.Empty())
    listener_->PictureChanged(index, area);
}

void TEditorStuff::SetBackground(Image tile) {
  Background = std::move(tile);
  // The onion skin rebuilds its underlay from the new tile before the listener is told to redraw.
  Onion.BackgroundChanged(Background);
  if (listener_ != nullptr)
    listener_->BackgroundChanged();
}

void TEditorStuff::ShowOnionSkin(int current) {
  Onion.Show(*Document, current, Background);
  if (listener_ != nullptr)
    listener_->BackgroundChanged();
}

void TEditorStuff::HideOnionSkin() {
  // Hiding an onion skin that is not shown sends no notice.
  if (!Onion.Shown())
    return;
  Onion.Hide();
  if (listener_ != nullptr)
    listener_->BackgroundChanged();
}

// out points at the pixel of area's top-left corner, and stride is counted in pixels; only the
// part of area inside the sprite is written.
void ComposeCanvas(const TEditorStuff &ed, const TRect &area, uint32_t *out, size_t stride) {
  const int w = ed.Width();
  const int h = ed.Height();
  const TRect target = area.Intersected({0, 0, w, h});
  if (target.Empty())
    return;
  // target lies inside area, so the column offset target.X - area.X is never negative.
  auto outRow = [&](int y) { return out + static_cast<size_t>(y - area.Y) * stride + (target.X - area.X); };

  // The pictures that can show anything here, bottom first: the paint order over the
  // background tile. Pictures to be drawn under the layers (of other frames, say) join
  // the list before the layer pictures; the rest below works for any list.
  struct TPart {
    const Image *picture;
    TRect area;
  };
  std::vector<TPart> parts;
  auto addPicture = [&](const TCanvasPicture &p) {
    // Hidden pictures and pictures of another size than the sprite are left out; each part is cut
    // to its picture's Content.
    if (!p.Visible || p.Picture.width() != w || p.Picture.height() != h)
      return;
    const TRect part = target.Intersected(p.Content);
    if (!part.Empty())
      parts.push_back({&p.Picture, part});
  };
  // The layer pictures (layer 1 lowest), then the side-colour and z-buffer views.
  for (int i = 0; i < TEditorStuff::SelectionPicture; ++i)
    addPicture(ed.Pictures[static_cast<size_t>(i)]);
  const int count = static_cast<int>(parts.size());

  // base[x]: the topmost picture that is opaque at that pixel; nothing below it shows,
  // so blending starts there (-1: start at the background). The result is exactly
  // that of blending every picture from the bottom.
  std::vector<int> base(static_cast<size_t>(target.W));
  // The onion skin, when shown, is the background with the neighbouring frames over it.
  const Image &bg = ed.Onion.Shown() ? ed.Onion.Underlay() : ed.Background;
  for (int y = target.Y; y < target.Y + target.H; ++y) {
    std::fill(base.begin(), base.end(), -1);
    int open = target.W;
    // lowest ends as the smallest k that is the base of some column in this row.
    int lowest = count;
    // Parts are searched from the top; once every column has an opaque pixel, the lower parts
    // cannot matter.
    for (int k = count - 1; k >= 0 && open > 0; --k) {
      const TPart &part = parts[static_cast<size_t>(k)];
      if (y < part.area.Y || y >= part.area.Y + part.area.H)
        continue;
      const uint32_t *src = part.picture->row(y);
      for (int x = part.area.X; x < part.area.X + part.area.W; ++x) {
        int &b = base[static_cast<size_t>(x - target.X)];
        if (b < 0 && (src[x] >> 24) == 255) {
          b = k;
          --open;
          lowest = k;
        }
      }
    }
    // When every column is covered, the parts below the lowest base are hidden everywhere in the
    // row. With three parts, column 0 opaque in part 2 and column 1 in part 1, painting starts at
    // part 1.
    const int first = open > 0 ? 0 : lowest;

    uint32_t *dst = outRow(y);
    if (bg.isNull()) {
      // Without a background tile the row is filled with a fixed opaque grey.
      std::fill_n(dst, target.W, MakeARGB(255, 0x6C, 0x6C, 0x6C));
    } else {
      // The tile repeats down the canvas through y modulo its height.
      const uint32_t *src = bg.row(y % bg.height());
      // When the row fits inside the tile it is copied whole; otherwise each column wraps around
      // the tile's width.
      if (target.X + target.W <= bg.width()) {
        std::copy_n(src + target.X, target.W, dst);
      } else {
        for (int x = 0; x < target.W; ++x)
          dst[x] = src[(target.X + x) % bg.width()];
      }
    }

    for (int k = first; k < count; ++k) {
      const TPart &part = parts[static_cast<size_t>(k)];
      if (y < part.area.Y || y >= part.area.Y + part.area.H)
        continue;
      const uint32_t *src = part.picture->row(y) + part.area.X;
      const int offset = part.area.X - target.X;
      uint32_t *d = dst + offset;
      const int *b = base.data() + offset;
      for (int x = 0; x < part.area.W; ++x) {
        const uint32_t sp = src[x];
        // Fully transparent pixels and parts below the column's base are skipped; the opaque pixel
        // at the base covers them anyway.
        if ((sp >> 24) != 0 && k >= b[x])
          d[x] = BlendOver(d[x], sp);
      }
    }
  }
}

} // namespace kq
