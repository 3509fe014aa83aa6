// Decoding every SHP file of the real game data, and rendering every frame of them.
// The data folder comes from KQ_CORPUS_DIR or lies beside the repository; without it
// the benchmarks report that they were skipped.
#include "base/FileIO.h"
#include "shp/core/SHP.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Returns an empty path when there is no corpus. A non-empty KQ_CORPUS_DIR always wins: if it
// names no folder, the result is empty and the folder beside the repository is not tried.
fs::path CorpusDir() {
  std::error_code ec;
  if (const char *env = std::getenv("KQ_CORPUS_DIR"); env != nullptr && *env != '\0')
    return fs::is_directory(env, ec) ? fs::path(env) : fs::path();
  // Three steps up from this source file's path, then shared/corpus: the corpus folder sits beside
  // the folder that holds bench.
  const fs::path beside = fs::path(__FILE__).parent_path().parent_path().parent_path() / "shared" / "corpus";
  return fs::is_directory(beside, ec) ? beside : fs::path();
}

struct CorpusFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Loaded once, on the first call, and kept for the process, so the timed loops decode from memory
// and never read the disk. Each entry keeps only the file name, without its folder.
const std::vector<CorpusFile> &Files() {
  static const std::vector<CorpusFile> files = [] {
    std::vector<CorpusFile> out;
    const fs::path dir = CorpusDir();
    if (dir.empty())
      return out;
    for (const auto &entry : fs::recursive_directory_iterator(dir / "shp"))
      if (entry.is_regular_file())
        out.push_back({entry.path().filename().string(), kq::ReadFileBytes(entry.path())});
    return out;
  }();
  return files;
}

// The byte and frame counts add up over every iteration and every file. The library turns the byte
// total into a throughput, and the kIsRate counter divides the frame total by the run's time.
void BM_DecodeCorpus(benchmark::State &state) {
  const auto &files = Files();
  if (files.empty()) {
    state.SkipWithError("no corpus folder (set KQ_CORPUS_DIR)");
    return;
  }
  int64_t bytes = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    for (const auto &file : files) {
      // A fresh decoder for each file, so nothing carries over from the previous file.
      kq::TSHP shp;
      shp.LoadFromMemory(file.bytes, file.name);
      benchmark::DoNotOptimize(shp.Frames.data());
      bytes += static_cast<int64_t>(file.bytes.size());
      frames += shp.FrameCount();
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeCorpus)->Unit(benchmark::kMillisecond);

void BM_RenderCorpus(benchmark::State &state) {
  const auto &files = Files();
  if (files.empty()) {
    state.SkipWithError("no corpus folder (set KQ_CORPUS_DIR)");
    return;
  }
  // Every file is decoded before the loop, so the timed part holds only the rendering.
  std::vector<std::unique_ptr<kq::TSHP>> loaded;
  for (const auto &file : files) {
    auto shp = std::make_unique<kq::TSHP>();
    shp->LoadFromMemory(file.bytes, file.name);
    // The isometric fourth frame would need a palette file; render it from the main one.
    if (shp->PaletteKind >= kq::TSHPPaletteKind::BuildingIsoSnow &&
        shp->PaletteKind <= kq::TSHPPaletteKind::BuildingIsoUrban)
      shp->IsoPalette = std::make_unique<kq::TTriplePalette>(shp->Palette);
    loaded.push_back(std::move(shp));
  }
  int64_t pixels = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    for (auto &shp : loaded) {
      // Each pass marks every frame dirty first, so every pass starts from the same state as the
      // first before it asks for the frames.
      shp->MarkAllFramesDirty();
      for (int f = 0; f < shp->FrameCount(); ++f)
        benchmark::DoNotOptimize(shp->GetFrameRGB(f).data());
      // The pixel count is width × height × frame count of each file; for example, a 50 x 40 file
      // of 10 frames adds 20000 per pass.
      pixels += static_cast<int64_t>(shp->Width) * shp->Height * shp->FrameCount();
      frames += shp->FrameCount();
    }
  }
  state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderCorpus)->Unit(benchmark::kMillisecond);

} // namespace
