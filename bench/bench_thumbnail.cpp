// Thumbnails as a file manager asks for them: the first frame of the 200 MB sprite
// (256 x 256, 200 frames of 4 layers) scaled to 128 x 128 and written as PNG, in
// process and as a kqtool run. "Cold" drops the file from the page cache first, as
// for a file nobody has read yet.
#include "BenchSprites.h"
#include "document/FirstFrameImage.h"
#include "document/PngIO.h"
#include "raster/ImageScale.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

const fs::path &OutFile() {
  static const fs::path path = fs::temp_directory_path() / "kq-bench-thumb.png";
  return path;
}

void DropFromPageCache([[maybe_unused]] const fs::path &file) {
#ifdef __linux__
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd >= 0) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
#endif
}

void ThumbnailInProcess(benchmark::State &state) {
  const fs::path &file = kqbench::Sprite200x4File();
  const bool cold = state.range(0) != 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      DropFromPageCache(file);
      state.ResumeTiming();
    }
    kq::SavePng(kq::ScaleToFit(kq::FirstFrameImage(file), 128), OutFile());
  }
  state.SetLabel(cold ? "cold" : "cached");
}

void ScaleOnly(benchmark::State &state) {
  const kq::Image frame = kq::FirstFrameImage(kqbench::Sprite200x4File());
  for (auto _ : state)
    benchmark::DoNotOptimize(kq::ScaleToFit(frame, static_cast<int>(state.range(0))));
}

#ifdef KQTOOL_PATH
void ThumbnailByKqtool(benchmark::State &state) {
  const fs::path &file = kqbench::Sprite200x4File();
  const bool cold = state.range(0) != 0;
  const std::string command = std::string("\"") + KQTOOL_PATH + "\" thumbnail \"" + file.string() + "\" \"" +
                              OutFile().string() + "\"";
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      DropFromPageCache(file);
      state.ResumeTiming();
    }
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("kqtool thumbnail failed");
  }
  state.SetLabel(cold ? "cold" : "cached");
}
BENCHMARK(ThumbnailByKqtool)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK(ThumbnailInProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScaleOnly)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);
