#pragma once

// Writing SHP files in either layout the reader knows, from frames of palette indices.
#include "shp/core/ShpLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kq {

// "td" or "ts", as kqtool names them, and the name the reader's layout has.
const char *ShpLayoutKey(TShpLayout layout);
const char *ShpLayoutName(TShpLayout layout);

// One canvas-sized plane of palette indices per frame (0 transparent), rows top first.
struct TShpIndexFrames {
  int Width = 0;
  int Height = 0;
  std::vector<std::vector<uint8_t>> Frames;
};

// Throws kq::Error (without a file name) when a canvas of width x height with that many
// frames cannot be written in the layout.
void CheckShpFits(int64_t width, int64_t height, int64_t frames, TShpLayout layout);

// Called after each frame is encoded, with the frames done and the frame count.
using TShpWriteProgress = std::function<void(int done, int total)>;

// The whole file. Tiberian Dawn / Red Alert layout: per frame the smallest of a
// Format80 key frame over the canvas, a Format40 delta over the latest key frame that
// starts below 64 KiB (0x40; readers take its reference as 16 bits) and, after such a
// delta, a Format40 delta over the frame before (0x20), chained as the games' own files
// chain them; with keyFramesOnly every frame is a key frame. Every frame has data at an
// offset of its own, since readers find frames by their offsets.
// Tiberian Sun / Red Alert 2 layout: each frame cut to the rectangle of its non-zero
// indices and stored as raw rows or zero-run lines, whichever is smaller; a frame
// without such an index has no data (0 x 0, type 1, as in the games' files); frames
// whose rows are equal to an earlier frame's share its data.
// Throws kq::Error when the frames do not fit the layout or a plane does not have the
// canvas size.
std::vector<uint8_t> WriteShp(const TShpIndexFrames &frames, TShpLayout layout, bool keyFramesOnly = false,
                              const TShpWriteProgress &progress = {});

} // namespace kq
