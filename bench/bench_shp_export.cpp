// The SHP export: Format80 of one 256 x 256 frame, the colour table of a palette, and
// a whole 200-frame 256 x 256 sprite in both layouts. Before the timings, the size of
// every real game file of the corpus (KQ_CORPUS_DIR in the environment, else the
// build's corpus folder) against its export in both layouts, each imported onto a blank sprite of
// its canvas and frame count and exported with the palette the import used.
#include "base/FileIO.h"
#include "document/ChannelFile.h"
#include "document/KQF.h"
#include "shp/core/Format80Encoder.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpColourMap.h"
#include "shp/core/ShpExport.h"
#include "shp/core/ShpImport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Returns an empty path when there is no corpus. A non-empty KQ_CORPUS_DIR wins even when it is
// not a folder. Otherwise the folder compiled in as KQ_CORPUS_DIR is used, and with no such macro
// there is no corpus.
fs::path CorpusDir() {
  std::error_code ec;
  if (const char *env = std::getenv("KQ_CORPUS_DIR"); env != nullptr && *env != '\0')
    return fs::is_directory(env, ec) ? fs::path(env) : fs::path();
#ifdef KQ_CORPUS_DIR
  const fs::path configured = KQ_CORPUS_DIR;
  return fs::is_directory(configured, ec) ? configured : fs::path();
#else
  return {};
#endif
}

// A unit-like figure: a shaded ellipse of a few dozen colours with a dithered edge and
// a side-coloured stripe on a transparent frame, turned a little further each frame.
void DrawFigure(std::vector<uint8_t> &indices, int size, int frame) {
  // frame × 0.0314 radians, so the 200 frames of Sprite200 make about one full turn (200 × 0.0314
  // ≈ 6.28).
  const double angle = frame * 0.0314;
  const double cx = size / 2.0;
  const double cy = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      // u and v put the pixel in the turned ellipse's own axes: for size 256 the half-axes are
      // 107.52 and 56.32 pixels, so r < 1 is inside.
      const double u = (dx * std::cos(angle) + dy * std::sin(angle)) / (size * 0.42);
      const double v = (-dx * std::sin(angle) + dy * std::cos(angle)) / (size * 0.22);
      const double r = u * u + v * v;
      uint8_t value = 0;
      // In the outer ring (0.9 < r < 1) pixels whose x + y is even stay 0, which gives the
      // checkered edge. 0 is the transparent index.
      if (r < 1.0 && !(r > 0.9 && (x + y) % 2 == 0)) {
        // The body uses indices 40 to 87. The band |v| < 0.15 uses 16 to 31, the range Sprite200
        // marks as side colours. At the centre (x = y = 128), u = v = 0, so the value is 16 + 7 %
        // 16 = 23.
        value = static_cast<uint8_t>(40 + static_cast<int>((u + 1.0) * 24.0) % 48);
        if (std::abs(v) < 0.15)
          value = static_cast<uint8_t>(16 + static_cast<int>((u + 1.0) * 7.0) % 16);
      }
      // indices must hold at least size × size entries, stored row by row.
      indices[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = value;
    }
  }
}

// A 6-bit palette of 256 different 16-bit colours.
fs::path PaletteFile() {
  // Written once per process to the temporary folder as 768 bytes: 256 red, green, blue triples,
  // each value below 64.
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / "kq-bench-shp-export.pal";
    std::string bytes(768, '\0');
    for (size_t i = 0; i < 256; ++i) {
      // Red carries i & 31 and green carries i >> 5, so any two indices differ in red or green.
      // For example, i = 37 gives red 10, green 8 and blue 259 % 64 = 3.
      bytes[3 * i] = static_cast<char>((i & 31) * 2);
      bytes[3 * i + 1] = static_cast<char>((i >> 5) * 8);
      bytes[3 * i + 2] = static_cast<char>((i * 7) % 64);
    }
    kq::WriteFileAtomic(p, bytes);
    return p;
  }();
  return path;
}

