#pragma once

// Sprite files the benchmarks share, written once per run into the temp folder.
#include "document/KQF.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>

namespace kqbench {

// size x size, frames of 4 layers of noise with holes; the composites are left dirty.
inline std::unique_ptr<kq::TKQF> NoiseSprite(uint16_t size, int frames, unsigned seed) {
  auto doc = std::make_unique<kq::TKQF>(size, size);
  doc->AddFrames(frames);
  std::mt19937 rng(seed);
  for (auto &frame : doc->Frames) {
    doc->AddLayers(*frame, 3);
    for (uint8_t j = 1; j <= 4; ++j) {
      auto &layer = frame->Layers[j];
      doc->EnsureLayerPlanes(layer);
      for (size_t i = 0; i < layer.Pixels.size(); ++i) {
        layer.Pixels[i] = static_cast<uint16_t>(rng());
        layer.Alpha[i] = (rng() & 3) == 0 ? 0 : 255;
      }
    }
    frame->Dirty = true;
  }
  return doc;
}

// 256 x 256, 200 frames of 4 layers of noise with holes: a .kqf file of about 200 MB.
inline const std::filesystem::path &Sprite200x4File() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "kq-bench-200x4.kqf";
    NoiseSprite(256, 200, 7)->SaveToFile(p);
    return p;
  }();
  return path;
}

} // namespace kqbench
