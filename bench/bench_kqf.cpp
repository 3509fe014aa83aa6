// .kqf load and save of a 256 x 256 sprite of 200 frames with 4 layers each, and the
// composite rebuild. Compare with a plain copy of the same file (printed as CopyFile).
// Then what kqtool convert does with a .kqf (load, then the durable save), on the disc
// sprite of the batch benchmarks, beside a durable copy of the same file (the copy, then
// fsync: cp and sync FILE), and what kqtool info reads of it (the outline).
#include "BenchSprites.h"
#include "base/FileSync.h"
#include "document/KQF.h"
#include "document/KQFLayout.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const fs::path &BenchFile() {
  return kqbench::Sprite200x4File();
}

void LoadKqf(benchmark::State &state) {
  const fs::path &file = BenchFile();
  for (auto _ : state) {
    auto doc = kq::TKQF::CreateFromFile(file, false);
    benchmark::DoNotOptimize(doc->Frames.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file)));
}

void SaveKqf(benchmark::State &state) {
  const fs::path &file = BenchFile();
  auto doc = kq::TKQF::CreateFromFile(file, false);
  const fs::path out = fs::temp_directory_path() / "kq-bench-out.kqf";
  for (auto _ : state)
    doc->SaveToFile(out);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file)));
  fs::remove(out);
}

void CopyFile(benchmark::State &state) {
  const fs::path &file = BenchFile();
  const fs::path out = fs::temp_directory_path() / "kq-bench-copy.kqf";
  for (auto _ : state)
    fs::copy_file(file, out, fs::copy_options::overwrite_existing);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file)));
  fs::remove(out);
}

void RebuildComposites(benchmark::State &state) {
  auto doc = kq::TKQF::CreateFromFile(BenchFile(), false);
  for (auto _ : state) {
    for (auto &frame : doc->Frames) {
      frame->Dirty = true;
      doc->RebuildComposite(*frame);
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 200), benchmark::Counter::kIsRate);
}

void LoadAndSaveDisc(benchmark::State &state) {
  const fs::path &file = kqbench::DiscSpriteFile();
  const fs::path out = fs::temp_directory_path() / "kq-bench-disc-out.kqf";
  for (auto _ : state)
    kq::TKQF::CreateFromFile(file, false)->SaveToFile(out);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file)));
  fs::remove(out);
}

void DurableCopyDisc(benchmark::State &state) {
  const fs::path &file = kqbench::DiscSpriteFile();
  const fs::path out = fs::temp_directory_path() / "kq-bench-disc-copy.kqf";
  for (auto _ : state) {
    fs::copy_file(file, out, fs::copy_options::overwrite_existing);
    std::FILE *f = std::fopen(out.string().c_str(), "r+b");
    if (f == nullptr || kq::SyncFile(f, out)) {
      state.SkipWithError("cannot flush the copy");
      break;
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file)));
  fs::remove(out);
}

void OutlineDisc(benchmark::State &state) {
  const fs::path &file = kqbench::DiscSpriteFile();
  for (auto _ : state)
    benchmark::DoNotOptimize(kq::ReadKQFOutline(file).Frames.data());
}

} // namespace

BENCHMARK(LoadKqf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveKqf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RebuildComposites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadAndSaveDisc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DurableCopyDisc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OutlineDisc)->Unit(benchmark::kMillisecond)->UseRealTime();
