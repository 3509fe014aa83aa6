// The SHP import dialog on Qt's offscreen platform, with the real 234-frame
// reapercab.shp of the game data and a generated 234-frame companion file of 96 x 72:
// - preparing the import and showing the dialog up to its first full paint;
// - the core's preparation alone (reading, building the sprite, measuring);
// - adding a mapping of all 234 frames, with the repaint of the sprite strip;
// - scrolling the SHP strip from end to end with no cell drawn yet.
#include "document/ChannelFile.h"
#include "shp/gui/FormSHPImport.h"
#include "shp/gui/FrameStrip.h"

#include "GuiBenchMain.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 234;

struct Files {
  fs::path Shp;
  fs::path Palettes;
  fs::path Target;
  bool Ok = false;
};

// A companion file of kFrames frames, each an ellipse of random palette indices with
// a depth that falls towards its rim.
const Files &BenchFiles() {
  static const Files files = [] {
    Files f;
    const fs::path corpus = KQ_CORPUS_DIR;
    f.Shp = corpus / "shp" / "Romanovs-Vengeance" / "mods" / "rv" / "bits" / "vehicles" / "reapercab.shp";
    f.Palettes = corpus / "palette";
    std::error_code ec;
    if (!fs::is_regular_file(f.Shp, ec))
      return f;
    const fs::path dir = fs::temp_directory_path() / "kq-bench-shp-import";
    fs::create_directories(dir);
    f.Target = dir / "cab.kqz";
    kq::TKQ_File channel('Z');
    channel.Width = 96;
    channel.Height = 72;
    channel.AddFrames(kFrames);
    std::mt19937 rng(11);
    std::vector<uint8_t> index(96 * 72), depth(96 * 72);
    for (int n = 0; n < kFrames; ++n) {
      for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x) {
          const double dx = (x - 47.5) / 40.0;
          const double dy = (y - 35.5) / 30.0;
          const double r = dx * dx + dy * dy;
          const size_t i = static_cast<size_t>(y) * 96 + static_cast<size_t>(x);
          index[i] = r <= 1 ? static_cast<uint8_t>(1 + rng() % 255) : 0;
          depth[i] = r <= 1 ? static_cast<uint8_t>(200 - 150 * r) : 0;
        }
      channel.StoreFrame(n, index, depth);
    }
    channel.SaveToFile(f.Target);
    f.Ok = true;
    return f;
  }();
  return files;
}

bool Ready(benchmark::State &state) {
  if (BenchFiles().Ok)
    return true;
  state.SkipWithError("the game data (reapercab.shp) is not there");
  return false;
}

void PrepareAndShow(kq::TFrmSHPImport &form) {
  form.PrepareImport(BenchFiles().Shp, BenchFiles().Target);
  form.show();
  form.repaint(); // paints the strips' cells on screen now
  QApplication::processEvents();
}

void PrepareAndShow234Frames(benchmark::State &state) {
  if (!Ready(state))
    return;
  kq::TFrmSHPImport form;
  form.Import.PaletteFolder = BenchFiles().Palettes;
  for (auto _ : state) {
    PrepareAndShow(form);
    state.PauseTiming();
    benchmark::DoNotOptimize(form.Image1->PicturesMade() + form.Image2->PicturesMade());
    form.hide();
    form.Release();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(PrepareAndShow234Frames)->Unit(benchmark::kMillisecond)->Iterations(10);

void CorePreparation234Frames(benchmark::State &state) {
  if (!Ready(state))
    return;
  kq::TSHPImport import;
  import.PaletteFolder = BenchFiles().Palettes;
  for (auto _ : state) {
    import.PrepareImport(BenchFiles().Shp, BenchFiles().Target);
    benchmark::DoNotOptimize(import.SpriteZRange);
  }
}
BENCHMARK(CorePreparation234Frames)->Unit(benchmark::kMillisecond)->Iterations(10);

void AddMappingOfAll234Frames(benchmark::State &state) {
  if (!Ready(state))
    return;
  kq::TFrmSHPImport form;
  form.Import.PaletteFolder = BenchFiles().Palettes;
  PrepareAndShow(form);
  form.Import.SourceCount = kFrames;
  form.Import.DestCount = kFrames;
  for (auto _ : state) {
    form.PngSpeedButton1Click();
    form.Image2->repaint();
  }
  form.hide();
}
BENCHMARK(AddMappingOfAll234Frames)->Unit(benchmark::kMillisecond)->Iterations(10);

void ScrollShpStripEndToEnd(benchmark::State &state) {
  if (!Ready(state))
    return;
  kq::TFrmSHPImport form;
  form.Import.PaletteFolder = BenchFiles().Palettes;
  PrepareAndShow(form);
  QScrollBar *bar = form.ScrollBox1->horizontalScrollBar();
  for (auto _ : state) {
    state.PauseTiming();
    form.DrawShpStrip(); // no cell drawn yet
    bar->setValue(0);
    state.ResumeTiming();
    for (int at = 0; at <= bar->maximum(); at += bar->pageStep()) {
      bar->setValue(at);
      form.Image1->repaint();
    }
  }
  state.counters["cells"] = form.Image1->PicturesMade();
  form.hide();
}
BENCHMARK(ScrollShpStripEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
  return kqbench::RunGuiBenchmarks(argc, argv);
}
