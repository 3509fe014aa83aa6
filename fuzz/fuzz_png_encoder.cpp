// The libdeflate PNG writer on arbitrary pictures and settings: libpng must read every
// file it writes back to the same pixels.
#include "document/PngEncoder.h"
#include "document/PngIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5)
    return 0;
  // Five bytes of settings, then the pixels (repeated to fill the picture).
  const int width = 1 + data[0] % 97;
  const int height = 1 + data[1] % 61;
  kq::TPngEncoderOptions options;
  options.Level = 1 + data[2] % 12;
  options.Filter = static_cast<kq::TPngRowFilter>(data[3] % 4);
  options.MaxChunkBytes = data[4] == 0 ? options.MaxChunkBytes : size_t{data[4]} * 16;
  data += 5;
  size -= 5;
  kq::Image image(width, height);
  if (size >= 4) {
    const size_t words = size / 4;
    for (size_t i = 0; i < image.pixelCount(); ++i)
      std::memcpy(image.data() + i, data + 4 * (i % words), 4);
  }
  const std::vector<uint8_t> png = kq::EncodePng(image, options);
  if (kq::LoadPngFromMemory(png, "encoded.png") != image)
    std::abort();
  return 0;
}
