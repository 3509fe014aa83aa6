// Companion files on a 256 x 256 sprite of 200 frames: encoding (EncodeFrame of every
// frame, and the whole file with SaveToBytes) and decoding (LoadFromMemory) of each
// channel type, the five frame renders, and PNG loading. Figures are in Mpixel/s of box
// pixels.
#include "document/ChannelFile.h"
#include "document/KQLoader.h"
#include "document/PngEncoder.h"
#include "document/PngIO.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Each timed pass covers every pixel of all 200 frames, 256 * 256 * 200 = 13,107,200, because the
// corner pixels set below make each frame's box the whole canvas.
constexpr int kSide = 256;
constexpr int kFrames = 200;
constexpr double kPixels = double(kSide) * kSide * kFrames;

// A shaded body in a transparent surround, turning from frame to frame: long runs
// of equal indexes, dithered stretches, side-colour indexes 1-24 and depths. The
// two corner pixels make every box the whole canvas.
kq::TKQ_File MakeSprite(char type) {
  kq::TKQ_File file(type);
  file.Width = kSide;
  file.Height = kSide;
  file.AddFrames(kFrames);
  std::mt19937 rng(3);
  const size_t n = size_t(kSide) * kSide;
  // These buffers are reused for every frame; each pixel is written on every pass, so they need no
  // clearing between frames.
  std::vector<uint8_t> index(n), depth(n);
  for (int f = 0; f < kFrames; ++f) {
    // The body turns once over the 200 frames: frame 50 gives about pi/2.
    const double angle = f * 2 * 3.14159265 / kFrames;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const double dx = (x - 128) * std::cos(angle) + (y - 128) * std::sin(angle);
        const double dy = (y - 128) * std::cos(angle) - (x - 128) * std::sin(angle);
        // Inside the ellipse, r < 1; its half-axes are 110 along dx and 70 along dy.
        const double r = (dx * dx) / (110.0 * 110.0) + (dy * dy) / (70.0 * 70.0);
        uint8_t v = 0;
        if (r < 1) {
          // The multiply binds before the modulo, so v stays in 25..224. For example, dx = 0 gives
          // int(13.75) = 13, then 13 * 9 = 117 and 117 % 200 = 117, so v = 142.
          v = static_cast<uint8_t>(25 + int((dx + 110) / 8) * 9 % 200);
          // With dx = 0, int(110) / 10 = 11, so the stripe index is 11 % 24 + 1 = 12.
          if (std::abs(dy) < 12)
            v = static_cast<uint8_t>(1 + int(dx + 110) / 10 % 24); // side-colour stripe
          // The rng is drawn only for rim pixels, and a second draw happens only when the first is
          // odd, so the random stream depends on the shape.
          if (r > 0.8 && (rng() & 1))
            v = static_cast<uint8_t>(25 + rng() % 200); // dithered rim
        }
        index[size_t(y) * kSide + x] = v;
        // Depth falls from 255 at the centre (r = 0) toward 0 at the edge, and stays 0 wherever
        // the index is 0.
        depth[size_t(y) * kSide + x] = static_cast<uint8_t>(v == 0 ? 0 : 255 * (1 - r));
      }
    index[0] = 30;
    index[n - 1] = 31;
    file.StoreFrame(f, index, depth);
    // For type 'A' the one-byte index plane is replaced by three bytes of RGB per pixel plus an
    // alpha plane, and the depths are dropped. Here v * 3 wraps modulo 256. Alpha is 100 where the
    // depth is under 40, which means r above about 0.84.
    if (type == 'A') {
      kq::TChannelFrame &frame = file.GetFrame(f);
      std::vector<uint8_t> rgb(3 * n), alpha(n);
      for (size_t i = 0; i < n; ++i) {
        const uint8_t v = frame.Pixels[i];
        rgb[3 * i] = v;
        rgb[3 * i + 1] = static_cast<uint8_t>(v * 3);
        rgb[3 * i + 2] = static_cast<uint8_t>(255 - v);
        alpha[i] = v == 0 ? 0 : (frame.ZValues[i] < 40 ? 100 : 255);
      }
      frame.Pixels = std::move(rgb);
      frame.AlphaValues = std::move(alpha);
      frame.ZValues.clear();
    }
  }
  return file;
}

// All four statics are built on the first call, whichever type is asked for. Any type other than
// 'Z', 'X' or 'S' gets the 'A' sprite.
const kq::TKQ_File &Sprite(char type) {
  static const kq::TKQ_File z = MakeSprite('Z');
  static const kq::TKQ_File x = MakeSprite('X');
  static const kq::TKQ_File s = MakeSprite('S');
  static const kq::TKQ_File a = MakeSprite('A');
  return type == 'Z' ? z : type == 'X' ? x : type == 'S' ? s : a;
}

