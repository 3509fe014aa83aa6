// The 256-entry palette of a companion file and the flattening of frames onto it.
#include "document/CompanionPalette.h"

#include "base/Parallel.h"
#include "colour/ColorQuantizationLibrary.h"
#include "colour/HSLUnit.h"
#include "colour/RGBHelper.h"
#include "document/KQF.h"

#include <algorithm>
#include <cstdlib>

namespace kq {

namespace {

constexpr TQuad kMagenta = MakeQuad(255, 0, 255, 0);
constexpr int kRampEnd = 24; // indexes 1..24 are the side-colour ramp

// num / den rounded to the nearest integer, halves to even (num >= 0, den > 0).
constexpr int RoundDiv(int num, int den) {
  const int q = num / den;
  const int twice = 2 * (num % den);
  if (twice > den || (twice == den && (q & 1) != 0))
    return q + 1;
  return q;
}

// The fixed entries: side-colour ramp (1..24), unit shades (25..48), unit-fall shades
// (49..168).
void PutFixedEntries(TQuadPalette &quads, bool side, bool unit, bool fall) {
  if (!side)
    return;
  for (int t = 0; t < 12; ++t) {
    quads[static_cast<size_t>(1 + t)] =
        MakeQuad(static_cast<uint8_t>(RoundDiv(112 * t, 11) + 8), static_cast<uint8_t>(RoundDiv(28 * t, 11)),
                 static_cast<uint8_t>(RoundDiv(16 * t, 11)), 0);
    quads[static_cast<size_t>(13 + t)] = MakeQuad(static_cast<uint8_t>(RoundDiv(128 * t, 11) + 120),
                                                  static_cast<uint8_t>(RoundDiv(100 * t, 11) + 28),
                                                  static_cast<uint8_t>(RoundDiv(80 * t, 11) + 16), 0);
  }
  if (!unit)
    return;
  for (int t = 0; t < 24; ++t)
    quads[static_cast<size_t>(25 + t)] =
        MakeQuad(static_cast<uint8_t>(10 * t + 8), static_cast<uint8_t>(RoundDiv(47 * t, 6) + 4),
                 static_cast<uint8_t>(RoundDiv(16 * t, 3)), 0);
  if (!fall)
    return;
  for (int t = 0; t < 120; ++t)
    quads[static_cast<size_t>(49 + t)] =
        MakeQuad(static_cast<uint8_t>(2 * t), static_cast<uint8_t>(RoundDiv(4 * t, 3)),
                 static_cast<uint8_t>(RoundDiv(2 * t, 3)), 0);
}

// The composite planes of a frame when they have the document's size, else nothing
// (a frame that was never drawn on and is not dirty has no composite).
struct CompositeView {
  const uint16_t *colours = nullptr;
  const uint8_t *alpha = nullptr;
  const uint8_t *side = nullptr;
};

CompositeView ViewOf(TKQF &doc, TKQFFrame &frame, bool withSide) {
  const size_t n = doc.PlaneSize();
  const TKQFLayer &composite = doc.GetLayer(frame, 0);
  CompositeView view;
  if (composite.Pixels.size() == n && composite.Alpha.size() == n) {
    view.colours = composite.Pixels.data();
    view.alpha = composite.Alpha.data();
  }
  if (withSide && frame.SideCols.size() == n)
    view.side = frame.SideCols.data();
  return view;
}

} // namespace

int CompanionReservedEntries(bool hasSideColours, bool isUnit, bool unitFall) {
  if (!hasSideColours)
    return 1;
  if (!isUnit)
    return 25;
  return unitFall ? 169 : 49;
}

void TKQF::BuildCompanionPalette(bool hasSideColours, bool isUnit, bool unitFall, TTriplePalette &palette) {
  const int reserved = CompanionReservedEntries(hasSideColours, isUnit, unitFall);

  // Distinct colours in order of first appearance. Each frame's own list (in its
  // order of first appearance) is made on any thread; merged in frame order they give
  // exactly the list of one pass over all frames. Widening is one-to-one, so a table
  // over the 65536 words is an exact membership test.
  const size_t n = PlaneSize();
  std::vector<uint8_t> seen(0x10000, 0);
  std::vector<TRGBTriple> colours;
  ForEachInOrder<std::vector<uint16_t>>(
      Frames.size(),
      [&](size_t f) {
        std::vector<uint16_t> words;
        const CompositeView view = ViewOf(*this, *Frames[f], hasSideColours);
        if (view.colours == nullptr)
          return words;
        std::vector<uint8_t> inFrame(0x10000, 0);
        for (size_t i = 0; i < n; ++i) {
          if (view.alpha[i] == 0 || (view.side != nullptr && view.side[i] != 0))
            continue; // transparent, or drawn from the ramp instead
          const uint16_t w = view.colours[i];
          if (inFrame[w] == 0) {
            inFrame[w] = 1;
            words.push_back(w);
          }
        }
        return words;
      },
      [&](size_t, std::vector<uint16_t> words) {
        for (const uint16_t w : words)
          if (seen[w] == 0) {
            seen[w] = 1;
            colours.push_back(Color16ToTriple(w));
          }
      });

  TQuadPalette quads;
  quads.fill(kMagenta);
  if (!colours.empty()) {
    // Each distinct colour weighs the same, however many pixels carry it.
    TColorQuantizer quantizer(256 - reserved, 8);
    quantizer.ScanPixels(colours);
    const std::vector<TQuad> entries = quantizer.ReadPalette();
    for (size_t i = 0; i < entries.size() && reserved + i < quads.size(); ++i)
      quads[reserved + i] = entries[i];
  }
  quads[0] = MakeQuad(32, 96, 32, 0);
  PutFixedEntries(quads, hasSideColours, isUnit, unitFall);
  for (size_t i = 0; i < quads.size(); ++i)
    palette[i] = QuadToTriple(quads[i]);
}

std::vector<uint8_t> TKQF::FlattenFrame(TKQFFrame &frame, const TTriplePalette &palette,
                                        bool hasSideColours) {
  TCompanionMatcher matcher(palette, hasSideColours);
  return matcher.Flatten(*this, frame);
}

TCompanionMatcher::TCompanionMatcher(const TTriplePalette &palette, bool hasSideColours)
    : hasSideColours_(hasSideColours), nearest_(std::make_unique<std::atomic<uint16_t>[]>(0x10000)),
      ramp_(std::make_unique<std::atomic<uint8_t>[]>(0x10000)) {
  // Lookup entries: 0 is magenta; with side colours the ramp is masked out too, so
  // that no ordinary pixel lands on it.
  for (size_t i = 0; i < 256; ++i) {
    const bool masked = i == 0 || (hasSideColours && i <= kRampEnd);
    const TRGBTriple t = masked ? QuadToTriple(kMagenta) : palette[i];
    red_[i] = t.Red;
    green_[i] = t.Green;
    blue_[i] = t.Blue;
    lightness_[i] = static_cast<int16_t>(LightnessOfRGB(t.Red, t.Green, t.Blue));
  }
  // Ramp index for every lightness: the closest grey of entries 1..24, lowest on ties.
  int grey[kRampEnd + 1] = {};
  for (int i = 1; i <= kRampEnd; ++i) {
    const TRGBTriple &t = palette[static_cast<size_t>(i)];
    const int g = (t.Red + t.Green + t.Blue) / 3;
    grey[i] = LightnessOfRGB(static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g));
  }
  for (int l = 0; l < 256; ++l) {
    int best = 1;
    for (int i = 2; i <= kRampEnd; ++i)
      if (std::abs(l - grey[i]) < std::abs(l - grey[best]))
        best = i;
    rampByLightness_[static_cast<size_t>(l)] = static_cast<uint8_t>(best);
  }
}

