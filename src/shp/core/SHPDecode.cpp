// The four frame codes of SHP files. Every decoder stops where its input or its
// plane ends, so damaged data cuts a frame short but never reads or writes outside.
#include "shp/core/SHP.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kq {

namespace {

// Copies n bytes inside one plane one at a time from src to dst, so that a source
// overlapping the destination from below repeats the bytes already written.
inline void CopyWithin(uint8_t *plane, size_t src, size_t dst, size_t n) {
  if (src >= dst || src + n <= dst) {
    // Forward or disjoint: no byte is read after it was written, as with memmove.
    std::memmove(plane + dst, plane + src, n);
  } else if (dst - src == 1) {
    std::memset(plane + dst, plane[src], n);
  } else {
    for (size_t k = 0; k < n; ++k)
      plane[dst + k] = plane[src + k];
  }
}

inline size_t Word(const uint8_t *p) {
  return static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8);
}

} // namespace

size_t DecodeFormat80(std::span<const uint8_t> input, std::span<uint8_t> out) {
  const uint8_t *p = input.data();
  const uint8_t *const end = p + input.size();
  uint8_t *const o = out.data();
  const size_t limit = out.size();
  size_t pos = 0;
  while (p < end && pos < limit) {
    const uint8_t b = *p++;
    if (b < 0x80) {
      // Copy from a distance behind the output position.
      if (p >= end)
        break;
      const size_t count = static_cast<size_t>(b >> 4) + 3;
      const size_t distance = (static_cast<size_t>(b & 0x0F) << 8) | *p++;
      if (distance > pos)
        break; // would start before the plane
      const size_t n = std::min(count, limit - pos);
      CopyWithin(o, pos - distance, pos, n);
      pos += n;
    } else if (b == 0x80) {
      break;
    } else if (b < 0xC0) {
      // Literal bytes.
      const size_t count = b & 0x3F;
      const size_t n = std::min({count, static_cast<size_t>(end - p), limit - pos});
      std::memcpy(o + pos, p, n);
      p += n;
      pos += n;
      if (n < count)
        break;
    } else if (b == 0xFE) {
      // Fill.
      if (end - p < 3)
        break;
      const size_t count = Word(p);
      const uint8_t value = p[2];
      p += 3;
      const size_t n = std::min(count, limit - pos);
      std::memset(o + pos, value, n);
      pos += n;
    } else {
      // Copy from an absolute position of the plane: short (0xC0..0xFD) or long (0xFF).
      size_t count = 0;
      size_t src = 0;
      if (b == 0xFF) {
        if (end - p < 4)
          break;
        count = Word(p);
        src = Word(p + 2);
        p += 4;
      } else {
        if (end - p < 2)
          break;
        count = static_cast<size_t>(b & 0x3F) + 3;
        src = Word(p);
        p += 2;
      }
      if (src >= limit)
        break;
      const size_t n = std::min({count, limit - pos, limit - src});
      CopyWithin(o, src, pos, n);
      pos += n;
      if (n < count)
        break;
    }
  }
  return pos;
}

