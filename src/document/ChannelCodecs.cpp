// The run-length codes of the companion channel files.
#include "document/ChannelCodecs.h"

#include "base/ByteReader.h"
#include "colour/Palette16.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace kq::companion {

namespace {

// Type A: a pixel's alpha level k (low four bits of its code byte) stands for the
// alpha (32 k - 4) mod 256, and the colour word holds each channel multiplied by that
// alpha / 255. The reader divides the widened channels back (Unpremultiply); the
// writer picks, for each channel, the stored value that reads back closest to the
// original. Both sides go through these tables so that they agree exactly.
struct AlphaLevelTables {
  std::array<uint8_t, 16> Alpha{};
  std::array<std::array<uint8_t, 32>, 16> Decode5{}; // red and blue
  std::array<std::array<uint8_t, 64>, 16> Decode6{}; // green
  std::array<std::array<uint8_t, 256>, 9> Encode5{}; // level 1..8, channel -> 5-bit value
  std::array<std::array<uint8_t, 256>, 9> Encode6{};

  AlphaLevelTables() {
    for (int k = 0; k < 16; ++k) {
      Alpha[k] = static_cast<uint8_t>((32 * k - 4) & 0xFF);
      for (int v = 0; v < 64; ++v) {
        uint8_t r = static_cast<uint8_t>((v & 31) << 3);
        uint8_t g = static_cast<uint8_t>(v << 2);
        uint8_t b = r;
        Unpremultiply(r, g, b, Alpha[k]);
        if (v < 32)
          Decode5[k][v] = r;
        Decode6[k][v] = g;
      }
    }
    for (int k = 1; k <= 8; ++k)
      for (int v = 0; v < 256; ++v) {
        Encode5[k][v] = Nearest(Decode5[k].data(), 32, v);
        Encode6[k][v] = Nearest(Decode6[k].data(), 64, v);
      }
  }

  static uint8_t Nearest(const uint8_t *decoded, int count, int v) {
    int best = 0;
    for (int c = 1; c < count; ++c)
      if (std::abs(decoded[c] - v) < std::abs(decoded[best] - v))
        best = c;
    return static_cast<uint8_t>(best);
  }
};

const AlphaLevelTables &Levels() {
  static const AlphaLevelTables tables;
  return tables;
}

// The alpha level the writer stores for alpha a > 0. Alphas below 28 would round to
// level 0, which reads back as 252 (nearly opaque); they take level 1 (28) instead.
int AlphaLevel(uint8_t a) {
  return std::max(1, (a + 4) >> 5);
}

} // namespace

void DecodeZ(std::span<const uint8_t> data, size_t rows, uint8_t *px, uint8_t *zv, size_t n) {
  const size_t table = rows * 4;
  if (data.size() < table)
    return;
  const uint8_t *d = data.data();
  const size_t size = data.size();
  size_t i = table;
  size_t p = 0;
  while (i + 1 < size && p < n) {
    const uint8_t v = d[i];
    const uint8_t b = d[i + 1];
    i += 2;
    if (v == 0) {
      p += b;
    } else {
      px[p] = v;
      zv[p] = b;
      ++p;
    }
  }
}

void DecodeX(std::span<const uint8_t> data, uint8_t *px, size_t n) {
  const uint8_t *d = data.data();
  const size_t size = data.size();
  size_t i = 0;
  size_t p = 0;
  while (i < size && p < n) {
    const uint8_t b = d[i++];
    if (b < 0x80) {
      p += b;
    } else if (b >= 0xC0) {
      const size_t count = b & 0x3F;
      const size_t take = std::min({count, size - i, n - p});
      std::memcpy(px + p, d + i, take);
      i += std::min(count, size - i);
      p += count;
    } else {
      if (i >= size)
        break;
      const uint8_t v = d[i++];
      const size_t count = b & 0x3F;
      std::memset(px + p, v, std::min(count, n - p));
      p += count;
    }
  }
}

void DecodeS(std::span<const uint8_t> data, uint8_t *px, size_t n) {
  size_t p = 0;
  for (const uint8_t b : data) {
    if (p >= n)
      break;
    const size_t count = b & 0x7F;
    if (b & 0x80)
      std::memset(px + p, 1, std::min(count, n - p));
    p += count;
  }
}

void DecodeA(std::span<const uint8_t> data, uint8_t *rgb, uint8_t *alpha, size_t n) {
  const AlphaLevelTables &t = Levels();
  const uint8_t *d = data.data();
  const size_t size = data.size();
  size_t i = 0;
  size_t p = 0;
  while (i < size && p < n) {
    const uint8_t b = d[i++];
    if (b & 0x80) {
      if (size - i < 2)
        break;
      const uint16_t w = Le16(d + i);
      i += 2;
      const int k = b & 0x0F;
      uint8_t *c = rgb + 3 * p;
      c[0] = t.Decode5[k][w >> 11];
      c[1] = t.Decode6[k][(w >> 5) & 63];
      c[2] = t.Decode5[k][w & 31];
      alpha[p] = t.Alpha[k];
      ++p;
    } else {
      p += b == 0 ? 128 : b;
    }
  }
}

