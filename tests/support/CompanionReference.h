/*
 * Builds a companion palette from every visible pixel of layer 0, flattens each frame to palette
 * indexes, and writes the companion file and its .p16 palette with them. ReferencePalette puts
 * quantized colours after a reserved block and fixed colour ramps inside it. ReferenceFlatten
 * reads that palette but hides entry 0 and the side ramp from ordinary pixels.
 * ReferenceSaveCompanionFile builds the palette once, then flattens and stores each frame in turn.
 */
#pragma once

// The straightforward form of the companion palette and frame flattening (a linear
// duplicate test over the colour list, a full scan of the 256 lookup entries for
// every pixel) and of the companion save built on them. The tests check the fast
// code against it bit for bit and the companion-save benchmark measures both.
#include "base/FileIO.h"
#include "colour/ColorQuantizationLibrary.h"
#include "colour/HSLUnit.h"
#include "colour/RGBHelper.h"
#include "document/ChannelFile.h"
#include "document/KQF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kqtest {

inline kq::TTriplePalette ReferencePalette(kq::TKQF &doc, bool side, bool unit, bool fall) {
  using namespace kq;
  // Reserved entries: 1 alone, 25 with side (1 plus two 12-entry ramps), 49 with unit as well (24
  // more), and 169 with fall too (120 more).
  int reserved = 1;
  if (side) {
    reserved = 25;
    if (unit) {
      reserved = 49;
      if (fall)
        reserved = 169;
    }
  }
  const size_t n = doc.PlaneSize();
  std::vector<TRGBTriple> list;
  list.reserve(1000);
  for (int f = 0; f < doc.FrameCount(); ++f) {
    TKQFFrame &frame = doc.GetFrame(f);
    const TKQFLayer &comp = doc.GetLayer(frame, 0);
    if (comp.Alpha.size() != n)
      continue;
    for (size_t i = 0; i < n; ++i) {
      if (comp.Alpha[i] == 0 || (side && !frame.SideCols.empty() && frame.SideCols[i] != 0))
        continue;
      const TRGBTriple t = Color16ToTriple(comp.Pixels[i]);
      if (std::find(list.begin(), list.end(), t) == list.end()) {
        if (list.size() == list.capacity())
          list.reserve(list.size() + 1000);
        list.push_back(t);
      }
    }
  }
  const TRGBTriple magenta = MakeTriple(255, 0, 255);
  TTriplePalette p;
  p.fill(magenta);
  if (!list.empty()) {
    // Asks only for the entries left after the reserved block, for example 231 colours when 25 are
    // reserved.
    TColorQuantizer q(256 - reserved, 8);
    q.ScanPixels(list);
    const std::vector<TQuad> entries = q.ReadPalette();
    for (size_t i = 0; i < entries.size(); ++i)
      p[static_cast<size_t>(reserved) + i] = QuadToTriple(entries[i]);
  }
  p[0] = MakeTriple(32, 96, 32);
  auto put = [&p](int i, double r, double g, double b) {
    auto round = [](double v) { return static_cast<uint8_t>(std::nearbyint(v)); }; // halves to even
    p[static_cast<size_t>(i)] = MakeTriple(round(r), round(g), round(b));
  };
  if (side)
    for (int t = 0; t < 12; ++t) {
      // Two 12-step ramps: entries 1-12 run from (8, 0, 0) to (120, 28, 16), and entries 13-24
      // from (120, 28, 16) to (248, 128, 96).
      put(1 + t, 112.0 * t / 11 + 8, 28.0 * t / 11, 16.0 * t / 11);
      put(13 + t, 128.0 * t / 11 + 120, 100.0 * t / 11 + 28, 80.0 * t / 11 + 16);
    }
  // Entries 25-48; the last, t = 23, rounds to (238, 184, 123).
  if (side && unit)
    for (int t = 0; t < 24; ++t)
      put(25 + t, 10.0 * t + 8, 47.0 * t / 6 + 4, 16.0 * t / 3);
  // Entries 49-168; the last, t = 119, rounds to (238, 159, 79).
  if (side && unit && fall)
    for (int t = 0; t < 120; ++t)
      put(49 + t, 2.0 * t, 4.0 * t / 3, 2.0 * t / 3);
  return p;
}

