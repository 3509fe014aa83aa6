/*
 * Rescales depth planes. MeasureZRange finds the file's depth range, NewZRange limits the
 * requested range, and ZRangeTable maps every old depth to a new one. ApplyZRange runs the table
 * over each frame of a copy. ChangeZRangeFile checks for depth planes with RequireDepthPlanes,
 * chains these on the loaded file and saves it.
 */
#include "tools/core/ZBufferTool.h"

#include "base/Error.h"
#include "base/IntegerText.h"
#include "document/ChannelFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kq {

TFileZRange MeasureZRange(const TKQ_File &file) {
  // Measured over the box part that lies on the canvas; every other canvas pixel is a
  // 0, so the whole canvas is never expanded (offsets can make it huge).
  TFileZRange range;
  if (file.Width <= 0 || file.Height <= 0)
    return range;
  const int64_t canvas = int64_t{file.Width} * file.Height;
  for (const TChannelFrame &frame : file.Frames) {
    // A frame without a full depth plane reads as zeros, so the minimum becomes 0.
    if (frame.ZValues.size() != frame.BoxSize()) {
      range.FileMinZ = 0;
      continue;
    }
    int64_t covered = 0;
    ForEachBoxRow(file.Width, file.Height, frame, [&](size_t, size_t from, size_t count) {
      const uint8_t *row = frame.ZValues.data() + from;
      const auto [lo, hi] = std::minmax_element(row, row + count);
      range.FileMinZ = std::min(range.FileMinZ, *lo);
      range.FileMaxZ = std::max(range.FileMaxZ, *hi);
      covered += static_cast<int64_t>(count);
    });
    // Fewer measured pixels than the canvas holds means some canvas pixel is an unmeasured 0.
    if (covered < canvas)
      range.FileMinZ = 0;
  }
  return range;
}

TNewZRange NewZRange(int64_t newMin, int64_t newMax) {
  newMax = std::min<int64_t>(newMax, 255);
  // With -5 and 100, the minimum stays -5, so NewMin becomes 251 and NewRange (100 - 251) & 0xFF =
  // 105.
  newMin = std::min<int64_t>(newMin, (newMax & 0xFF) - 1);
  TNewZRange range;
  range.NewMin = static_cast<uint8_t>(newMin & 0xFF);
  range.NewRange = static_cast<uint8_t>((newMax - range.NewMin) & 0xFF);
  return range;
}

TNewZRange NewZRangeFromText(std::string_view minText, std::string_view maxText) {
  return NewZRange(ParseInteger(minText).value_or(0), ParseInteger(maxText).value_or(255));
}

std::array<uint8_t, 256> ZRangeTable(const TFileZRange &file, const TNewZRange &range) {
  std::array<uint8_t, 256> table{};
  // Kept to 8 bits: an unmeasured range of 255..0 gives 1, not -255.
  const int oldRange = (file.FileMaxZ - file.FileMinZ) & 0xFF;
  // z starts at 1, so table[0] keeps its zero-initialised 0.
  for (int z = 1; z < 256; ++z) {
    // A depth below the measured minimum cannot come from a measured file; it counts
    // as the minimum rather than going negative.
    const int64_t above = std::max(0, z - file.FileMinZ);
    // With a file range of 40..200 (old range 160) and a new range of 0 plus 255, z = 120 gives 80
    // * 255 / 160 = 127.
    const int64_t value = oldRange == 0 ? range.NewMin : above * range.NewRange / oldRange + range.NewMin;
    table[static_cast<size_t>(z)] = static_cast<uint8_t>(std::min<int64_t>(value, 255));
  }
  return table;
}

bool HasDepthPlanes(const TKQ_File &file) {
  return std::any_of(file.Frames.begin(), file.Frames.end(),
                     [](const TChannelFrame &f) { return !f.ZValues.empty(); });
}

void RequireDepthPlanes(const TKQ_File &file, const std::filesystem::path &fileName) {
  if (!HasDepthPlanes(file))
    throw Error(fileName, file.ChannelType == 'Z'
                              ? std::string("its frames have no depth plane to change")
                              : std::string("not a z-buffer file (its channel type is ") + file.ChannelType +
                                    "), so it has no depth plane to change");
}

TAppliedZRange AppliedZRange(const TNewZRange &range) {
  // The sum is taken in int, so 251 plus 105 gives 356, capped to 255.
  return {range.NewMin, std::min(255, range.NewMin + range.NewRange)};
}

void ApplyZRange(const TKQ_File &source, TKQ_File &modified, const TFileZRange &file,
                 const TNewZRange &range) {
  if (source.FrameCount() != modified.FrameCount())
    throw Error("cannot rescale the depths of a copy with " + std::to_string(modified.FrameCount()) +
                " frames from a file with " + std::to_string(source.FrameCount()));
  const std::array<uint8_t, 256> table = ZRangeTable(file, range);
  for (int i = 0; i < source.FrameCount(); ++i) {
    const TChannelFrame &from = source.GetFrame(i);
    TChannelFrame &to = modified.GetFrame(i);
    if (from.ZValues.empty())
      continue;
    // The copy's plane takes the source's length before the table is applied.
    to.ZValues.resize(from.ZValues.size());
    std::transform(from.ZValues.begin(), from.ZValues.end(), to.ZValues.begin(),
                   [&table](uint8_t z) { return table[z]; });
  }
}

void ChangeZRangeFile(const std::filesystem::path &fileName, int64_t newMin, int64_t newMax) {
  TKQ_File source('Z');
  source.LoadFromFile(fileName);
  RequireDepthPlanes(source, fileName);
  TKQ_File modified = source;
  // The range is measured on the unmodified source.
  ApplyZRange(source, modified, MeasureZRange(source), NewZRange(newMin, newMax));
  modified.SaveToFile(fileName);
}

} // namespace kq
