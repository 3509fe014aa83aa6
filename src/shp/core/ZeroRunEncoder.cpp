/*
 * Encodes a rectangle of a palette-index plane as zero-run lines. Each row starts with a
 * little-endian 16-bit length that counts its own two bytes, and zero runs longer than 255 are
 * split into pieces.
 */
#include "shp/core/ZeroRunEncoder.h"

#include <algorithm>

namespace kq {

namespace {

constexpr size_t kMaxLine = 65535;
constexpr size_t kMaxRun = 255;

} // namespace

bool EncodeZeroRuns(const uint8_t *canvas, size_t canvasWidth, size_t x, size_t y, size_t w, size_t h,
                    std::vector<uint8_t> &out) {
  const size_t start = out.size();
  for (size_t r = 0; r < h; ++r) {
    const uint8_t *row = canvas + (y + r) * canvasWidth + x;
    const size_t line = out.size();
    out.push_back(0);
    out.push_back(0);
    for (size_t c = 0; c < w;) {
      if (row[c] != 0) {
        out.push_back(row[c++]);
        continue;
      }
      size_t zeros = 1;
      while (c + zeros < w && row[c + zeros] == 0)
        ++zeros;
      c += zeros;
      // A run of 300 zeros comes out as 0,255 and then 0,45; the loop ends when zeros reaches 0.
      for (; zeros > 0; zeros -= std::min(zeros, kMaxRun)) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(std::min(zeros, kMaxRun)));
      }
    }
    const size_t length = out.size() - line;
    // Cutting back to start undoes every row already written in this call, not only this one, so
    // out is left as the caller passed it.
    if (length > kMaxLine) {
      out.resize(start);
      return false;
    }
    out[line] = static_cast<uint8_t>(length & 0xFF);
    out[line + 1] = static_cast<uint8_t>(length >> 8);
  }
  return true;
}

} // namespace kq