size_t WorstCaseSize(char type, size_t width, size_t height) {
  const size_t n = width * height;
  switch (type) {
  case 'Z':
    return 4 * height + 2 * n; // row table, then at most one 2-byte code per pixel
  case 'X':
    return 2 * n + 2; // a literal costs at most 64 bytes per 63 pixels, a run 2 per pixel
  case 'S':
    return n;
  case 'A':
    return 3 * n;
  default:
    return 0;
  }
}

size_t EncodeZ(const uint8_t *px, const uint8_t *zv, size_t width, size_t height, uint8_t *out) {
  uint8_t *const codes = out + 4 * height;
  uint8_t *o = codes;
  size_t run = 0;
  for (size_t y = 0; y < height; ++y) {
    if (y > 0 && run != 0) {
      *o++ = 0;
      *o++ = static_cast<uint8_t>(run);
      run = 0;
    }
    Poke32(out + 4 * y, static_cast<uint32_t>(o - codes));
    const uint8_t *row = px + y * width;
    const uint8_t *zrow = zv + y * width;
    for (size_t x = 0; x < width; ++x) {
      const uint8_t v = row[x];
      if (v == 0) {
        if (++run == 255) {
          *o++ = 0;
          *o++ = 255;
          run = 0;
        }
      } else {
        if (run != 0) {
          *o++ = 0;
          *o++ = static_cast<uint8_t>(run);
          run = 0;
        }
        *o++ = v;
        *o++ = zrow[x];
      }
    }
  }
  if (run != 0) {
    *o++ = 0;
    *o++ = static_cast<uint8_t>(run);
  }
  return static_cast<size_t>(o - out);
}

size_t EncodeX(const uint8_t *px, size_t n, uint8_t *const out) {
  uint8_t *o = out;
  size_t done = 0;
  while (done < n) {
    // Literal phase: up to the first four equal bytes that lie wholly inside the
    // window of one fewer pixel than remain.
    const size_t window = n - done - 1;
    size_t literal = window;
    if (window > 3) {
      const uint8_t *w = px + done;
      size_t same = 1;
      for (size_t j = 1; j < window; ++j) {
        if (w[j] == w[j - 1]) {
          if (++same == 4) {
            literal = j - 3;
            break;
          }
        } else {
          same = 1;
        }
      }
    }
    while (literal > 0) {
      const size_t chunk = std::min<size_t>(literal, 63);
      *o++ = static_cast<uint8_t>(0xC0 + chunk);
      std::memcpy(o, px + done, chunk);
      o += chunk;
      done += chunk;
      literal -= chunk;
    }
    // Run phase: at least one pixel, looking no further than one short of the end.
    const uint8_t v = px[done];
    const size_t limit = std::max<size_t>(1, n - done - 1);
    size_t run = 1;
    while (run < limit && px[done + run] == v)
      ++run;
    done += run;
    if (v == 0) {
      for (; run > 127; run -= 127)
        *o++ = 127;
      *o++ = static_cast<uint8_t>(run);
    } else {
      for (; run > 63; run -= 63) {
        *o++ = 0x80 + 63;
        *o++ = v;
      }
      *o++ = static_cast<uint8_t>(0x80 + run);
      *o++ = v;
    }
  }
  return static_cast<size_t>(o - out);
}

size_t EncodeS(const uint8_t *px, size_t n, uint8_t *const out) {
  uint8_t *o = out;
  size_t i = 0;
  while (i < n) {
    const bool set = px[i] != 0;
    const size_t end = std::min(n, i + 126);
    size_t j = i + 1;
    while (j < end && (px[j] != 0) == set)
      ++j;
    *o++ = static_cast<uint8_t>((set ? 0x80 : 0) + (j - i));
    i = j;
  }
  return static_cast<size_t>(o - out);
}

size_t EncodeA(const uint8_t *rgb, const uint8_t *alpha, size_t n, uint8_t *const out) {
  const AlphaLevelTables &t = Levels();
  uint8_t *o = out;
  size_t done = 0;
  while (done < n) {
    const uint8_t a = alpha[done];
    if (a == 0) {
      const size_t limit = std::min<size_t>(127, n - done);
      size_t run = 1;
      while (run < limit && alpha[done + run] == 0)
        ++run;
      *o++ = static_cast<uint8_t>(run);
      done += run;
    } else {
      const int k = AlphaLevel(a);
      const uint8_t *c = rgb + 3 * done;
      const uint16_t w =
          static_cast<uint16_t>((t.Encode5[k][c[0]] << 11) | (t.Encode6[k][c[1]] << 5) | t.Encode5[k][c[2]]);
      *o++ = static_cast<uint8_t>(0x80 + k);
      Poke16(o, w);
      o += 2;
      ++done;
    }
  }
  return static_cast<size_t>(o - out);
}

} // namespace kq::companion
