/*
 * Converts extra data points between the panel's pixel coordinates and the frame's centre-relative
 * storage, checks the panel's fields, and writes and reads list lines. The frame-level functions
 * add, overwrite and remove 6-byte points in the frame's block.
 */
#include "editor/core/ExtraDataPoints.h"

#include "base/Error.h"
#include "base/IntegerText.h"

#include <algorithm>
#include <optional>

namespace kq {

namespace {

// a + b in 16-bit arithmetic: only the low 16 bits of each count.
int16_t Add16(int64_t a, int64_t b) {
  // Going through unsigned 64-bit values keeps the wrap defined: 32767 + 1 gives -32768.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)));
}

// One part of a list line, then the line without it, its comma and the blank after it.
int32_t TakeNumber(std::string_view &rest) {
  const size_t comma = rest.find(',');
  const std::string_view part = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
  // The 2 skips the comma and the blank after it: "12, 34, 5" gives 12 and leaves "34, 5". Without
  // a comma the part is empty (0) and one character is dropped.
  const size_t cut = comma == std::string_view::npos ? 1 : comma + 2;
  rest.remove_prefix(std::min(cut, rest.size()));
  return ParseInteger(part).value_or(0);
}

} // namespace

TExtraDataPoint StoredPoint(const TShownPoint &shown, uint16_t width, uint16_t height) {
  // On a frame 100 by 60, shown (10, 20) is stored as (-40, -10); z is only cut to 16 bits.
  return {Add16(shown.X, -(width / 2)), Add16(shown.Y, -(height / 2)), Add16(shown.Z, 0)};
}

namespace {

// One field's number: 0 when empty, else a whole number from low to 32767.
int32_t FieldValue(std::string_view text, const char *field, int32_t low) {
  std::string_view trimmed = text;
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
    trimmed.remove_prefix(1);
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
    trimmed.remove_suffix(1);
  if (trimmed.empty())
    return 0;
  const std::optional<int32_t> value = ParseInteger(trimmed);
  if (!value || *value < low || *value > 32767)
    throw Error("The " + std::string(field) + " value " + std::string(trimmed) +
                " cannot be stored: " + field + " must be a whole number from " + std::to_string(low) +
                " to 32767. Nothing was changed.");
  return *value;
}

} // namespace

TExtraDataPoint StoredPointFromFields(std::string_view x, std::string_view y, std::string_view z,
                                      uint16_t width, uint16_t height) {
  // The low bound keeps the stored value from wrapping: for a width of 100, x must be at least
  // -32718, which stores as -32768.
  const TShownPoint shown{FieldValue(x, "x", -32768 + width / 2), FieldValue(y, "y", -32768 + height / 2),
                          FieldValue(z, "z", -32768)};
  return StoredPoint(shown, width, height);
}

TShownPoint ShownPoint(const TExtraDataPoint &stored, uint16_t width, uint16_t height) {
  return {Add16(stored.X, width / 2), Add16(stored.Y, height / 2), stored.Z};
}

std::string ExtraDataLine(const TExtraDataPoint &stored, uint16_t width, uint16_t height) {
  const TShownPoint p = ShownPoint(stored, width, height);
  return std::to_string(p.X) + ", " + std::to_string(p.Y) + ", " + std::to_string(p.Z);
}

TShownPoint ParseExtraDataLine(std::string_view line) {
  TShownPoint p;
  p.X = TakeNumber(line);
  p.Y = TakeNumber(line);
  // The third part is the whole rest; text after the number makes it 0.
  p.Z = ParseInteger(line).value_or(0);
  return p;
}

size_t AddExtraPoint(TKQFFrame &frame, const TExtraDataPoint &point) {
  const size_t index = frame.ExtraPointCount();
  if (index >= MaxExtraPoints)
    throw Error("This frame already holds " + std::to_string(MaxExtraPoints) +
                " extra data points, the most a sprite file can store for one frame.");
  // The index equals the count, so SetExtraPoint writes just past the last whole point.
  frame.SetExtraPoint(index, point); // grows the block to hold it

  return index;
}

bool EditExtraPoint(TKQFFrame &frame, size_t index, const TExtraDataPoint &point) {
  if (index >= frame.ExtraPointCount())
    return false;
  frame.SetExtraPoint(index, point);
  return true;
}

int DeleteExtraPoint(TKQFFrame &frame, size_t index) {
  const size_t count = frame.ExtraPointCount();
  if (index < count) {
    // The last point takes any stray bytes after it along: the block is then empty.
    if (count == 1) {
      frame.ExtraData.clear();
    } else {
      // Each point is 6 bytes, so point index starts at byte index * 6.
      const auto at = frame.ExtraData.begin() + static_cast<std::ptrdiff_t>(index * 6);
      frame.ExtraData.erase(at, at + 6);
    }
  }
  const size_t left = frame.ExtraPointCount();
  // Deleting index 2 of 3 leaves 2 points and selects 1; an index past the end selects the last
  // point without changing anything.
  return left == 0 ? -1 : static_cast<int>(std::min(index, left - 1));
}

} // namespace kq