// 200 frames of 256 x 256: the figure in the palette's colours, side colours marked.
const kq::TKQF &Sprite200() {
  // Built once. Only layer 1 is drawn, and EnsureLayerPlanes runs before its Pixels and Alpha are
  // indexed. Index 0 gets alpha 0. Indices 16 to 31, the figure's stripe, get side colour 255.
  static const std::unique_ptr<kq::TKQF> sprite = [] {
    const kq::TTriplePalette palette = kq::ReadExportPalette(PaletteFile());
    auto doc = std::make_unique<kq::TKQF>(256, 256);
    doc->FileName = "bench.kqf";
    doc->AddFrames(200);
    std::vector<uint8_t> indices(256 * 256);
    for (int f = 0; f < 200; ++f) {
      DrawFigure(indices, 256, f);
      kq::TKQFFrame &frame = doc->GetFrame(f);
      kq::TKQFLayer &layer = frame.Layers[1];
      doc->EnsureLayerPlanes(layer);
      frame.SideCols.assign(indices.size(), 0);
      for (size_t i = 0; i < indices.size(); ++i) {
        const kq::TRGBTriple c = palette[indices[i]];
        layer.Pixels[i] = kq::RGBToColor16(c.Red, c.Green, c.Blue);
        layer.Alpha[i] = indices[i] != 0 ? 255 : 0;
        frame.SideCols[i] = indices[i] >= 16 && indices[i] <= 31 ? 255 : 0;
      }
    }
    return doc;
  }();
  return *sprite;
}

// The index plane of frame 17 of the figure: large runs of one value with a dithered edge.
void BM_Format80Frame256(benchmark::State &state) {
  std::vector<uint8_t> plane(256 * 256);
  DrawFigure(plane, 256, 17);
  kq::TFormat80Encoder encoder;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    // Cleared each pass, so the size read after the loop is that of one encoding.
    out.clear();
    encoder.Encode(plane, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["code_bytes"] = static_cast<double>(out.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plane.size()));
}
BENCHMARK(BM_Format80Frame256)->Unit(benchmark::kMillisecond);

