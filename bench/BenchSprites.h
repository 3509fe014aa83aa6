#pragma once

// Sprite files the benchmarks share, written once per run into the temp folder.
#include "document/KQF.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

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

// The sprite of the batch benchmarks (companion save, frame-parallel work).
constexpr int kDiscFrames = 200;
constexpr uint16_t kDiscSide = 256;
constexpr size_t kDiscColours = 30000;

// 200 frames of 256 x 256: an opaque disc (about 58% of each frame) in colours drawn
// from 30000 distinct RGB565 words, a side-colour band, a z-buffer and one extra point.
inline std::unique_ptr<kq::TKQF> DiscSprite() {
  std::mt19937 rng(1234);
  std::unordered_set<uint16_t> seen;
  std::vector<uint16_t> pool;
  while (pool.size() < kDiscColours) {
    const auto w = static_cast<uint16_t>(rng());
    if (seen.insert(w).second)
      pool.push_back(w);
  }
  auto doc = std::make_unique<kq::TKQF>(kDiscSide, kDiscSide);
  doc->AddFrames(kDiscFrames);
  const size_t n = doc->PlaneSize();
  for (int f = 0; f < kDiscFrames; ++f) {
    kq::TKQFFrame &frame = doc->GetFrame(f);
    kq::TKQFLayer &layer = frame.Layers[1];
    doc->EnsureLayerPlanes(layer);
    frame.SideCols.assign(n, 0);
    frame.ZBuffer.assign(n, 0);
    for (int y = 0; y < kDiscSide; ++y)
      for (int x = 0; x < kDiscSide; ++x) {
        const size_t i = static_cast<size_t>(y) * kDiscSide + static_cast<size_t>(x);
        const int dx = x - 128 + (f % 9) - 4, dy = y - 128;
        if (dx * dx + dy * dy > 110 * 110)
          continue;
        layer.Pixels[i] = pool[rng() % pool.size()];
        layer.Alpha[i] = 255;
        frame.ZBuffer[i] = static_cast<uint8_t>(128 + dy / 2);
        if (dy > 20 && dy < 30)
          frame.SideCols[i] = 1;
      }
    frame.SetExtraPoints({{static_cast<int16_t>(f), -10, 3}});
    frame.Dirty = true;
    doc->RebuildComposite(frame);
  }
  return doc;
}

// DiscSprite as a .kqf file of about 105 MB, written once per run.
inline const std::filesystem::path &DiscSpriteFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "kq-bench-disc.kqf";
    DiscSprite()->SaveToFile(p);
    return p;
  }();
  return path;
}

} // namespace kqbench