inline std::vector<uint8_t> ReferenceFlatten(kq::TKQF &doc, kq::TKQFFrame &frame,
                                             const kq::TTriplePalette &palette, bool side) {
  using namespace kq;
  const size_t n = doc.PlaneSize();
  const TRGBTriple magenta = MakeTriple(255, 0, 255);
  std::vector<TRGBTriple> lookup(palette.begin(), palette.end());
  // Entry 0 and, with side, entries 1-24 are turned magenta here, so in the search they only ever
  // compete as magenta.
  lookup[0] = magenta;
  if (side)
    for (size_t i = 1; i <= 24; ++i)
      lookup[i] = magenta;
  std::vector<int> light(256);
  for (size_t i = 0; i < 256; ++i)
    light[i] = LightnessOf(TripleToQuad(lookup[i]));

  const TKQFLayer &comp = doc.GetLayer(frame, 0);
  const bool hasComp = comp.Alpha.size() == n;
  const bool hasSide = side && frame.SideCols.size() == n;
  // Without a full layer 0, every pixel reads as transparent and ends up 0.
  auto word = [&](size_t i) -> uint16_t { return hasComp ? comp.Pixels[i] : 0; };
  auto alpha = [&](size_t i) -> uint8_t { return hasComp ? comp.Alpha[i] : 0; };

  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    // Transparent and side-column pixels are matched as magenta.
    const uint16_t src = (alpha(i) == 0 || (hasSide && frame.SideCols[i] != 0)) ? 0xF81F : word(i);
    const TRGBTriple t = Color16ToTriple(src);
    const int pl = LightnessOf(TripleToQuad(t));
    // Finds the nearest entry by summed RGB difference. A tie goes to the entry closer in
    // lightness, and a full tie keeps the lower index.
    int best = 0, bestD = 1 << 30;
    for (int e = 0; e < 256; ++e) {
      const TRGBTriple &c = lookup[static_cast<size_t>(e)];
      const int d = std::abs(t.Red - c.Red) + std::abs(t.Green - c.Green) + std::abs(t.Blue - c.Blue);
      if (d < bestD || (d == bestD && std::abs(light[static_cast<size_t>(e)] - pl) <
                                          std::abs(light[static_cast<size_t>(best)] - pl))) {
        best = e;
        bestD = d;
      }
    }
    out[i] = static_cast<uint8_t>(best);
  }
  // Transparent pixels become 0, whichever magenta entry the search picked.
  for (size_t i = 0; i < n; ++i)
    if (alpha(i) == 0)
      out[i] = 0;
  if (hasSide)
    for (size_t i = 0; i < n; ++i) {
      if (frame.SideCols[i] == 0)
        continue;
      const int t = LightnessOf(TripleToQuad(Color16ToTriple(word(i))));
      int best = 1, bestD = 1 << 30;
      // Side-column pixels instead take, from entries 1-24 of the unmodified palette, the entry
      // whose grey average is closest in lightness; ties keep the lower index.
      for (int e = 1; e <= 24; ++e) {
        const TRGBTriple &c = palette[static_cast<size_t>(e)];
        const auto g = static_cast<uint8_t>((c.Red + c.Green + c.Blue) / 3);
        const int d = std::abs(t - LightnessOf(MakeQuad(g, g, g, 0)));
        if (d < bestD) {
          best = e;
          bestD = d;
        }
      }
      out[i] = static_cast<uint8_t>(best);
    }
  return out;
}

// The save steps one by one: palette, then per frame flatten, store with the z-buffer
// (or a scratch plane) and the extra block, then the two files.
inline void ReferenceSaveCompanionFile(kq::TKQF &doc, const std::filesystem::path &fileName, bool side,
                                       bool unit, bool fall) {
  using namespace kq;
  const char type = TKQ_File::TypeForFileName(fileName);
  TKQ_File file(type);
  file.Width = doc.Width;
  file.Height = doc.Height;
  file.AddFrames(doc.FrameCount());
  const TTriplePalette palette = ReferencePalette(doc, side, unit, fall);
  const std::vector<uint8_t> scratch(doc.PlaneSize(), 0);
  for (int f = 0; f < doc.FrameCount(); ++f) {
    TKQFFrame &frame = doc.GetFrame(f);
    const std::vector<uint8_t> indexes = ReferenceFlatten(doc, frame, palette, side);
    // Depth comes from the frame only for type 'Z' with a full-size z-buffer; otherwise the zeroed
    // scratch plane is stored.
    const bool depth = type == 'Z' && frame.ZBuffer.size() == doc.PlaneSize();
    file.StoreFrame(f, indexes, depth ? frame.ZBuffer : scratch);
    if (frame.ExtraSize() > 0) {
      // Four zero bytes lead the block, followed by the frame's own extra data.
      std::vector<uint8_t> extra(4u + frame.ExtraSize(), 0);
      std::copy(frame.ExtraData.begin(), frame.ExtraData.end(), extra.begin() + 4);
      file.GetFrame(f).Extra = extra;
    }
  }
  file.SaveToFile(fileName);
  // Type 'S' files get no .p16 palette beside them.
  if (type != 'S')
    SavePalette16(ChangeExtension(fileName, ".p16"), palette);
}

} // namespace kqtest
