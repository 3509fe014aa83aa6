// The preview's player on arbitrary bytes (animated WebP and GIF): every frame it gives
// has the picture's size, and playing it again gives the same frames.
#include "anim/AnimDecoder.h"
#include "base/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  try {
    kq::TAnimDecoder player(std::vector<uint8_t>(data, data + size));
    std::vector<kq::Image> first;
    kq::Image screen;
    int duration = 0;
    // A few frames are enough; a long file only repeats the same paths.
    while (first.size() < 16 && player.Next(screen, duration)) {
      if (screen.width() != player.Width() || screen.height() != player.Height())
        std::abort();
      first.push_back(screen);
    }
    player.Rewind();
    for (const kq::Image &expected : first)
      if (!player.Next(screen, duration) || !(screen == expected))
        std::abort();
  } catch (const kq::Error &) {
  }
  return 0;
}
