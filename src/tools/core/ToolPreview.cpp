#include "tools/core/ToolPreview.h"

#include "document/ChannelFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kq {

namespace {

// For every column (or row) of the picture, where it falls inside the frame's box:
// -1 when outside the box or outside the canvas.
std::vector<int64_t> BoxPositions(int shown, int64_t canvas, int64_t boxStart, int64_t boxSize) {
  std::vector<int64_t> out(static_cast<size_t>(shown), -1);
  for (int i = 0; i < shown; ++i) {
    const int64_t c = int64_t{i} * canvas / shown;
    const int64_t b = c - boxStart;
    if (c < canvas && b >= 0 && b < boxSize)
      out[static_cast<size_t>(i)] = b;
  }
  return out;
}

// Calls pixel(box index) for every picture pixel inside the box; the rest get outside.
template <class Pixel>
Image Sample(const TKQ_File &file, int index, TPreviewSize size, uint32_t outside, Pixel pixel) {
  if (size.Width <= 0 || size.Height <= 0 || file.Width <= 0 || file.Height <= 0)
    return {};
  Image image(size.Width, size.Height, outside);
  const TChannelFrame &frame = file.GetFrame(index);
  const std::vector<int64_t> columns =
      BoxPositions(size.Width, file.Width, int64_t{file.Width} / 2 + frame.X, frame.FrameWidth);
  const std::vector<int64_t> rows =
      BoxPositions(size.Height, file.Height, int64_t{file.Height} / 2 + frame.Y, frame.FrameHeight);
  for (int y = 0; y < size.Height; ++y) {
    const int64_t by = rows[static_cast<size_t>(y)];
    if (by < 0)
      continue;
    uint32_t *out = image.row(y);
    const size_t rowStart = static_cast<size_t>(by) * frame.FrameWidth;
    for (int x = 0; x < size.Width; ++x) {
      const int64_t bx = columns[static_cast<size_t>(x)];
      if (bx >= 0)
        out[x] = pixel(rowStart + static_cast<size_t>(bx));
    }
  }
  return image;
}

uint32_t Argb(uint8_t alpha, const TRGBTriple &c) {
  return MakeARGB(alpha, c.Red, c.Green, c.Blue);
}

// How opaque a frame's box pixels are, the rule ExpandAlpha follows: the alpha plane
// of 'A' files; else none at index 0 and 127 ('S') or 255 for any other index. Fully
// transparent where the plane the rule reads is missing.
class TBoxOpacity {
public:
  TBoxOpacity(const TKQ_File &file, const TChannelFrame &frame)
      : frame_(frame), alphaPlane_(file.ChannelType == 'A'),
        present_(alphaPlane_ ? frame.AlphaValues.size() == frame.BoxSize()
                             : frame.Pixels.size() == frame.BoxSize()),
        opaque_(file.ChannelType == 'S' ? 127 : 255) {}

  bool Present() const { return present_; }
  // The opacity of palette index c in a file without an alpha plane.
  uint8_t ForIndex(uint8_t c) const { return c == 0 ? 0 : opaque_; }
  // The opacity of box pixel i.
  uint8_t operator()(size_t i) const {
    if (!present_)
      return 0;
    return alphaPlane_ ? frame_.AlphaValues[i] : ForIndex(frame_.Pixels[i]);
  }

private:
  const TChannelFrame &frame_;
  bool alphaPlane_;
  bool present_;
  uint8_t opaque_;
};

} // namespace

TPreviewSize PreviewSizeFor(int width, int height, int otherWidth, int otherHeight, int maxSide) {
  const int64_t largest =
      std::max({int64_t{width}, int64_t{height}, int64_t{otherWidth}, int64_t{otherHeight}});
  if (width <= 0 || height <= 0 || maxSide <= 0)
    return {};
  if (largest <= maxSide) {
    const int factor = static_cast<int>(maxSide / largest);
    return {width * factor, height * factor};
  }
  auto scaled = [&](int64_t side) {
    return static_cast<int>(std::max<int64_t>(1, side * maxSide / largest));
  };
  return {scaled(width), scaled(height)};
}

Image ColourPreview(const TKQ_File &file, int index, const TTriplePalette &palette, TPreviewSize size) {
  const TChannelFrame &frame = file.GetFrame(index);
  const TBoxOpacity opacity(file, frame);
  // Outside the box the canvas shows palette entry 0, fully transparent.
  const uint32_t outside = Argb(0, palette[0]);
  if (file.ChannelType == 'A') {
    const bool colours = frame.Pixels.size() == 3 * frame.BoxSize();
    return Sample(file, index, size, outside, [&](size_t i) {
      const TRGBTriple c =
          colours ? TRGBTriple{frame.Pixels[3 * i + 2], frame.Pixels[3 * i + 1], frame.Pixels[3 * i]}
                  : palette[0];
      return Argb(opacity(i), c);
    });
  }
  std::array<uint32_t, 256> shown{};
  for (size_t c = 0; c < 256; ++c)
    shown[c] = Argb(opacity.ForIndex(static_cast<uint8_t>(c)), palette[c]);
  return Sample(file, index, size, outside,
                [&](size_t i) { return opacity.Present() ? shown[frame.Pixels[i]] : outside; });
}

Image DepthPreview(const TKQ_File &file, int index, TPreviewSize size) {
  const TChannelFrame &frame = file.GetFrame(index);
  const bool depths = frame.ZValues.size() == frame.BoxSize();
  const TBoxOpacity opacity(file, frame);
  return Sample(file, index, size, 0, [&](size_t i) {
    const uint8_t z = depths ? frame.ZValues[i] : 0;
    return MakeARGB(opacity(i), z, z, z);
  });
}

} // namespace kq