// Noise over 24 values with a fixed seed: few repeats for the encoder to use, and the same plane
// on every run.
void BM_Format80Noise256(benchmark::State &state) {
  std::vector<uint8_t> plane(256 * 256);
  std::mt19937 rng(5);
  for (auto &v : plane)
    v = static_cast<uint8_t>(rng() % 24);
  kq::TFormat80Encoder encoder;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    encoder.Encode(plane, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["code_bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_Format80Noise256)->Unit(benchmark::kMillisecond);

void BM_ColourTable(benchmark::State &state) {
  const kq::TTriplePalette palette = kq::ReadExportPalette(PaletteFile());
  // The map is built inside the loop, so its construction is what is timed. The Plain lookup is
  // only consumed to keep the map alive.
  for (auto _ : state) {
    kq::TShpColourMap map(palette);
    benchmark::DoNotOptimize(map.Plain(0x1234));
  }
}
BENCHMARK(BM_ColourTable)->Unit(benchmark::kMillisecond);

void BM_ExportSprite200x256(benchmark::State &state) {
  const kq::TKQF &sprite = Sprite200();
  kq::TShpExportOptions options;
  options.PaletteFile = PaletteFile();
  // Argument 1 gives the TiberianDawn layout; any other argument (here 2) gives TiberianSun.
  options.Layout = state.range(0) == 1 ? kq::TShpLayout::TiberianDawn : kq::TShpLayout::TiberianSun;
  size_t bytes = 0;
  for (auto _ : state) {
    const kq::TShpExport e = kq::PrepareShpExport(sprite, nullptr, "bench.shp", options);
    // Every pass exports the same sprite, so the size from the last pass is the file size
    // reported.
    bytes = e.Bytes.size();
    benchmark::DoNotOptimize(e.Bytes.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetLabel(kq::ShpLayoutName(*options.Layout));
}
BENCHMARK(BM_ExportSprite200x256)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// ---- the size table

uint64_t ExportSize(const kq::TKQF &sprite, const fs::path &palette, kq::TShpLayout layout) {
  // Exports the sprite in the given layout and returns only the byte count of the result.
  kq::TShpExportOptions options;
  options.Layout = layout;
  options.PaletteFile = palette;
  return kq::PrepareShpExport(sprite, nullptr, "table.shp", options).Bytes.size();
}

// For each corpus SHP, in sorted path order: build a blank sprite with its canvas and frame count,
// save it as a .kqz, import the SHP onto it, then export in both layouts. Each line prints the
// original size, both export sizes and their ratios; for example, 10000 bytes exported to 8000
// prints 0.80. Everything here runs outside the timings.
void PrintSizeTable() {
  const fs::path corpus = CorpusDir();
  if (corpus.empty()) {
    std::printf("no corpus folder (set KQ_CORPUS_DIR): no size table\n\n");
    return;
  }
  std::vector<fs::path> files;
  for (const auto &entry : fs::recursive_directory_iterator(corpus / "shp"))
    if (entry.is_regular_file())
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  const fs::path scratch = fs::temp_directory_path() / "kq-bench-shp-export";
  fs::create_directories(scratch);
  std::printf("%-58s %6s %8s %8s %6s %8s %6s\n", "file (layout)", "frames", "original", "ts", "ts/or", "td",
              "td/or");
  // Indexed by the original's layout (0 td, 1 ts), then by original, ts export and td export size.
  uint64_t total[2][3] = {};
  for (const fs::path &shp : files) {
    kq::TSHP original;
    original.LoadFromFile(shp);
    kq::TKQ_File blank('Z');
    blank.Width = original.Width;
    blank.Height = original.Height;
    blank.AddFrames(original.FrameCount());
    // One zero plane of width × height serves as both planes of every blank frame.
    const std::vector<uint8_t> zeros(static_cast<size_t>(original.Width) *
                                     static_cast<size_t>(original.Height));
    for (int f = 0; f < original.FrameCount(); ++f)
      blank.StoreFrame(f, zeros, zeros);
    blank.SaveToFile(scratch / "blank.kqz");
    kq::TSHPImport import;
    import.PaletteFolder = corpus / "palette";
    import.PrepareImport(shp, scratch / "blank.kqz");
    fs::path palette = import.ImportSHP->PaletteFileName;
    // When the import found no palette, TS/anim.pal from the corpus is loaded, and the same file
    // is passed on to both exports.
    if (palette.empty()) {
      palette = corpus / "palette" / "TS" / "anim.pal";
      import.ImportSHP->LoadPalette(palette);
    }
    const int n = original.FrameCount();
    import.ImportFrames({0, n, 0, n});
    const uint64_t size = fs::file_size(shp);
    const uint64_t ts = ExportSize(*import.ImportSprite, palette, kq::TShpLayout::TiberianSun);
    const uint64_t td = ExportSize(*import.ImportSprite, palette, kq::TShpLayout::TiberianDawn);
    // SHPType 1 counts as a td original; any other type counts as ts.
    const size_t layout = original.SHPType == 1 ? 0 : 1;
    total[layout][0] += size;
    total[layout][1] += ts;
    total[layout][2] += td;
    const std::string name = fs::relative(shp, corpus / "shp").string() + (layout == 0 ? " (td)" : " (ts)");
    std::printf("%-58s %6d %8llu %8llu %6.2f %8llu %6.2f\n", name.c_str(), n,
                static_cast<unsigned long long>(size), static_cast<unsigned long long>(ts),
                static_cast<double>(ts) / static_cast<double>(size), static_cast<unsigned long long>(td),
                static_cast<double>(td) / static_cast<double>(size));
  }
  // One totals line per original layout, with the ratios taken over the summed sizes rather than
  // as an average of the per-file ratios.
  for (size_t layout = 0; layout < 2; ++layout)
    std::printf("%-58s %6s %8llu %8llu %6.2f %8llu %6.2f\n",
                layout == 0 ? "total of the td originals" : "total of the ts originals", "",
                static_cast<unsigned long long>(total[layout][0]),
                static_cast<unsigned long long>(total[layout][1]),
                static_cast<double>(total[layout][1]) / static_cast<double>(total[layout][0]),
                static_cast<unsigned long long>(total[layout][2]),
                static_cast<double>(total[layout][2]) / static_cast<double>(total[layout][0]));
  std::printf("\n");
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

} // namespace

int main(int argc, char **argv) {
  // Printed before the library reads its flags, so the table appears on every run, whatever
  // benchmark filter is given.
  PrintSizeTable();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
