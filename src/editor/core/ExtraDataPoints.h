#pragma once

// The extra data points of a frame as the side panel lists and edits them. The panel
// shows x and y in the frame's pixel coordinates (0 at the left and top edge); the
// frame stores them relative to the centre (width div 2, height div 2). Both ways use
// 16-bit arithmetic, so values wrap at the limits of a signed 16-bit integer.
#include "document/KQF.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kq {

// A point in the panel's coordinates.
struct TShownPoint {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Z = 0;
  friend bool operator==(const TShownPoint &, const TShownPoint &) = default;
};

// The most points a frame can hold: 6 bytes each plus the 4-byte offset that a
// companion file puts in front of them must fit its 16-bit block size.
inline constexpr size_t MaxExtraPoints = (0xFFFF - 4) / 6;

TExtraDataPoint StoredPoint(const TShownPoint &shown, uint16_t width, uint16_t height);

// The panel's three fields as the point to store. An empty field is 0; any other text
// must be a whole number the point can hold without wrapping: z from -32768 to 32767,
// x and y also such that their distance from the centre fits (on a frame 100 wide, x
// from -32718 to 32767). Anything else is a kq::Error naming the field and the range.
TExtraDataPoint StoredPointFromFields(std::string_view x, std::string_view y, std::string_view z,
                                      uint16_t width, uint16_t height);
TShownPoint ShownPoint(const TExtraDataPoint &stored, uint16_t width, uint16_t height);

// The list line of a point: x + ", " + y + ", " + z in the panel's coordinates.
std::string ExtraDataLine(const TExtraDataPoint &stored, uint16_t width, uint16_t height);
// Reads a list line back: the first number is the text before the first ",", the
// comma and the character after it are dropped, the second number likewise, the
// third is the rest. A part that is no number counts as 0.
TShownPoint ParseExtraDataLine(std::string_view line);

// Appends a point after the last whole one and returns its index. Throws kq::Error
// when the frame already holds MaxExtraPoints.
size_t AddExtraPoint(TKQFFrame &frame, const TExtraDataPoint &point);
// Overwrites the point at index; false (nothing changed) when there is none.
bool EditExtraPoint(TKQFFrame &frame, size_t index, const TExtraDataPoint &point);
// Removes the point at index and returns the index of the point to select then: the
// one now at index, or the new last one; -1 when the frame has no point left (its
// block is then empty). Nothing changes for an index without a point.
int DeleteExtraPoint(TKQFFrame &frame, size_t index);

} // namespace kq
