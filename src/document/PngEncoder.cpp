// PNG files from the core's Image: signature, IHDR, the filtered rows deflated by
// libdeflate into IDAT chunks, IEND.
#include "document/PngEncoder.h"

#include "base/Error.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kq {

namespace {

constexpr size_t kBytesPerPixel = 4;
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kMaxChunk = 0x7FFFFFFF;

void PutBe32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Length, type, data, and the CRC of type and data, written at out; returns the end.
uint8_t *PutChunk(uint8_t *out, const char (&type)[5], const uint8_t *data, size_t size) {
  PutBe32(out, static_cast<uint32_t>(size));
  std::memcpy(out + 4, type, 4);
  if (size != 0)
    std::memcpy(out + 8, data, size);
  PutBe32(out + 8 + size, libdeflate_crc32(0, out + 4, 4 + size));
  return out + 12 + size;
}

// The row's pixels as R, G, B, A bytes.
void RowBytes(const uint32_t *pixels, size_t width, uint8_t *out) {
  for (size_t x = 0; x < width; ++x) {
    const uint32_t p = pixels[x];
    out[4 * x] = RedOf(p);
    out[4 * x + 1] = GreenOf(p);
    out[4 * x + 2] = BlueOf(p);
    out[4 * x + 3] = AlphaOf(p);
  }
}

// The Paeth predictor without branches, so that the row loop vectorises.
uint8_t PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : bc);
}

// Filter type f (1 Sub, 2 Up, 3 Average, 4 Paeth) of row cur over row prev (zeros for
// the first row), n bytes.
void FilterRow(int f, const uint8_t *cur, const uint8_t *prev, size_t n, uint8_t *out) {
  constexpr size_t bpp = kBytesPerPixel;
  const size_t head = std::min(n, bpp);
  switch (f) {
  case 1:
    std::memcpy(out, cur, head);
    for (size_t i = bpp; i < n; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - cur[i - bpp]);
    break;
  case 2:
    for (size_t i = 0; i < n; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
    break;
  case 3:
    for (size_t i = 0; i < head; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - (prev[i] >> 1));
    for (size_t i = bpp; i < n; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
    break;
  default:
    for (size_t i = 0; i < head; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - prev[i]); // Paeth with a = c = 0 predicts b
    for (size_t i = bpp; i < n; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - PaethPredictor(cur[i - bpp], prev[i], prev[i - bpp]));
    break;
  }
}

// The usual measure of how well a filtered row will compress: the sum of its bytes
// read as signed magnitudes.
uint64_t Magnitude(const uint8_t *row, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i)
    sum += static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<int8_t>(row[i]))));
  return sum;
}

// c log2 c in 1/1024 bits for the counts of a byte histogram, exact integers, so that
// the choice is the same on every machine.
class TCountCosts {
public:
  static constexpr size_t kTabled = 4096;
  TCountCosts() {
    for (size_t c = 1; c < kTabled; ++c)
      table_[c] = Cost(c);
  }
  uint64_t operator()(uint32_t c) const { return c < kTabled ? table_[c] : Cost(c); }

private:
  static uint64_t Cost(size_t c) {
    return static_cast<uint64_t>(
        std::llround(static_cast<double>(c) * std::log2(static_cast<double>(c)) * 1024.0));
  }
  std::array<uint64_t, kTabled> table_{};
};

// Made once, read by every thread.
const TCountCosts &CountCosts() {
  static const TCountCosts costs;
  return costs;
}

// How many bits the row's bytes need by their own frequencies (times 1024), up to a
// term that is the same for every filter of the row: n log2 n - sum c log2 c.
uint64_t EntropyCost(const uint8_t *row, size_t n, const TCountCosts &costs) {
  std::array<uint32_t, 256> counts{};
  for (size_t i = 0; i < n; ++i)
    ++counts[row[i]];
  uint64_t sum = 0;
  for (const uint32_t c : counts)
    if (c > 1)
      sum += costs(c);
  // Lower is better: the entropy falls as the counts concentrate.
  return UINT64_MAX / 2 - sum;
}

