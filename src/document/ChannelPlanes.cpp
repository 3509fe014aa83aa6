// Companion channel files on the canvas: full-canvas planes cropped into a frame's box,
// and a frame's box planes expanded back onto the canvas.
#include "document/ChannelFile.h"

#include "base/Error.h"

#include <cstring>
#include <string>

namespace kq {

namespace {

// Sides up to 65535 keep every box side within the uint16_t FrameWidth and FrameHeight, and every
// offset within int16_t: with Width 65535, left reaches 65534 and 65534 - 32767 = 32767.
constexpr int kMaxCanvasSide = 65535;

// Non-positive sides give an empty plane rather than a product of negative values cast to size_t.
size_t CanvasSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// The colour plane of a frame on the canvas, one Pixel per canvas pixel: type A's
// stored colours through fromRgb(red, green, blue), every other type's palette indices
// through the palette. Pixels outside the box, and frames whose plane is not box-sized,
// take palette entry 0.
template <class Pixel, class Palette, class FromRgb>
std::vector<Pixel> ExpandColours(const TKQ_File &file, int index, const Palette &palette, FromRgb fromRgb) {
  const TChannelFrame &frame = file.GetFrame(index);
  // Every canvas pixel starts as palette entry 0, so pixels outside the box and frames with a
  // mis-sized plane keep it.
  std::vector<Pixel> out(CanvasSize(file.Width, file.Height), palette[0]);
  const size_t n = frame.BoxSize();
  if (file.ChannelType == 'A') {
    // Type A stores three bytes per box pixel, so a 4 x 2 box needs 24 bytes.
    if (frame.Pixels.size() != 3 * n)
      return out;
    ForEachBoxRow(file.Width, file.Height, frame, [&](size_t to, size_t from, size_t count) {
      // from counts box pixels, so the byte offset is three times it.
      const uint8_t *c = frame.Pixels.data() + 3 * from;
      for (size_t i = 0; i < count; ++i, c += 3)
        out[to + i] = fromRgb(c[0], c[1], c[2]);
    });
  } else if (frame.Pixels.size() == n) {
    ForEachBoxRow(file.Width, file.Height, frame, [&](size_t to, size_t from, size_t count) {
      const uint8_t *p = frame.Pixels.data() + from;
      Pixel *o = out.data() + to;
      for (size_t i = 0; i < count; ++i)
        o[i] = palette[p[i]];
    });
  }
  return out;
}

} // namespace

void TKQ_File::StoreFrame(int index, std::span<const uint8_t> indexPlane,
                          std::span<const uint8_t> secondPlane) {
  CropFrame(GetFrame(index), indexPlane, secondPlane);
}

void TKQ_File::CropFrame(TChannelFrame &frame, std::span<const uint8_t> indexPlane,
                         std::span<const uint8_t> secondPlane) const {
  if (Width < 0 || Height < 0 || Width > kMaxCanvasSide || Height > kMaxCanvasSide)
    throw Error("cannot store a frame of a " + std::to_string(Width) + " x " + std::to_string(Height) +
                " canvas; each side must lie between 0 and 65535");
  const size_t width = static_cast<size_t>(Width);
  const size_t height = static_cast<size_t>(Height);
  const size_t canvas = width * height;
  // The second plane may be empty; any other size must match the canvas exactly.
  if (indexPlane.size() != canvas || (!secondPlane.empty() && secondPlane.size() != canvas))
    throw Error("StoreFrame needs planes of the " + std::to_string(Width) + " x " + std::to_string(Height) +
                " canvas");

  // The bounds start past any real pixel, so the first non-zero row sets all four; top still equal
  // to height afterwards means no row had a non-zero byte.
  size_t left = width;
  size_t right = 0;
  size_t top = height;
  size_t bottom = 0;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t *row = indexPlane.data() + y * width;
    size_t first = 0;
    while (first < width && row[first] == 0)
      ++first;
    if (first == width)
      continue;
    // The backward scan cannot pass first, because row[first] is non-zero.
    size_t last = width - 1;
    while (row[last] == 0)
      --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    // Rows are visited top to bottom, so the last row with a non-zero byte is the bottom.
    bottom = y;
  }
  if (top == height) { // nothing visible: the whole canvas
    left = 0;
    top = 0;
    right = width == 0 ? 0 : width - 1;
    bottom = height == 0 ? 0 : height - 1;
  }
  // A canvas with a zero side gives a 0 x 0 box. Example: on an 8 x 6 canvas with non-zero bytes
  // in columns 2-4 of rows 1-3, the box is 3 x 3 at left 2, top 1.
  const size_t boxWidth = canvas == 0 ? 0 : right - left + 1;
  const size_t boxHeight = canvas == 0 ? 0 : bottom - top + 1;