// With kIsIterationInvariantRate the value is multiplied by the iteration count and divided by the
// elapsed time, which gives Mpixel per second.
void SetRate(benchmark::State &state, double pixelsPerIteration) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(pixelsPerIteration / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The codec alone: every frame's box through EncodeFrame.
void Encode(benchmark::State &state, char type) {
  const kq::TKQ_File &file = Sprite(type);
  size_t bytes = 0;
  for (auto _ : state) {
    // The count is reset on each pass, so data_KB reports the encoded size of one pass over all
    // frames.
    bytes = 0;
    for (const kq::TChannelFrame &frame : file.Frames) {
      const auto out = file.EncodeFrame(frame);
      bytes += out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  SetRate(state, kPixels);
  state.counters["data_KB"] = double(bytes) / 1024;
}

// The whole file in memory, as SaveToFile writes it.
void Save(benchmark::State &state, char type) {
  // Save works on its own copy of the shared sprite.
  kq::TKQ_File file = Sprite(type);
  for (auto _ : state) {
    const auto out = file.SaveToBytes();
    benchmark::DoNotOptimize(out.data());
  }
  SetRate(state, kPixels);
}

void Decode(benchmark::State &state, char type) {
  kq::TKQ_File file = Sprite(type);
  // The bytes are produced once, outside the timing. Each pass then decodes them into a freshly
  // constructed file.
  const auto bytes = file.SaveToBytes();
  for (auto _ : state) {
    kq::TKQ_File back('Z');
    back.LoadFromMemory(bytes, "bench");
    benchmark::DoNotOptimize(back.Frames.data());
  }
  SetRate(state, kPixels);
}

BENCHMARK_CAPTURE(Encode, Z, 'Z')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Z, 'Z')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, Z, 'Z')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, X, 'X')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, X, 'X')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, X, 'X')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, S, 'S')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, S, 'S')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, S, 'S')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, A, 'A')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, A, 'A')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, A, 'A')->Unit(benchmark::kMillisecond);

// The companion file as a document, as the editor opens it.
void ToDocument(benchmark::State &state) {
  const kq::TKQ_File &file = Sprite('Z');
  // Each index i maps to a word holding i in both bytes (1 to 0x0101, 255 to 0xFFFF), so all 256
  // entries differ.
  kq::TPalette16 palette{};
  for (int i = 0; i < 256; ++i)
    palette[i] = static_cast<uint16_t>(i * 0x0101);
  for (auto _ : state) {
    auto doc = kq::ChannelFileToDocument(file, palette, "bench.kqz");
    benchmark::DoNotOptimize(doc->Frames.data());
  }
  SetRate(state, kPixels);
}
BENCHMARK(ToDocument)->Unit(benchmark::kMillisecond);

std::unique_ptr<kq::TKQF> &Document() {
  // The document is built once and shared by the render benchmarks and LoadPng.
  static std::unique_ptr<kq::TKQF> doc = [] {
    kq::TPalette16 palette{};
    for (int i = 0; i < 256; ++i)
      palette[i] = static_cast<uint16_t>(i * 0x0101);
    auto d = kq::ChannelFileToDocument(Sprite('Z'), palette, "bench.kqz");
    for (auto &frame : d->Frames)
      d->GetLayer(*frame, 0); // composites built once, outside the timing
    return d;
  }();
  return doc;
}

// The same image is reused across frames and passes; each call of render overwrites it.
template <class Render> void RenderAll(benchmark::State &state, Render render) {
  kq::TKQF &doc = *Document();
  kq::Image image;
  for (auto _ : state)
    for (auto &frame : doc.Frames) {
      render(doc, *frame, image);
      benchmark::DoNotOptimize(image.data());
    }
  SetRate(state, kPixels);
}

void LayerToPNG(benchmark::State &state) {
  // Only layer 1 is rendered.
  RenderAll(state, [](kq::TKQF &d, kq::TKQFFrame &f, kq::Image &i) { d.LayerToPNG(f, i, 1); });
}
void CompositeToPNG(benchmark::State &state) {
  RenderAll(state, [](kq::TKQF &d, kq::TKQFFrame &f, kq::Image &i) { d.CompositeToPNG(f, i); });
}
void SideViewToPNG(benchmark::State &state) {
  RenderAll(state, [](kq::TKQF &d, kq::TKQFFrame &f, kq::Image &i) { d.SideViewToPNG(f, i); });
}
void SideMaskToPNG(benchmark::State &state) {
  RenderAll(state, [](kq::TKQF &d, kq::TKQFFrame &f, kq::Image &i) { d.SideMaskToPNG(f, i); });
}
void ZBufferToPNG(benchmark::State &state) {
  RenderAll(state, [](kq::TKQF &d, kq::TKQFFrame &f, kq::Image &i) { d.ZBufferToPNG(f, i); });
}
BENCHMARK(LayerToPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(CompositeToPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(SideViewToPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(SideMaskToPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(ZBufferToPNG)->Unit(benchmark::kMillisecond);

void LoadPng(benchmark::State &state) {
  kq::Image image;
  // Both calls return the same shared document. Frame 0's composite is encoded once, so the loop
  // times only the PNG decode.
  Document()->CompositeToPNG(Document()->GetFrame(0), image);
  const auto bytes = kq::EncodePng(image);
  for (auto _ : state) {
    const kq::Image back = kq::LoadPngFromMemory(bytes, "bench.png");
    benchmark::DoNotOptimize(back.data());
  }
  // Each pass loads one 256 x 256 picture, which is 65,536 pixels.
  SetRate(state, double(kSide) * kSide);
}
BENCHMARK(LoadPng)->Unit(benchmark::kMicrosecond);

} // namespace