uint8_t TCompanionMatcher::Search(uint16_t word) {
  const int16_t r = Red16(word), g = Green16(word), b = Blue16(word);
  // All distances first (a loop the compiler vectorises), then the smallest.
  std::array<int16_t, 256> distance;
  for (size_t i = 0; i < 256; ++i)
    distance[i] =
        static_cast<int16_t>(std::abs(r - red_[i]) + std::abs(g - green_[i]) + std::abs(b - blue_[i]));
  int16_t smallest = distance[0];
  for (size_t i = 1; i < 256; ++i)
    smallest = std::min(smallest, distance[i]);
  // Among the nearest entries in index order a later one wins only when its lightness
  // is strictly closer: the first of the closest in lightness, as a single scan gives.
  const int light = LightnessOfRGB(Red16(word), Green16(word), Blue16(word));
  size_t best = 256;
  int bestGap = 0;
  for (size_t i = 0; i < 256; ++i) {
    if (distance[i] != smallest)
      continue;
    const int gap = std::abs(lightness_[i] - light);
    if (best == 256 || gap < bestGap) {
      best = i;
      bestGap = gap;
    }
  }
  nearest_[word].store(static_cast<uint16_t>(best + 1), std::memory_order_relaxed);
  return static_cast<uint8_t>(best);
}

uint8_t TCompanionMatcher::SearchRamp(uint16_t word) {
  const int light = LightnessOfRGB(Red16(word), Green16(word), Blue16(word));
  const uint8_t index = rampByLightness_[static_cast<size_t>(light)];
  ramp_[word].store(index, std::memory_order_relaxed);
  return index;
}

std::vector<uint8_t> TCompanionMatcher::Flatten(TKQF &doc, TKQFFrame &frame) {
  const size_t n = doc.PlaneSize();
  std::vector<uint8_t> out(n, 0);
  const CompositeView view = ViewOf(doc, frame, hasSideColours_);
  for (size_t i = 0; i < n; ++i) {
    const uint16_t w = view.colours != nullptr ? view.colours[i] : 0;
    if (view.side != nullptr && view.side[i] != 0)
      out[i] = RampIndex(w); // even where transparent
    else if (view.alpha != nullptr && view.alpha[i] != 0)
      out[i] = Nearest(w);
  }
  return out;
}

} // namespace kq
