#pragma once

// A strict SHP reader written from the rules of OpenRA's sprite loaders (ShpTDLoader
// with LCWCompression and XORDeltaCompression, ShpTSLoader with RLEZerosCompression):
// the most used readers of these files besides the games. Whatever those loaders
// refuse or would index out of bounds on, this one throws for. Our own reader is
// forgiving; our writer must satisfy this one.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace kqtest {

struct TEngineShp {
  int Layout = 0; // 1 Tiberian Dawn / Red Alert, 2 Tiberian Sun / Red Alert 2
  int Width = 0;
  int Height = 0;
  // Canvas-sized planes of indices; a Tiberian Sun frame's rectangle is placed at its
  // x, y (the engine centres it; the pixels are the same).
  std::vector<std::vector<uint8_t>> Frames;
};

// What the engine would refuse, with its reason.
struct TEngineRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEngineShp EngineLoadShp(std::span<const uint8_t> file);

} // namespace kqtest
