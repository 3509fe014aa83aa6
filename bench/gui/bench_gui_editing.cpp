// The editing paths of the window on Qt's offscreen platform:
// - a pencil stroke through the real canvas widget: 10 000 mouse moves at zoom 8 over a
//   1024 x 1024 sprite in a 1920 x 1080 view, each about 1.5 sprite pixels from the
//   last, as the window receives them. Measured: the tool application plus the repaint
//   request. The repaints themselves run between every 8 moves (about one screen
//   refresh of a fast mouse) outside the measured time; the counters tell how much they
//   covered against the pixels drawn.
// - Copy and Paste of a 1024 x 1024 selection: the render of the layer, the PNG and Qt
//   image for the clipboard, and back.
#include "GuiBenchMain.h"
#include "GuiBenchWindow.h"
#include "mainwindow/CanvasWidget.h"

#include <QAction>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

void Send(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void Stroke10000MovesZoom8(benchmark::State &state) {
  kq::TFrmMain form;
  kqbench::ShowWithView(form, 1920, 1080);
  form.CloseDocument();
  auto doc = std::make_unique<kq::TKQF>(1024, 1024);
  doc->AddFrames(1);
  doc->EnsureLayerPlanes(doc->GetFrame(0).Layers[1]);
  form.Ed.Document = std::move(doc);
  form.ShowDocument();
  form.SetZoom(8);
  form.DrawLockTimerTimer();
  QApplication::processEvents();
  QWidget *canvas = form.EditingPanel;
  // A figure inside the view, the way a quick hand moves.
  std::vector<QPointF> path;
  for (int i = 0; i < 10000; ++i) {
    const double t = i * 0.0021;
    path.emplace_back(960 + 900 * std::sin(t * 3.1), 540 + 500 * std::sin(t * 2.3));
  }
  int64_t moves = 0;
  double painted = 0;
  for (auto _ : state) {
    form.EditingPanel->ResetPaintedRegion();
    Send(canvas, QEvent::MouseButtonPress, path.front(), Qt::LeftButton, Qt::LeftButton);
    for (size_t i = 0; i < path.size(); ++i) {
      Send(canvas, QEvent::MouseMove, path[i], Qt::NoButton, Qt::LeftButton);
      if (i % 8 == 7) {
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
      }
    }
    Send(canvas, QEvent::MouseButtonRelease, path.back(), Qt::LeftButton, Qt::NoButton);
    moves += static_cast<int64_t>(path.size());
    state.PauseTiming();
    QApplication::processEvents();
    painted = 0;
    for (const QRect &r : form.EditingPanel->PaintedRegion())
      painted += static_cast<double>(r.width()) * r.height();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(moves);
  state.counters["us_per_move"] = benchmark::Counter(
      static_cast<double>(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // What one stroke repainted, in zoom x zoom squares, against the pixels it drew.
  state.counters["repainted_squares"] = painted / 64.0;
  const std::vector<uint8_t> &alpha = form.Ed.Frame->Layers[1].Alpha;
  state.counters["drawn_pixels"] = static_cast<double>(std::count(alpha.begin(), alpha.end(), uint8_t{255}));
}
BENCHMARK(Stroke10000MovesZoom8)->Unit(benchmark::kMillisecond)->Iterations(5);

void Show1024(kq::TFrmMain &form) {
  form.CloseDocument();
  auto doc = std::make_unique<kq::TKQF>(1024, 1024);
  doc->AddFrames(2);
  std::mt19937 rng(9);
  for (auto &frame : doc->Frames) {
    kq::TKQFLayer &layer = frame->Layers[1];
    doc->EnsureLayerPlanes(layer);
    // Sprite-like content: flat runs of colour, some transparent.
    for (size_t i = 0; i < layer.Pixels.size(); i += 16) {
      const auto c = static_cast<uint16_t>(rng());
      const auto a = static_cast<uint8_t>((rng() & 3) == 0 ? 0 : 255);
      for (size_t k = i; k < i + 16; ++k) {
        layer.Pixels[k] = c;
        layer.Alpha[k] = a;
      }
    }
    frame->Dirty = true;
  }
  form.Ed.Document = std::move(doc);
  form.ShowDocument();
  form.DrawLockTimerTimer();
  form.SelectAll1Click();
}

void Copy1024(benchmark::State &state) {
  kq::TFrmMain form;
  Show1024(form);
  for (auto _ : state)
    form.Copy1Click();
}
BENCHMARK(Copy1024)->Unit(benchmark::kMillisecond);

void Paste1024(benchmark::State &state) {
  kq::TFrmMain form;
  Show1024(form);
  form.Copy1Click();
  form.NextFrameButtonClick();
  for (auto _ : state) {
    form.Paste1Click();
    state.PauseTiming();
    form.Undo1Click();
    state.ResumeTiming();
  }
  state.SetLabel("decode the PNG, write the layer, re-render, commit the step");
}
BENCHMARK(Paste1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return kqbench::RunGuiBenchmarks(argc, argv);
}
