// The SHP reader on arbitrary bytes: detection, both layouts, the trailer, the
// guesses and rendering every frame.
#include "base/Error.h"
#include "shp/core/SHP.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kq::TSHP shp;
  // Small enough that a forged header cannot slow the fuzzer down with huge planes.
  shp.MaxPixelBytes = uint64_t{2} << 20;
  // No isometric palette there: the fourth building frame reports it instead.
  shp.PaletteFolder = "/nonexistent-kq-fuzz-palettes";
  try {
    shp.LoadFromMemory(std::span<const uint8_t>(data, size), "fuzz.shp");
  } catch (const kq::Error &) {
    return 0;
  }
  const size_t plane = static_cast<size_t>(shp.Width) * static_cast<size_t>(shp.Height);
  for (int f = 0; f < shp.FrameCount(); ++f) {
    const kq::TSHPFrame &frame = shp.Frames[static_cast<size_t>(f)];
    // Every rectangle lies on the canvas and every plane has the canvas size.
    if (frame.X + frame.FrameWidth > shp.Width || frame.Y + frame.FrameHeight > shp.Height)
      __builtin_trap();
    if (!frame.Pixels.empty() && frame.Pixels.size() != plane)
      __builtin_trap();
    try {
      const auto &rgb = shp.GetFrameRGB(f);
      if (rgb.size() != plane || shp.GetFrameOpacity(f).size() != plane ||
          shp.GetFrameSideMask(f).size() != plane)
        __builtin_trap();
    } catch (const kq::Error &) {
    }
    shp.FrameContainsIndex(f, 1);
  }
  return 0;
}
