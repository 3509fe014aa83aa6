/*
 * Holds a picture as its width, height and one flat vector of ARGB words, and packs or unpacks the
 * four channels of a word. row, pixel and setPixel expect coordinates inside the picture; the
 * channel helpers work on any 32-bit value.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kq {

// The core's picture: straight-alpha pixels, one 32-bit word per pixel as
// 0xAARRGGBB in native order, rows top first without padding, so the gui can wrap
// the buffer as a QImage::Format_ARGB32 without copying.
class Image {
public:
  Image() = default;
  // A negative side becomes 0, and the pixel count is multiplied in size_t: Image(-2, 3) is 0 x 3
  // with no pixels.
  Image(int width, int height, uint32_t fill = 0)
      : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height),
        pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  // True whenever either side is 0, as for Image(5, 0).
  bool isNull() const { return pixels_.empty(); }
  // Discards the old pixels; every pixel of the new size holds fill.
  void resize(int width, int height, uint32_t fill = 0) { *this = Image(width, height, fill); }

  uint32_t *data() { return pixels_.data(); }
  const uint32_t *data() const { return pixels_.data(); }
  uint32_t *row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint32_t *row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  uint32_t pixel(int x, int y) const { return row(y)[x]; }
  void setPixel(int x, int y, uint32_t argb) { row(y)[x] = argb; }
  size_t pixelCount() const { return pixels_.size(); }

  // Equal only when both sizes and every pixel match.
  friend bool operator==(const Image &, const Image &) = default;

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

// Alpha in the top byte, blue in the lowest: MakeARGB(255, 1, 2, 3) is 0xFF010203.
constexpr uint32_t MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | b;
}
constexpr uint8_t AlphaOf(uint32_t argb) {
  return static_cast<uint8_t>(argb >> 24);
}
constexpr uint8_t RedOf(uint32_t argb) {
  return static_cast<uint8_t>(argb >> 16);
}
constexpr uint8_t GreenOf(uint32_t argb) {
  return static_cast<uint8_t>(argb >> 8);
}
constexpr uint8_t BlueOf(uint32_t argb) {
  return static_cast<uint8_t>(argb);
}

} // namespace kq
