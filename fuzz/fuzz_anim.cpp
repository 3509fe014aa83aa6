// The preview's player on arbitrary bytes (animated WebP and GIF): every frame it gives
// has the picture's size, and playing it again gives the same frames.
#include "anim/AnimDecoder.h"
#include "base/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace {

// Frames are remembered by a hash of their pixels: a few copies of the largest screen
// the player allows would take more memory than the reader itself.
size_t Fingerprint(const kq::Image &screen) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char *>(screen.data()),
                                                        screen.pixelCount() * sizeof(uint32_t)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  try {
    kq::TAnimDecoder player(std::vector<uint8_t>(data, data + size));
    std::vector<size_t> first;
    kq::Image screen;
    int duration = 0;
    // A few frames are enough; a long file only repeats the same paths.
    while (first.size() < 16 && player.Next(screen, duration)) {
      if (screen.width() != player.Width() || screen.height() != player.Height())
        std::abort();
      first.push_back(Fingerprint(screen));
    }
    player.Rewind();
    for (const size_t expected : first)
      if (!player.Next(screen, duration) || Fingerprint(screen) != expected)
        std::abort();
  } catch (const kq::Error &) {
  }
  return 0;
}
