#pragma once

// Writing SHP files in either layout the reader knows, from frames of palette indices.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kq {

// The values of TSHP::SHPType.
enum class TShpLayout : uint8_t { TiberianDawn = 1, TiberianSun = 2 };

// "td" or "ts", as kqtool names them, and the name the reader's layout has.
const char *ShpLayoutKey(TShpLayout layout);
const char *ShpLayoutName(TShpLayout layout);

// One canvas-sized plane of palette indices per frame (0 transparent), rows top first.
struct TShpIndexFrames {
  int Width = 0;
  int Height = 0;
  std::vector<std::vector<uint8_t>> Frames;
};

// What either layout can hold: sizes and the frame count are 16-bit, and the Tiberian
// Dawn layout's offsets 24-bit.
inline constexpr int64_t MaxShpSide = 65535;
inline constexpr int64_t MaxShpFrames = 65535;
inline constexpr uint64_t MaxTDFileSize = 0xFFFFFF;

// Throws kq::Error (without a file name) when a canvas of width x height with that many
// frames cannot be written in the layout.
void CheckShpFits(int64_t width, int64_t height, int64_t frames, TShpLayout layout);

// Called after each frame is encoded, with the frames done and the frame count.
using TShpWriteProgress = std::function<void(int done, int total)>;

// The whole file. Tiberian Dawn / Red Alert layout: per frame the smallest of a
// Format80 key frame over the canvas, a Format40 delta over the last key frame (0x40)
// and, after such a delta, a Format40 delta over the frame before (0x20), chained as
// the games' own files chain them; with keyFramesOnly every frame is a key frame.
// Tiberian Sun / Red Alert 2 layout: each frame cut to the rectangle of its non-zero
// indices and stored as raw rows or zero-run lines, whichever is smaller; a frame
// without such an index has no data. In both, frames equal to an earlier one share its
// data (in the first layout, unless that one is a delta over the frame before it).
// Throws kq::Error when the frames
// do not fit the layout or a plane does not have the canvas size.
std::vector<uint8_t> WriteShp(const TShpIndexFrames &frames, TShpLayout layout, bool keyFramesOnly = false,
                              const TShpWriteProgress &progress = {});

} // namespace kq