  frame.FrameWidth = static_cast<uint16_t>(boxWidth);
  frame.FrameHeight = static_cast<uint16_t>(boxHeight);
  // Pixels and ZValues are sized to the box before the row copies fill them; AlphaValues is
  // emptied because only type A carries it.
  frame.Pixels.assign(boxWidth * boxHeight, 0);
  frame.ZValues.clear();
  frame.AlphaValues.clear();
  if (!secondPlane.empty())
    frame.ZValues.assign(boxWidth * boxHeight, 0);
  for (size_t j = 0; j < boxHeight; ++j) {
    const size_t from = (top + j) * width + left;
    std::memcpy(frame.Pixels.data() + j * boxWidth, indexPlane.data() + from, boxWidth);
    if (!secondPlane.empty())
      std::memcpy(frame.ZValues.data() + j * boxWidth, secondPlane.data() + from, boxWidth);
  }
  // Any earlier extra data is dropped; the four bytes are left zero for the writer's X and Y.
  frame.Extra.assign(4, 0);
  // The offset is measured from Width / 2, the same truncated centre ForEachBoxRow adds back, so
  // the box expands onto its old place. Example: left 2 on an 8-wide canvas gives X = 2 - 4 = -2.
  frame.X = static_cast<int16_t>(static_cast<int32_t>(left) - Width / 2);
  frame.Y = static_cast<int16_t>(static_cast<int32_t>(top) - Height / 2);
}

std::vector<TRGBTriple> TKQ_File::ExpandColors24(int index, const TTriplePalette &palette) const {
  return ExpandColours<TRGBTriple>(*this, index, palette, [](uint8_t r, uint8_t g, uint8_t b) {
    // The stored bytes arrive as red, green, blue and go into the triple's initialiser in reverse
    // order, blue first.
    return TRGBTriple{b, g, r};
  });
}

std::vector<uint16_t> TKQ_File::ExpandColors16(int index, const TPalette16 &palette) const {
  return ExpandColours<uint16_t>(*this, index, palette,
                                 [](uint8_t r, uint8_t g, uint8_t b) { return RGBToColor16(r, g, b); });
}

std::vector<uint8_t> TKQ_File::ExpandAlpha(int index) const {
  const TChannelFrame &frame = GetFrame(index);
  std::vector<uint8_t> out(CanvasSize(Width, Height), 0);
  const size_t n = frame.BoxSize();
  if (ChannelType == 'A') {
    if (frame.AlphaValues.size() == n)
      ForEachBoxRow(Width, Height, frame, [&](size_t to, size_t from, size_t count) {
        std::memcpy(out.data() + to, frame.AlphaValues.data() + from, count);
      });
  } else if (frame.Pixels.size() == n) {
    // Marked pixels of a shadow file get 127; other types get 255.
    const uint8_t opaque = ChannelType == 'S' ? 127 : 255;
    ForEachBoxRow(Width, Height, frame, [&](size_t to, size_t from, size_t count) {
      const uint8_t *p = frame.Pixels.data() + from;
      uint8_t *o = out.data() + to;
      for (size_t i = 0; i < count; ++i)
        o[i] = p[i] != 0 ? opaque : 0;
    });
  }
  return out;
}

std::vector<uint8_t> TKQ_File::ExpandZBuffer(int index) const {
  const TChannelFrame &frame = GetFrame(index);
  std::vector<uint8_t> out(CanvasSize(Width, Height), 0);
  // An absent ZValues plane on a non-empty box fails this test, and that frame's z-buffer stays
  // all zero.
  if (frame.ZValues.size() == frame.BoxSize())
    ForEachBoxRow(Width, Height, frame, [&](size_t to, size_t from, size_t count) {
      std::memcpy(out.data() + to, frame.ZValues.data() + from, count);
    });
  return out;
}

std::vector<uint8_t> TKQ_File::ExpandSideCols(int index) const {
  const TChannelFrame &frame = GetFrame(index);
  std::vector<uint8_t> out(CanvasSize(Width, Height), 0);
  // Palette indexes 1-24 are the side-colour ramp; type A holds colours rather than indexes, so
  // its plane stays zero.
  if (ChannelType != 'A' && frame.Pixels.size() == frame.BoxSize())
    ForEachBoxRow(Width, Height, frame, [&](size_t to, size_t from, size_t count) {
      const uint8_t *p = frame.Pixels.data() + from;
      uint8_t *o = out.data() + to;
      for (size_t i = 0; i < count; ++i)
        o[i] = p[i] >= 1 && p[i] <= 24 ? 255 : 0;
    });
  return out;
}

} // namespace kq
