// Saving a sprite as a .kqz companion file: the fast path against the step-by-step
// reference (linear colour list, 256-entry scan per pixel) on the same sprite.
#include "../tests/support/CompanionReference.h"
#include "BenchSprites.h"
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

constexpr int kFrames = kqbench::kDiscFrames;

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
  auto doc = kqbench::DiscSprite();
  TempFolder dir;
  for (auto _ : state)
    kq::SaveCompanionFile(*doc, dir / "bench.kqz", true, false, false);
  Finish(state);
}

void BM_ReferenceSaveCompanionFile(benchmark::State &state) {
  auto doc = kqbench::DiscSprite();
  TempFolder dir;
  for (auto _ : state)
    kqtest::ReferenceSaveCompanionFile(*doc, dir / "bench.kqz", true, false, false);
  Finish(state);
}

} // namespace

BENCHMARK(BM_SaveCompanionFile)->Unit(benchmark::kMillisecond);
// The reference takes about a minute; one pass is enough for the comparison.
BENCHMARK(BM_ReferenceSaveCompanionFile)->Unit(benchmark::kMillisecond)->Iterations(1);
