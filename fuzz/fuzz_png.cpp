// PNG loading on arbitrary bytes. Whatever loads must save and load back unchanged.
#include "base/Error.h"
#include "document/PngEncoder.h"
#include "document/PngIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zlib.h>

namespace {

// Random changes nearly always break a chunk's CRC, which stops the reader at once;
// the CRCs are set right first so that the decoding behind them gets exercised.
std::vector<uint8_t> WithValidCrcs(const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  size_t pos = 8;
  while (pos + 12 <= bytes.size()) {
    const uint32_t length = (uint32_t{bytes[pos]} << 24) | (uint32_t{bytes[pos + 1]} << 16) |
                            (uint32_t{bytes[pos + 2]} << 8) | bytes[pos + 3];
    if (length > bytes.size() - pos - 12)
      break;
    const uLong crc = crc32(0, bytes.data() + pos + 4, static_cast<uInt>(length + 4));
    uint8_t *out = bytes.data() + pos + 8 + length;
    for (int i = 0; i < 4; ++i)
      out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    pos += 12 + length;
  }
  return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<uint8_t> input = WithValidCrcs(data, size);
  kq::Image image;
  try {
    image = kq::LoadPngFromMemory(input, "fuzz.png");
  } catch (const kq::Error &) {
    return 0;
  }
  const auto bytes = kq::EncodePng(image);
  if (kq::LoadPngFromMemory(bytes, "again.png") != image)
    std::abort();
  return 0;
}
