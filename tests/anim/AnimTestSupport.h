#pragma once

// Sprites for the animation tests, and the two libraries' own decoders (libwebp's
// animation decoder, giflib's DGifSlurp with the frames composed here), so that what
// the exporter writes is checked without the program's own reader.
#include "document/KQF.h"
#include "raster/Image.h"

#include <gif_lib.h>
#include <webp/demux.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kqtest {

// One layer per frame (plus a second on frame 1), filled by fn(frame, x, y, colour,
// alpha); every frame gets side-colour and z-buffer planes with a pattern of its own.
template <class Fn> std::unique_ptr<kq::TKQF> DrawnSprite(uint16_t w, uint16_t h, int frames, Fn fn) {
  auto doc = std::make_unique<kq::TKQF>(w, h);
  doc->AddFrames(frames);
  for (int n = 0; n < frames; ++n) {
    kq::TKQFFrame &f = doc->GetFrame(n);
    doc->EnsureLayerPlanes(f.Layers[1]);
    f.SideCols.assign(doc->PlaneSize(), 0);
    f.ZBuffer.assign(doc->PlaneSize(), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
        fn(n, x, y, f.Layers[1].Pixels[i], f.Layers[1].Alpha[i]);
        f.SideCols[i] = static_cast<uint8_t>((x + n) % 3 == 0);
        f.ZBuffer[i] = static_cast<uint8_t>(x * 16 + y * 3 + n * 5);
      }
    if (n == 1) {
      // A visible upper layer: a dot of its own colour.
      doc->AddLayers(f, 1);
      doc->EnsureLayerPlanes(f.Layers[2]);
      f.Layers[2].Pixels[0] = 0xF81F;
      f.Layers[2].Alpha[0] = 9;
    }
    f.Dirty = true;
  }
  return doc;
}

// A square of 6 x 6 walking right over transparency (its pixels turning transparent
// behind it), with soft edges of alpha 1, 64, 127 and 128; frames 2 and 3 equal.
inline std::unique_ptr<kq::TKQF> WalkingSquare() {
  return DrawnSprite(20, 12, 6, [](int n, int x, int y, uint16_t &colour, uint8_t &alpha) {
    const int step = n == 3 ? 2 : n;
    const int left = 1 + step * 2;
    if (x >= left && x < left + 6 && y >= 3 && y < 9) {
      colour = static_cast<uint16_t>(0x0841 * ((x - left) + (y - 3) * 6 + 1));
      alpha = 255;
      if (x == left)
        alpha = static_cast<uint8_t>(y == 3 ? 1 : y == 4 ? 64 : y == 5 ? 127 : 128);
    } else if (y == 0 && x < 3) {
      colour = 0x001F; // a still corner that never changes
      alpha = 255;
    }
  });
}

struct TDecodedFrame {
  kq::Image Screen;
  int StartMs = 0;
  int DurationMs = 0;
};

struct TDecoded {
  int Width = 0;
  int Height = 0;
  int LoopCount = -1; // 0 forever; -1 when the file names none
  std::vector<TDecodedFrame> Frames;
  // GIF only: each frame's rectangle and disposal as stored, and the palette size.
  std::vector<GifImageDesc> Rects;
  std::vector<int> Disposals;
  int ColourCount = 0;
  // GIF only: the screen when the first frame is drawn again after the last one (loop).
  kq::Image SecondRound;
};

inline TDecoded DecodeWebP(const std::vector<uint8_t> &bytes) {
  TDecoded out;
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  EXPECT_TRUE(WebPAnimDecoderOptionsInit(&options));
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    ADD_FAILURE() << "libwebp cannot read the file";
    return out;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  out.Width = static_cast<int>(info.canvas_width);
  out.Height = static_cast<int>(info.canvas_height);
  out.LoopCount = static_cast<int>(info.loop_count);
  int last = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    uint8_t *rgba = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
      ADD_FAILURE() << "libwebp cannot read a frame";
      break;
    }
    TDecodedFrame f;
    f.Screen = kq::Image(out.Width, out.Height);
    for (size_t i = 0; i < f.Screen.pixelCount(); ++i) {
      const uint8_t *p = rgba + i * 4;
      f.Screen.data()[i] = kq::MakeARGB(p[3], p[0], p[1], p[2]);
    }
    f.StartMs = last;
    f.DurationMs = timestamp - last;
    last = timestamp;
    out.Frames.push_back(std::move(f));
  }
  WebPAnimDecoderDelete(decoder);
  return out;
}

inline TDecoded DecodeGif(const std::vector<uint8_t> &bytes) {
  TDecoded out;
  struct TCursor {
    const std::vector<uint8_t> *Bytes;
    size_t Pos = 0;
  } cursor{&bytes};
  InputFunc read = [](GifFileType *gif, GifByteType *dst, int n) -> int {
    auto *c = static_cast<TCursor *>(gif->UserData);
    const size_t k = std::min(static_cast<size_t>(n), c->Bytes->size() - c->Pos);
    std::memcpy(dst, c->Bytes->data() + c->Pos, k);
    c->Pos += k;
    return static_cast<int>(k);
  };
  int error = 0;
  GifFileType *gif = DGifOpen(&cursor, read, &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "giflib cannot read the file";
    if (gif != nullptr)
      DGifCloseFile(gif, &error);
    return out;
  }
  out.Width = gif->SWidth;
  out.Height = gif->SHeight;
  out.ColourCount = gif->SColorMap != nullptr ? gif->SColorMap->ColorCount : 0;
  // The loop block comes before the first frame, so giflib files it with that frame.
  auto findLoop = [&out](const ExtensionBlock *blocks, int count) {
    for (int i = 0; i + 1 < count; ++i)
      if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
          std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount >= 3)
        out.LoopCount = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
  };
  findLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  if (gif->ImageCount > 0)
    findLoop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
  kq::Image screen(out.Width, out.Height);
  int start = 0;
  for (int k = 0; k <= gif->ImageCount && gif->ImageCount > 0; ++k) {
    const bool again = k == gif->ImageCount;
    const SavedImage &image = gif->SavedImages[again ? 0 : k];
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, again ? 0 : k, &gcb);
    const GifImageDesc &d = image.ImageDesc;
    const ColorMapObject *map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    const kq::Image before = screen;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == gcb.TransparentColor)
          continue;
        const GifColorType c = map->Colors[index];
        screen.setPixel(d.Left + x, d.Top + y, kq::MakeARGB(255, c.Red, c.Green, c.Blue));
      }
    if (again) {
      out.SecondRound = screen;
      break;
    }
    out.Frames.push_back({screen, start, gcb.DelayTime * 10});
    out.Rects.push_back(d);
    out.Disposals.push_back(gcb.DisposalMode);
    start += gcb.DelayTime * 10;
    if (gcb.DisposalMode == DISPOSE_BACKGROUND)
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x)
          screen.setPixel(d.Left + x, d.Top + y, 0);
    else if (gcb.DisposalMode == DISPOSE_PREVIOUS)
      screen = before;
  }
  DGifCloseFile(gif, &error);
  return out;
}

// The decoded frame that shows at time ms.
inline const TDecodedFrame *FrameAt(const TDecoded &decoded, int ms) {
  for (const TDecodedFrame &f : decoded.Frames)
    if (ms >= f.StartMs && ms < f.StartMs + f.DurationMs)
      return &f;
  return nullptr;
}

} // namespace kqtest