// Every row as PNG filters it: one filter-type byte, then the filtered bytes.
std::vector<uint8_t> FilteredRows(const Image &image, TPngRowFilter filter) {
  const size_t width = static_cast<size_t>(image.width());
  const size_t height = static_cast<size_t>(image.height());
  const size_t n = width * kBytesPerPixel;
  std::vector<uint8_t> out((n + 1) * height);
  std::vector<uint8_t> rows(2 * n, 0); // the current row and the one above
  uint8_t *cur = rows.data();
  uint8_t *prev = rows.data() + n;
  std::array<std::vector<uint8_t>, 5> candidates;
  if (filter != TPngRowFilter::None)
    for (size_t f = 1; f < candidates.size(); ++f)
      candidates[f].resize(n);
  const TCountCosts &costs = CountCosts();
  const auto cost = [&](const uint8_t *row) {
    return filter == TPngRowFilter::Entropy ? EntropyCost(row, n, costs) : Magnitude(row, n);
  };
  for (size_t y = 0; y < height; ++y) {
    uint8_t *line = out.data() + y * (n + 1);
    RowBytes(image.row(static_cast<int>(y)), width, cur);
    int best = 0;
    if (filter != TPngRowFilter::None) {
      uint64_t bestCost = cost(cur);
      for (int f = 1; f <= 4; ++f) {
        uint8_t *candidate = candidates[static_cast<size_t>(f)].data();
        FilterRow(f, cur, prev, n, candidate);
        const uint64_t c = cost(candidate);
        if (c < bestCost) {
          bestCost = c;
          best = f;
        }
      }
    }
    line[0] = static_cast<uint8_t>(best);
    std::memcpy(line + 1, best == 0 ? cur : candidates[static_cast<size_t>(best)].data(), n);
    std::swap(cur, prev);
  }
  return out;
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

} // namespace

std::vector<uint8_t> EncodePng(const Image &image, const TPngEncoderOptions &options) {
  if (image.isNull())
    throw Error("cannot save an empty picture as PNG");
  const uint64_t rawSize = (uint64_t{static_cast<uint32_t>(image.width())} * kBytesPerPixel + 1) *
                           static_cast<uint32_t>(image.height());
  if (rawSize > SIZE_MAX / 2)
    throw Error("the picture is too large to be saved as PNG");

  const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(std::clamp(options.Level, 1, 12)));
  if (!compressor)
    throw Error("out of memory for the PNG compressor");
  const auto deflate = [&](TPngRowFilter filter) {
    const std::vector<uint8_t> raw = FilteredRows(image, filter);
    std::vector<uint8_t> zlib(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
    const size_t size =
        libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), zlib.data(), zlib.size());
    if (size == 0)
      throw Error("cannot compress the PNG image data");
    zlib.resize(size);
    return zlib;
  };
  std::vector<uint8_t> data;
  if (options.Filter == TPngRowFilter::Smallest) {
    data = deflate(TPngRowFilter::None);
    std::vector<uint8_t> filtered = deflate(TPngRowFilter::Entropy);
    if (filtered.size() < data.size())
      data.swap(filtered);
  } else {
    data = deflate(options.Filter);
  }
  const size_t dataSize = data.size();

  const size_t chunk = std::clamp<size_t>(options.MaxChunkBytes, 1, kMaxChunk);
  const size_t chunks = (dataSize + chunk - 1) / chunk;
  uint8_t header[13] = {};
  PutBe32(header, static_cast<uint32_t>(image.width()));
  PutBe32(header + 4, static_cast<uint32_t>(image.height()));
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA; compression, filter method and interlacing stay 0
  std::vector<uint8_t> out(sizeof kSignature + (12 + sizeof header) + chunks * 12 + dataSize + 12);
  std::memcpy(out.data(), kSignature, sizeof kSignature);
  uint8_t *at = PutChunk(out.data() + sizeof kSignature, "IHDR", header, sizeof header);
  for (size_t from = 0; from < dataSize; from += chunk)
    at = PutChunk(at, "IDAT", data.data() + from, std::min(chunk, dataSize - from));
  PutChunk(at, "IEND", nullptr, 0);
  return out;
}

} // namespace kq
