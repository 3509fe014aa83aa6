#include "editor/core/EdUnit.h"

#include "base/Error.h"
#include "document/KQLoader.h"
#include "editor/core/Backgrounds.h"
#include "editor/core/CheckerUnit.h"

#include <algorithm>
#include <cstring>

namespace kq {

TArea TArea::United(const TArea &o) const {
  if (o.Empty())
    return *this;
  if (Empty())
    return o;
  const int x0 = std::min(X, o.X);
  const int y0 = std::min(Y, o.Y);
  const int x1 = std::max(X + W, o.X + o.W);
  const int y1 = std::max(Y + H, o.Y + o.H);
  return {x0, y0, x1 - x0, y1 - y0};
}

TArea TArea::Intersected(const TArea &o) const {
  const int x0 = std::max(X, o.X);
  const int y0 = std::max(Y, o.Y);
  const int x1 = std::min(X + W, o.X + o.W);
  const int y1 = std::min(Y + H, o.Y + o.H);
  if (x1 <= x0 || y1 <= y0)
    return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

TArea AlphaBounds(const Image &image) {
  int x0 = image.width();
  int x1 = -1;
  int y0 = -1;
  int y1 = -1;
  for (int y = 0; y < image.height(); ++y) {
    const uint32_t *row = image.row(y);
    int first = 0;
    while (first < image.width() && (row[first] >> 24) == 0)
      ++first;
    if (first == image.width())
      continue;
    int last = image.width() - 1;
    while ((row[last] >> 24) == 0)
      --last;
    if (y0 < 0)
      y0 = y;
    y1 = y;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
  }
  if (y0 < 0)
    return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEditorStuff::TEditorStuff() : ZoomedBackground(&Checker1()), LevelBackground(BlankLevelBackground()) {}

Image &TEditorStuff::LayerToScratch(uint8_t index) {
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

void TEditorStuff::PictureRendered(int index) {
  TCanvasPicture &p = Pictures[static_cast<size_t>(index)];
  p.Content = AlphaBounds(p.Picture);
  if (listener_ != nullptr)
    listener_->PictureChanged(index, {0, 0, p.Picture.width(), p.Picture.height()});
}

// The renders write straight into the pictures: each picture keeps its own copy and
// a frame switch of many layers saves one copy per layer.
void TEditorStuff::RenderLayerImage(int index) {
  if (index < 1 || index > LayerPictureCount)
    throw Error("layer picture " + std::to_string(index) + " does not exist");
  Document->LayerToPNG(*Frame, Pictures[static_cast<size_t>(index - 1)].Picture, static_cast<uint8_t>(index));
  PictureRendered(index - 1);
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
  return index == 1 || Frame->Layers[static_cast<size_t>(index)].Visible;
}

void TEditorStuff::RefreshLayer(int index) {
  RenderLayerImage(index);
  SetPictureVisible(index - 1, LayerShown(index));
}

void TEditorStuff::EnsureSideCols() {
  if (Frame->SideCols.empty())
    Frame->SideCols.assign(Document->PlaneSize(), 0);
}

void TEditorStuff::EnsureZBuffer() {
  if (Frame->ZBuffer.empty())
    Frame->ZBuffer.assign(Document->PlaneSize(), 0);
}

void TEditorStuff::LoadDocument(const std::filesystem::path &fileName, bool previewOnly) {
  Document = LoadSpriteFile(fileName, previewOnly);
}

void TEditorStuff::SetPictureVisible(int index, bool visible) {
  TCanvasPicture &p = Pictures[static_cast<size_t>(index)];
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
  if (x < 0 || y < 0 || x >= p.Picture.width() || y >= p.Picture.height())
    return;
  p.Picture.setPixel(x, y,
                     MakeARGB(alpha, static_cast<uint8_t>(colour & 0xFF),
                              static_cast<uint8_t>((colour >> 8) & 0xFF),
                              static_cast<uint8_t>((colour >> 16) & 0xFF)));
  if (alpha != 0)
    p.Content = p.Content.United({x, y, 1, 1});
  if (listener_ != nullptr)
    listener_->PictureChanged(index, {x, y, 1, 1});
}

void TEditorStuff::SetBackground(Image tile) {
  Background = std::move(tile);
  if (listener_ != nullptr)
    listener_->BackgroundChanged();
}

void ComposeCanvas(const TEditorStuff &ed, const TArea &area, uint32_t *out, size_t stride) {
  const int w = ed.Width();
  const int h = ed.Height();
  const TArea target = area.Intersected({0, 0, w, h});
  if (target.Empty())
    return;
  auto outRow = [&](int y) { return out + static_cast<size_t>(y - area.Y) * stride + (target.X - area.X); };

  // Background: the tile at sprite resolution, repeated should it be smaller.
  const Image &bg = ed.Background;
  for (int y = target.Y; y < target.Y + target.H; ++y) {
    uint32_t *dst = outRow(y);
    if (bg.isNull()) {
      std::fill_n(dst, target.W, MakeARGB(255, 0x6C, 0x6C, 0x6C));
      continue;
    }
    const uint32_t *src = bg.row(y % bg.height());
    if (target.X + target.W <= bg.width()) {
      std::copy_n(src + target.X, target.W, dst);
      continue;
    }
    for (int x = 0; x < target.W; ++x)
      dst[x] = src[(target.X + x) % bg.width()];
  }

  for (const TCanvasPicture &p : ed.Pictures) {
    if (!p.Visible || p.Picture.width() != w || p.Picture.height() != h)
      continue;
    const TArea part = target.Intersected(p.Content);
    if (part.Empty())
      continue;
    for (int y = part.Y; y < part.Y + part.H; ++y) {
      const uint32_t *src = p.Picture.row(y) + part.X;
      uint32_t *dst = outRow(y) + (part.X - target.X);
      for (int x = 0; x < part.W; ++x) {
        const uint32_t s = src[x];
        if ((s >> 24) != 0)
          dst[x] = BlendOver(dst[x], s);
      }
    }
  }
}

} // namespace kq
