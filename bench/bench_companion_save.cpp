// Saving a sprite as a .kqz companion file: the fast path against the step-by-step
// reference (linear colour list, 256-entry scan per pixel) on the same sprite.
#include "../tests/support/CompanionReference.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 200;
constexpr uint16_t kSide = 256;
constexpr size_t kDistinct = 30000;

// 200 frames of 256 x 256: an opaque disc (about 58% of each frame) in colours drawn
// from 30000 distinct RGB565 words, a side-colour band, a z-buffer and one extra point.
std::unique_ptr<kq::TKQF> MakeSprite() {
  std::mt19937 rng(1234);
  std::unordered_set<uint16_t> seen;
  std::vector<uint16_t> pool;
  while (pool.size() < kDistinct) {
    const auto w = static_cast<uint16_t>(rng());
    if (seen.insert(w).second)
      pool.push_back(w);
  }
  auto doc = std::make_unique<kq::TKQF>(kSide, kSide);
  doc->AddFrames(kFrames);
  const size_t n = doc->PlaneSize();
  for (int f = 0; f < kFrames; ++f) {
    kq::TKQFFrame &frame = doc->GetFrame(f);
    kq::TKQFLayer &layer = frame.Layers[1];
    doc->EnsureLayerPlanes(layer);
    frame.SideCols.assign(n, 0);
    frame.ZBuffer.assign(n, 0);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const size_t i = static_cast<size_t>(y) * kSide + static_cast<size_t>(x);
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

class TempFolder {
public:
  TempFolder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("kq-bench-companion-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  fs::path operator/(const char *name) const { return path_ / name; }

private:
  fs::path path_;
};

void Finish(benchmark::State &state) {
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

void BM_SaveCompanionFile(benchmark::State &state) {
  auto doc = MakeSprite();
  TempFolder dir;
  for (auto _ : state)
    kq::SaveCompanionFile(*doc, dir / "bench.kqz", true, false, false);
  Finish(state);
}

void BM_ReferenceSaveCompanionFile(benchmark::State &state) {
  auto doc = MakeSprite();
  TempFolder dir;
  for (auto _ : state)
    kqtest::ReferenceSaveCompanionFile(*doc, dir / "bench.kqz", true, false, false);
  Finish(state);
}

} // namespace

BENCHMARK(BM_SaveCompanionFile)->Unit(benchmark::kMillisecond);
// The reference takes about a minute; one pass is enough for the comparison.
BENCHMARK(BM_ReferenceSaveCompanionFile)->Unit(benchmark::kMillisecond)->Iterations(1);