void DecodeFormat40(std::span<const uint8_t> input, std::span<const uint8_t> base, std::span<uint8_t> out) {
  // A base shorter than the plane reads as zeros past its end.
  std::vector<uint8_t> padded;
  if (base.size() < out.size()) {
    padded.assign(out.size(), 0);
    std::copy(base.begin(), base.end(), padded.begin());
    base = padded;
  }
  const uint8_t *p = input.data();
  const uint8_t *const end = p + input.size();
  const uint8_t *const from = base.data();
  uint8_t *const o = out.data();
  const size_t limit = out.size();
  size_t pos = 0;

  const auto xorFill = [&](size_t count, uint8_t value) {
    const size_t n = std::min(count, limit - pos);
    for (size_t k = 0; k < n; ++k)
      o[pos + k] = static_cast<uint8_t>(from[pos + k] ^ value);
    pos += n;
  };
  const auto xorBytes = [&](size_t count) {
    const size_t n = std::min({count, static_cast<size_t>(end - p), limit - pos});
    for (size_t k = 0; k < n; ++k)
      o[pos + k] = static_cast<uint8_t>(from[pos + k] ^ p[k]);
    p += n;
    pos += n;
    return n == count;
  };
  const auto copyBase = [&](size_t count) {
    const size_t n = std::min(count, limit - pos);
    std::memcpy(o + pos, from + pos, n);
    pos += n;
  };

  while (p < end && pos < limit) {
    const uint8_t b = *p++;
    if (b == 0) {
      if (end - p < 2)
        break;
      const size_t count = p[0];
      const uint8_t value = p[1];
      p += 2;
      xorFill(count, value);
    } else if (b < 0x80) {
      if (!xorBytes(b))
        break;
    } else if (b > 0x80) {
      copyBase(b & 0x7F);
    } else {
      if (end - p < 2)
        break;
      const size_t w = Word(p);
      p += 2;
      if (w == 0)
        break;
      if (w < 0x8000) {
        copyBase(w);
      } else if (w < 0xC000) {
        if (!xorBytes(w & 0x3FFF))
          break;
      } else {
        if (p >= end)
          break;
        xorFill(w & 0x3FFF, *p++);
      }
    }
  }
}

size_t DecodeZeroRuns(std::span<const uint8_t> input, std::span<uint8_t> canvas, int canvasWidth,
                      int canvasHeight, int x, int y, int w, int h) {
  const size_t size = input.size();
  const size_t cw = static_cast<size_t>(std::max(canvasWidth, 0));
  const size_t ch = static_cast<size_t>(std::max(canvasHeight, 0));
  const size_t fx = static_cast<size_t>(std::max(x, 0));
  // Columns of the row that may be written: inside the frame and inside the canvas.
  const size_t writable = fx >= cw ? 0 : std::min(static_cast<size_t>(std::max(w, 0)), cw - fx);
  size_t p = 0;
  for (int r = 0; r < h; ++r) {
    if (size - p < 2)
      break;
    // The length counts the whole line including its two bytes; a shorter one
    // still occupies those two bytes.
    const size_t length = std::max<size_t>(Word(input.data() + p), 2);
    const size_t lineEnd = std::min(size, p + length);
    p += 2;
    const size_t row = static_cast<size_t>(std::max(y, 0)) + static_cast<size_t>(r);
    uint8_t *dst = row < ch && static_cast<size_t>(row) * cw + fx + writable <= canvas.size()
                       ? canvas.data() + row * cw + fx
                       : nullptr;
    const size_t rowLimit = dst != nullptr ? writable : 0;
    size_t px = 0;
    while (p < lineEnd) {
      const uint8_t b = input[p++];
      if (b != 0) {
        if (px < rowLimit)
          dst[px] = b;
        ++px;
      } else {
        if (p >= lineEnd)
          break; // the run's count would lie in the next line
        px += input[p++];
      }
    }
    p = lineEnd;
  }
  return p;
}

size_t DecodeRawRows(std::span<const uint8_t> input, std::span<uint8_t> canvas, int canvasWidth,
                     int canvasHeight, int x, int y, int w, int h) {
  const size_t cw = static_cast<size_t>(std::max(canvasWidth, 0));
  const size_t ch = static_cast<size_t>(std::max(canvasHeight, 0));
  const size_t fx = static_cast<size_t>(std::max(x, 0));
  const size_t fw = static_cast<size_t>(std::max(w, 0));
  const size_t writable = fx >= cw ? 0 : std::min(fw, cw - fx);
  size_t p = 0;
  for (int r = 0; r < h && p < input.size(); ++r) {
    const size_t n = std::min(fw, input.size() - p);
    const size_t row = static_cast<size_t>(std::max(y, 0)) + static_cast<size_t>(r);
    if (row < ch && row * cw + fx + writable <= canvas.size())
      std::memcpy(canvas.data() + row * cw + fx, input.data() + p, std::min(n, writable));
    p += n;
  }
  return p;
}

} // namespace kq
