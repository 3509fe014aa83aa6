// The batch work of kqtool on a 200-frame 256 x 256 sprite: convert .kqf to .kqz, and
// export and import of the PNG series (600 files of 256 x 256). Each figure includes
// loading the input and writing every output file, as the command does.
//
// To set the PNG figures beside ImageMagick writing the same number of files of that
// size, turn the exported series into one raw MIFF file and time its writing as PNGs:
//   convert 'series/b*.png' all.miff && time convert all.miff +adjoin out%04d.png
#include "document/KQF.h"
#include "document/KQLoader.h"
#include "document/PngSeries.h"
#include "document/SaveByExtension.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 200;
constexpr uint16_t kSide = 256;

fs::path WorkDir() {
  const fs::path dir = fs::temp_directory_path() / "kq-bench-cli";
  fs::create_directories(dir);
  return dir;
}

// A figure like a rendered sprite: a disc (about 58% of the frame) that moves from
// frame to frame, shaded smoothly with a little dither, a side-colour band, a z-buffer
// falling toward the bottom, one extra point per frame; transparent around it.
const fs::path &SpriteFile() {
  static const fs::path path = [] {
    const fs::path p = WorkDir() / "sprite.kqf";
    kq::TKQF doc(kSide, kSide);
    doc.AddFrames(kFrames);
    std::mt19937 rng(99);
    const size_t n = doc.PlaneSize();
    for (int f = 0; f < kFrames; ++f) {
      kq::TKQFFrame &frame = doc.GetFrame(f);
      kq::TKQFLayer &layer = frame.Layers[1];
      doc.EnsureLayerPlanes(layer);
      frame.SideCols.assign(n, 0);
      frame.ZBuffer.assign(n, 0);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const size_t i = static_cast<size_t>(y) * kSide + static_cast<size_t>(x);
          const int dx = x - 128 + (f % 9) - 4, dy = y - 128;
          const int d2 = dx * dx + dy * dy;
          if (d2 > 110 * 110)
            continue;
          const double light = 1.0 - std::sqrt(static_cast<double>(d2)) / 140.0;
          const int dither = static_cast<int>(rng() % 5);
          const auto r = static_cast<uint8_t>(std::min(255.0, 60 + 180 * light + dither * 2));
          const auto g = static_cast<uint8_t>(std::min(255.0, 40 + 120 * light + (x + f) % 16));
          const auto b = static_cast<uint8_t>(std::min(255.0, 30 + 90 * light + (y * 3) % 20));
          layer.Pixels[i] = kq::RGBToColor16(r, g, b);
          layer.Alpha[i] = d2 > 108 * 108 ? 128 : 255;
          frame.ZBuffer[i] = static_cast<uint8_t>(128 - dy / 2);
          if (dy > 20 && dy < 30)
            frame.SideCols[i] = 1;
        }
      frame.SetExtraPoints({{static_cast<int16_t>(f), -10, 3}});
      frame.Dirty = true;
    }
    doc.SaveToFile(p);
    return p;
  }();
  return path;
}

void ConvertKqfToKqz(benchmark::State &state) {
  const fs::path &in = SpriteFile();
  const fs::path out = WorkDir() / "out.kqz";
  for (auto _ : state) {
    auto doc = kq::LoadSpriteFile(in, false);
    kq::SaveDocumentByExtension(*doc, out);
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

void ExportPngSeries(benchmark::State &state) {
  const fs::path &in = SpriteFile();
  const fs::path first = WorkDir() / "series" / "b0000.png";
  for (auto _ : state) {
    auto doc = kq::LoadSpriteFile(in, false);
    kq::ExportPngSeries(*doc, first);
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * 3, benchmark::Counter::kIsRate);
}

void ImportPngSeries(benchmark::State &state) {
  const fs::path first = WorkDir() / "series" / "b0000.png";
  if (!fs::exists(first)) {
    auto doc = kq::LoadSpriteFile(SpriteFile(), false);
    kq::ExportPngSeries(*doc, first);
  }
  const fs::path out = WorkDir() / "imported.kqf";
  for (auto _ : state) {
    auto doc = kq::ImportPngSeries(first);
    kq::SaveDocumentByExtension(*doc, out);
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * 3, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(ConvertKqfToKqz)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ExportPngSeries)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ImportPngSeries)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
