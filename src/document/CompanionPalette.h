#pragma once

#include "colour/Palette16.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kq {

class TKQF;
struct TKQFFrame;

// First palette index left to the sprite's own colours for the three save switches:
// 1 plain, 25 with the side-colour ramp, 49 with the unit shades, 169 with the
// unit-fall shades. "Is unit" counts only with side colours, "unit fall" only with both.
int CompanionReservedEntries(bool hasSideColours, bool isUnit, bool unitFall);

// The colour matching of TKQF::FlattenFrame for one palette, kept across frames: the
// nearest entry of each RGB565 word depends on nothing but the word and the palette,
// so it is searched once per distinct word and remembered. Frames may be flattened on
// several threads at once with one matcher: a word two threads search at the same
// time is remembered with the same answer by both.
class TCompanionMatcher {
public:
  TCompanionMatcher(const TTriplePalette &palette, bool hasSideColours);

  // Index of the nearest lookup entry (|dr|+|dg|+|db|, equal distances going to the
  // entry whose lightness is strictly closer, else to the lower index).
  uint8_t Nearest(uint16_t word) {
    const uint16_t known = nearest_[word].load(std::memory_order_relaxed);
    return known != kUnknown ? static_cast<uint8_t>(known - 1) : Search(word);
  }
  // Side-colour ramp index 1..24 whose grey is closest in lightness to the word.
  uint8_t RampIndex(uint16_t word) {
    const uint8_t known = ramp_[word].load(std::memory_order_relaxed);
    return known != 0 ? known : SearchRamp(word);
  }

  bool HasSideColours() const { return hasSideColours_; }

  // The frame as one palette index per pixel (Width x Height of doc); rebuilds a dirty
  // composite. An absent plane reads as transparent (colour) or unmarked (side colours).
  std::vector<uint8_t> Flatten(TKQF &doc, TKQFFrame &frame);

private:
  static constexpr uint16_t kUnknown = 0; // else the index + 1
  uint8_t Search(uint16_t word);
  uint8_t SearchRamp(uint16_t word);

  bool hasSideColours_;
  // 16-bit lanes so that the distance pass vectorises.
  std::array<int16_t, 256> red_{}, green_{}, blue_{}, lightness_{};
  std::array<uint8_t, 256> rampByLightness_{};
  std::unique_ptr<std::atomic<uint16_t>[]> nearest_; // per RGB565 word; kUnknown until searched
  std::unique_ptr<std::atomic<uint8_t>[]> ramp_;     // per RGB565 word; 0 until searched
};

} // namespace kq
