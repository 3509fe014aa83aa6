// The animation views in the editor window on Qt's offscreen platform:
// - a playback tick of a 1024 x 1024 sprite of 30 frames with 4 layers: the next frame
//   from the pictures held, shown and painted in the preview; and a tick of the first
//   pass, where every composite is stale;
// - a full repaint of a 1024 x 1024 sprite at zoom 8 in a 1920 x 1080 view with the
//   onion skin on (compare bench_gui_canvas's FullRepaint1024Zoom8);
// - a frame switch of that sprite with the onion skin on and off.
#include "GuiBenchMain.h"
#include "GuiBenchWindow.h"
#include "mainwindow/CanvasWidget.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QSlider>

#include <random>

namespace {

std::unique_ptr<kq::TKQF> Sprite(int frames, int layers) {
  auto doc = std::make_unique<kq::TKQF>(1024, 1024);
  doc->AddFrames(frames);
  std::mt19937 rng(9);
  for (int f = 0; f < frames; ++f) {
    kq::TKQFFrame &frame = doc->GetFrame(f);
    doc->AddLayers(frame, static_cast<uint8_t>(layers - 1));
    for (int l = 1; l <= layers; ++l) {
      kq::TKQFLayer &layer = frame.Layers[static_cast<size_t>(l)];
      doc->EnsureLayerPlanes(layer);
      for (size_t i = 0; i < layer.Pixels.size(); ++i) {
        layer.Pixels[i] = static_cast<uint16_t>(rng());
        layer.Alpha[i] = l == 1 ? 255 : static_cast<uint8_t>((rng() & 1) ? 200 : 0);
      }
    }
    frame.Dirty = true;
  }
  return doc;
}

struct Shown {
  kq::TFrmMain form;
  Shown(int frames, int layers, int viewW, int viewH) {
    // The benchmark's own settings: the private user folders hold them.
    kqbench::ShowWithView(form, viewW, viewH);
    form.CloseDocument();
    form.Ed.Document = Sprite(frames, layers);
    form.ShowDocument();
    QApplication::processEvents();
  }
};

void PlaybackTickFromCache(benchmark::State &state) {
  Shown s(30, 4, 800, 600);
  s.form.PlayButtonClick();
  for (int i = 0; i < 30; ++i)
    s.form.PlaybackTimerTimer();
  for (auto _ : state) {
    s.form.PlaybackTimerTimer();
    s.form.PreviewImage->repaint();
  }
  s.form.StopPlayback();
}
BENCHMARK(PlaybackTickFromCache)->Unit(benchmark::kMicrosecond);

void PlaybackTickFirstPass(benchmark::State &state) {
  Shown s(30, 4, 800, 600);
  int ticks = 0;
  for (auto _ : state) {
    if (ticks % 30 == 0) {
      state.PauseTiming();
      s.form.StopPlayback();
      for (auto &frame : s.form.Ed.Document->Frames)
        frame->Dirty = true;
      s.form.PlayButtonClick();
      state.ResumeTiming();
    }
    ++ticks;
    s.form.PlaybackTimerTimer();
    s.form.PreviewImage->repaint();
  }
  s.form.StopPlayback();
}
BENCHMARK(PlaybackTickFirstPass)->Unit(benchmark::kMillisecond);

void RepaintWithOnionSkin1024Zoom8(benchmark::State &state) {
  Shown s(3, 1, 1920, 1080);
  s.form.FrameBar->setValue(1);
  s.form.SetZoom(8);
  s.form.OnionSkin1->trigger();
  QApplication::processEvents();
  s.form.EditingPanel->ResetPaintedRegion();
  for (auto _ : state)
    s.form.EditingPanel->repaint();
  const QRect painted = s.form.EditingPanel->PaintedRegion().boundingRect();
  state.SetLabel(std::to_string(painted.width()) + "x" + std::to_string(painted.height()) +
                 " painted, onion " + (s.form.Ed.Onion.Shown() ? "on" : "off"));
  s.form.OnionSkin1->trigger();
}
BENCHMARK(RepaintWithOnionSkin1024Zoom8)->Unit(benchmark::kMillisecond);

void FrameSwitchOnionSkin(benchmark::State &state) {
  Shown s(30, 4, 1100, 1100);
  if (state.range(0) != 0)
    s.form.OnionSkin1->trigger();
  for (auto _ : state) {
    s.form.NextFrameButtonClick();
    s.form.EditingPanel->repaint();
  }
  state.SetLabel(state.range(0) != 0 ? "onion skin on" : "onion skin off");
  if (state.range(0) != 0)
    s.form.OnionSkin1->trigger();
}
BENCHMARK(FrameSwitchOnionSkin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return kqbench::RunGuiBenchmarks(argc, argv);
}
