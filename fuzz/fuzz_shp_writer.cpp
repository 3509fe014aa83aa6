// The SHP writer on random small sprites: every one must read back through the
// reader, in both layouts (the first with and without Format40 deltas), with every
// index in its place. The input's first bytes give
// the canvas and the frame count, the rest the indices (zero where it runs out, so that
// transparent areas, runs and repeats all come up); the whole input also goes through
// Format80 alone as one plane.
#include "shp/core/Format80Encoder.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const std::vector<uint8_t> code = kq::EncodeFormat80(input);
  std::vector<uint8_t> plane(size, 0xEE);
  if (kq::DecodeFormat80(code, plane) != size || !std::equal(plane.begin(), plane.end(), input.begin()))
    __builtin_trap();

  if (size < 3)
    return 0;
  kq::TShpIndexFrames frames;
  frames.Width = data[0] % 40 + 1;
  frames.Height = data[1] % 40 + 1;
  const size_t count = data[2] % 6 + 1;
  const size_t pixels = static_cast<size_t>(frames.Width) * static_cast<size_t>(frames.Height);
  size_t at = 3;
  for (size_t f = 0; f < count; ++f) {
    std::vector<uint8_t> indices(pixels, 0);
    for (size_t i = 0; i < pixels && at < size; ++i)
      indices[i] = data[at++];
    frames.Frames.push_back(std::move(indices));
  }
  const struct {
    kq::TShpLayout Layout;
    bool KeyFramesOnly;
  } variants[] = {{kq::TShpLayout::TiberianDawn, false},
                  {kq::TShpLayout::TiberianDawn, true},
                  {kq::TShpLayout::TiberianSun, false}};
  for (const auto &variant : variants) {
    const kq::TShpLayout layout = variant.Layout;
    const std::vector<uint8_t> file = kq::WriteShp(frames, layout, variant.KeyFramesOnly);
    kq::TSHP shp;
    shp.LoadFromMemory(file);
    if (shp.SHPType != static_cast<uint8_t>(layout) || shp.HasTrailer || shp.Width != frames.Width ||
        shp.Height != frames.Height || shp.FrameCount() != static_cast<int>(count))
      __builtin_trap();
    for (size_t f = 0; f < count; ++f) {
      const std::vector<uint8_t> &read = shp.Frames[f].Pixels;
      const std::vector<uint8_t> &written = frames.Frames[f];
      const bool blank = std::all_of(written.begin(), written.end(), [](uint8_t v) { return v == 0; });
      if (read.empty() ? !blank : read != written)
        __builtin_trap();
    }
  }
  return 0;
}
