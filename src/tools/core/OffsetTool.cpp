/*
 * Moves every frame's offset by fixed amounts. ApplyOffsets writes the source offsets plus the
 * amounts into a copy and recomputes its canvas. ChangeOffsetFile loads, copies, applies and saves
 * back over the file.
 */
#include "tools/core/OffsetTool.h"

#include "base/Error.h"
#include "base/IntegerText.h"
#include "document/ChannelFile.h"

#include <string>

namespace kq {

namespace {

// Wraps through unsigned 16-bit arithmetic: 32767 plus 1 gives -32768, and an amount of 65537
// moves by 1.
int16_t Add16(int16_t value, int32_t amount) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint16_t>(value) + static_cast<uint16_t>(amount)));
}

} // namespace

int32_t OffsetAmountFromText(std::string_view text) {
  return ParseInteger(text).value_or(0);
}

void ApplyOffsets(const TKQ_File &source, TKQ_File &modified, int32_t dx, int32_t dy) {
  if (source.FrameCount() != modified.FrameCount())
    throw Error("cannot move the frames of a copy with " + std::to_string(modified.FrameCount()) +
                " frames by those of a file with " + std::to_string(source.FrameCount()));
  for (int i = 0; i < source.FrameCount(); ++i) {
    const TChannelFrame &from = source.GetFrame(i);
    TChannelFrame &to = modified.GetFrame(i);
    to.X = Add16(from.X, dx);
    to.Y = Add16(from.Y, dy);
  }
  // The offsets changed, so the canvas is sized again from them.
  modified.ComputeCanvasSize();
}

void ChangeOffsetFile(const std::filesystem::path &fileName, int32_t dx, int32_t dy) {
  TKQ_File source('Z');
  source.LoadFromFile(fileName);
  // The copy is written; source keeps the offsets the sums are taken from.
  TKQ_File modified = source;
  ApplyOffsets(source, modified, dx, dy);
  modified.SaveToFile(fileName);
}

} // namespace kq
