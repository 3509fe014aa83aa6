// The batch paths on one and on every thread, on the sprite of bench_companion_save
// (200 frames of 256 x 256, about 30000 colours): .kqf re-save, .kqz / .kqx export,
// PNG series export and import; and the PNG writer's sizes and speeds by level and filter
// on the 600 images of that sprite's series.
//
//   bench_parallel --write-sprite FILE.kqf   writes the sprite for whole-command timing
//   bench_parallel --write-series B0000.png  writes its series as the export does
//   bench_parallel --write-noise-sprite F.kqf  writes bench_kqf's noise sprite
//   KQ_BENCH_PNG_DIR=DIR bench_parallel --benchmark_filter=Encode   the writer on DIR's PNGs
#include "BenchSprites.h"
#include "base/Parallel.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "document/PngEncoder.h"
#include "document/PngIO.h"
#include "document/PngSeries.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = kqbench::kDiscFrames;

kq::TKQF &Sprite() {
  static const std::unique_ptr<kq::TKQF> doc = kqbench::DiscSprite();
  return *doc;
}

class TempFolder {
public:
  TempFolder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("kq-bench-parallel-" + std::to_string(rd()));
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

// state.range(0) threads; 0 means every core.
int Threads(const benchmark::State &state) {
  return state.range(0) == 0 ? kq::ThreadCount() : static_cast<int>(state.range(0));
}

void Frames(benchmark::State &state) {
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
  state.counters["threads"] = Threads(state);
}

void SaveKqf(benchmark::State &state) {
  kq::TThreadLimit limit(Threads(state));
  TempFolder dir;
  for (auto _ : state)
    Sprite().SaveToFile(dir / "bench.kqf");
  Frames(state);
}

// After an import or an edit every frame is dirty: saving rebuilds the composites.
void SaveKqfDirty(benchmark::State &state) {
  kq::TThreadLimit limit(Threads(state));
  TempFolder dir;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto &frame : Sprite().Frames)
      frame->Dirty = true;
    state.ResumeTiming();
    Sprite().SaveToFile(dir / "bench.kqf");
  }
  Frames(state);
}

void SaveCompanion(benchmark::State &state, const char *name) {
  kq::TThreadLimit limit(Threads(state));
  TempFolder dir;
  for (auto _ : state)
    kq::SaveCompanionFile(Sprite(), dir / name, true, false, false);
  Frames(state);
}

void ExportSeries(benchmark::State &state) {
  kq::TThreadLimit limit(Threads(state));
  TempFolder dir;
  for (auto _ : state)
    kq::ExportPngSeries(Sprite(), dir / "B0000.png");
  uint64_t bytes = 0;
  for (const auto &entry : fs::directory_iterator(dir / ""))
    bytes += entry.file_size();
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  Frames(state);
}

void ImportSeries(benchmark::State &state) {
  TempFolder dir;
  kq::ExportPngSeries(Sprite(), dir / "B0000.png");
  kq::TThreadLimit limit(Threads(state));
  for (auto _ : state)
    benchmark::DoNotOptimize(kq::ImportPngSeries(dir / "B0000.png"));
  Frames(state);
}

// The 600 images of the series, rendered once; or, with KQ_BENCH_PNG_DIR set, every
// PNG of that folder (real sprites rendered by kqtool, say).
const std::vector<kq::Image> &SeriesImages() {
  static const std::vector<kq::Image> images = [] {
    std::vector<kq::Image> all;
    if (const char *dir = std::getenv("KQ_BENCH_PNG_DIR")) {
      std::vector<fs::path> files;
      for (const auto &entry : fs::recursive_directory_iterator(dir))
        if (entry.path().extension() == ".png")
          files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const fs::path &file : files)
        all.push_back(kq::LoadPng(file));
      return all;
    }
    kq::TKQF &doc = Sprite();
    for (int f = 0; f < kFrames; ++f) {
      kq::Image image;
      doc.CompositeToPNG(doc.GetFrame(f), image);
      all.push_back(image);
      doc.SideMaskToPNG(doc.GetFrame(f), image);
      all.push_back(image);
      doc.ZBufferToPNG(doc.GetFrame(f), image);
      all.push_back(image);
    }
    return all;
  }();
  return images;
}

// One thread, all 600 images: the writers' size and speed for the settings table.
template <class Encode> void EncodeSeries(benchmark::State &state, Encode encode) {
  const auto &images = SeriesImages();
  uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const kq::Image &image : images)
      bytes += encode(image).size();
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["images/s"] = benchmark::Counter(static_cast<double>(state.iterations() * images.size()),
                                                  benchmark::Counter::kIsRate);
}

void EncodeLibdeflate(benchmark::State &state) {
  kq::TPngEncoderOptions options;
  options.Level = static_cast<int>(state.range(0));
  options.Filter = static_cast<kq::TPngRowFilter>(state.range(1));
  EncodeSeries(state, [&](const kq::Image &image) { return kq::EncodePng(image, options); });
}

} // namespace

BENCHMARK(SaveKqf)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveKqfDirty)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveCompanion, kqz, "bench.kqz")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SaveCompanion, kqx, "bench.kqx")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ExportSeries)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(ImportSeries)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// libdeflate level and filters (0 none, 1 smallest sum of magnitudes, 2 lowest entropy,
// per row; 3 the smaller of 0 and 2).
BENCHMARK(EncodeLibdeflate)
    ->ArgsProduct({{1, 4, 6, 8, 9}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-sprite") == 0) {
    Sprite().SaveToFile(argv[2]);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write-noise-sprite") == 0) {
    // bench_kqf's sprite: 4 layers of noise with holes, 200 frames of 256 x 256.
    kqbench::NoiseSprite(256, 200, 7)->SaveToFile(argv[2]);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write-series") == 0) {
    // The series the export writes, one file after the other: the input of the
    // whole-command comparison.
    const fs::path::string_type base = kq::SeriesBase(argv[2]);
    const auto &images = SeriesImages();
    for (size_t i = 0; i < images.size(); ++i)
      kq::SavePng(images[i], kq::SeriesFileName(base, static_cast<int>(i / 3),
                                                i % 3 == 0   ? ""
                                                : i % 3 == 1 ? "s"
                                                             : "z"));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
