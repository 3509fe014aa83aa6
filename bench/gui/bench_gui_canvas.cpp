// The editor window's two timed paths on Qt's offscreen platform:
// - a frame switch of a 256 x 256 sprite with 255 layers at zoom 4: the switch
//   itself (rendering every layer, rows, views, preview) plus the canvas repaint;
// - a full repaint of a 1024 x 1024 sprite at zoom 8 and at zoom 32 (scrolled to the
//   middle, with and without a selection outline over it) in a 1920 x 1080 view, where
//   only the visible part is painted.
#include "GuiBenchMain.h"
#include "GuiBenchWindow.h"
#include "mainwindow/CanvasWidget.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <random>

namespace {

std::unique_ptr<kq::TKQF> LayeredSprite(bool full) {
  auto doc = std::make_unique<kq::TKQF>(256, 256);
  doc->AddFrames(2);
  std::mt19937 rng(5);
  for (auto &frame : doc->Frames) {
    doc->AddLayers(*frame, 254);
    for (int l = 1; l <= 255; ++l) {
      kq::TKQFLayer &layer = frame->Layers[static_cast<size_t>(l)];
      doc->EnsureLayerPlanes(layer);
      const int bx = static_cast<int>(rng() % 208);
      const int by = static_cast<int>(rng() % 208);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          const size_t i = static_cast<size_t>(y) * 256 + static_cast<size_t>(x);
          layer.Pixels[i] = static_cast<uint16_t>(rng());
          const bool inside = x >= bx && x < bx + 48 && y >= by && y < by + 48;
          layer.Alpha[i] = full ? static_cast<uint8_t>((rng() & 1) ? 255 : 0) : (inside ? 255 : 0);
        }
    }
    frame->Dirty = true;
  }
  return doc;
}

void FrameSwitch255Layers(benchmark::State &state) {
  kq::TFrmMain form;
  kqbench::ShowWithView(form, 1100, 1100);
  form.CloseDocument();
  form.Ed.Document = LayeredSprite(state.range(0) != 0);
  form.ShowDocument();
  QApplication::processEvents();
  for (auto _ : state) {
    form.NextFrameButtonClick();
    form.EditingPanel->repaint();
  }
  state.SetLabel(state.range(0) != 0 ? "full layers" : "object layers");
}
BENCHMARK(FrameSwitch255Layers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void FullRepaint1024(benchmark::State &state) {
  const int zoom = static_cast<int>(state.range(0));
  const bool selection = state.range(1) != 0;
  kq::TFrmMain form;
  kqbench::ShowWithView(form, 1920, 1080);
  form.CloseDocument();
  auto doc = std::make_unique<kq::TKQF>(1024, 1024);
  doc->AddFrames(1);
  kq::TKQFLayer &layer = doc->GetFrame(0).Layers[1];
  doc->EnsureLayerPlanes(layer);
  std::mt19937 rng(3);
  for (size_t i = 0; i < layer.Pixels.size(); ++i) {
    layer.Pixels[i] = static_cast<uint16_t>(rng());
    layer.Alpha[i] = static_cast<uint8_t>(rng());
  }
  form.Ed.Document = std::move(doc);
  form.ShowDocument();
  form.SetZoom(zoom);
  if (selection)
    form.SetSelection(100, 100, 900, 900);
  QApplication::processEvents();
  form.ScrollBox->horizontalScrollBar()->setValue(form.ScrollBox->horizontalScrollBar()->maximum() / 2);
  form.ScrollBox->verticalScrollBar()->setValue(form.ScrollBox->verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  form.EditingPanel->ResetPaintedRegion();
  for (auto _ : state)
    form.EditingPanel->repaint();
  const QRect painted = form.EditingPanel->PaintedRegion().boundingRect();
  state.SetLabel(std::to_string(painted.width()) + "x" + std::to_string(painted.height()) + " painted of " +
                 std::to_string(form.EditingPanel->width()) + "x" +
                 std::to_string(form.EditingPanel->height()) + " at zoom " + std::to_string(zoom) +
                 (selection ? ", selection shown" : ""));
}
BENCHMARK(FullRepaint1024)->Args({8, 0})->Args({32, 0})->Args({32, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return kqbench::RunGuiBenchmarks(argc, argv);
}
