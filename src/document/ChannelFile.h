#pragma once

// Companion channel files: the z-buffer sprite (.kqz, type Z), the plain sprite
// (.kqx, type X), the shadow (.kqs, type S) and the rarely seen colour-and-alpha
// type A. Each frame is a box cut out of the canvas, placed by an offset from the
// canvas centre and packed with a run-length code of its type.
#include "colour/Palette16.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kq {

class FileReader;

// One stored frame. Box planes are row-major, FrameWidth entries per row; an empty
// plane is an absent one (and reads as all zero wherever a plane is needed).
struct TChannelFrame {
  // Z, X: palette index per pixel, 0 = transparent. S: non-zero = shadow pixel.
  // A: three bytes per pixel in the order red, green, blue.
  std::vector<uint8_t> Pixels;
  std::vector<uint8_t> ZValues;     // one z-buffer value per pixel (written by type Z only)
  std::vector<uint8_t> AlphaValues; // type A only: alpha per pixel
  // The raw extra block as stored: bytes 0-3 are X and Y, then packed 6-byte extra
  // data points. Empty = no block at all (offset 0, 0).
  std::vector<uint8_t> Extra;
  int16_t X = 0;           // box left edge minus Width div 2
  int16_t Y = 0;           // box top edge minus Height div 2
  uint16_t FrameWidth = 0; // box size in pixels
  uint16_t FrameHeight = 0;

  uint16_t ExtraSize() const { return static_cast<uint16_t>(Extra.size()); }
  size_t BoxSize() const { return size_t{FrameWidth} * FrameHeight; }
};

// Calls fn(canvas index, box index, count) for each box row's part that lies on the
// canvas.
template <class Fn> void ForEachBoxRow(int32_t width, int32_t height, const TChannelFrame &frame, Fn fn) {
  if (width <= 0 || height <= 0)
    return;
  const int64_t left = int64_t{width} / 2 + frame.X;
  const int64_t top = int64_t{height} / 2 + frame.Y;
  const int64_t x0 = std::max<int64_t>(0, left);
  const int64_t x1 = std::min<int64_t>(width, left + frame.FrameWidth);
  if (x0 >= x1)
    return;
  for (int64_t j = 0; j < frame.FrameHeight; ++j) {
    const int64_t y = top + j;
    if (y < 0 || y >= height)
      continue;
    fn(static_cast<size_t>(y * width + x0), static_cast<size_t>(j * frame.FrameWidth + (x0 - left)),
       static_cast<size_t>(x1 - x0));
  }
}

class TKQ_File {
public:
  static constexpr int MaxFrames = 65535;

  // An empty file of that type letter (stored in upper case), no frames, size 0 x 0.
  explicit TKQ_File(char channelType);

  std::vector<TChannelFrame> Frames;
  char ChannelType = 'Z';
  // Canvas size: set by ComputeCanvasSize after reading, or by the caller before
  // StoreFrame (offsets are measured from the centre of that canvas).
  int32_t Width = 0;
  int32_t Height = 0;
  // Reading takes only the first frame.
  bool PreviewOnly = false;

  // The type letter for a target file name: ".kqs" gives S, ".kqx" gives X, any
  // other extension Z (compared in lower case).
  static char TypeForFileName(const std::filesystem::path &fileName);

  void Clear() { Frames.clear(); }
  // Appends frames with every field zero (no planes, box 0 x 0, offset 0, 0, no extra).
  void AddFrames(int count);
  // Throws kq::Error for an index outside 0..FrameCount()-1.
  TChannelFrame &GetFrame(int index);
  const TChannelFrame &GetFrame(int index) const;
  int FrameCount() const { return static_cast<int>(Frames.size()); }

  // Reading replaces the frames and the type letter, then computes the canvas size.
  // Truncated or impossible records are a kq::Error naming the file and the frame;
  // damaged run-length data only leaves the rest of that frame's planes zero.
  void LoadFromFile(const std::filesystem::path &fileName);
  // The same reader over bytes in memory; name is used in error messages.
  void LoadFromMemory(std::span<const uint8_t> data, const std::string &name);
  // Saving replaces the target only after a full write. Writing puts X and Y into
  // the first 4 bytes of every frame's Extra block.
  void SaveToFile(const std::filesystem::path &fileName);
  std::vector<uint8_t> SaveToBytes();

  // Canvas size from the boxes and their offsets; 0 x 0 without frames.
  void ComputeCanvasSize();

  // Crops a canvas-sized (Width x Height) index plane and second plane to the box of
  // the non-zero bytes of the index plane and stores them as frame index, with a new
  // 4-byte Extra block. An all-zero plane gives a box of the whole canvas. The second
  // plane may be empty (the frame then has no ZValues).
  void StoreFrame(int index, std::span<const uint8_t> indexPlane, std::span<const uint8_t> secondPlane);
  // The same into a frame held elsewhere (it reads only Width and Height, so frames
  // may be cropped on several threads at once).
  void CropFrame(TChannelFrame &frame, std::span<const uint8_t> indexPlane,
                 std::span<const uint8_t> secondPlane) const;

  // The bytes WriteTo writes, in two pieces, for writers that make frames one by one:
  // the head of a file of frameCount frames, and the record of frame index (which
  // gets X and Y into the first 4 bytes of its Extra block, as WriteTo does).
  std::vector<uint8_t> HeadBytes(size_t frameCount) const;
  std::vector<uint8_t> FrameRecord(int index, TChannelFrame &frame) const;

  // Full-canvas planes of frame index (Width x Height, row-major; ChannelPlanes.cpp).
  // Box pixels that fall outside the canvas are left out.
  std::vector<TRGBTriple> ExpandColors24(int index, const TTriplePalette &palette) const;
  std::vector<uint16_t> ExpandColors16(int index, const TPalette16 &palette) const;
  // 0 outside the box and at transparent pixels, 255 elsewhere (127 for type S);
  // type A gives its alpha values.
  std::vector<uint8_t> ExpandAlpha(int index) const;
  std::vector<uint8_t> ExpandZBuffer(int index) const;
  // 255 where the pixel's palette index is 1-24, else 0 (always 0 for type A).
  std::vector<uint8_t> ExpandSideCols(int index) const;

  // The run-length code of this file's type. DecodeFrame fills fresh, zeroed box
  // planes of the frame from data; it never reads past data nor writes past a plane.
  // EncodeFrame needs the frame's planes to be box-sized or empty.
  std::vector<uint8_t> EncodeFrame(const TChannelFrame &frame) const;
  void DecodeFrame(TChannelFrame &frame, std::span<const uint8_t> data) const;

private:
  void LoadFrom(FileReader &in);
  // Reads one record into frame and returns its data, still encoded (empty for a
  // frame without pixel planes).
  std::vector<uint8_t> ReadFrame(FileReader &in, int index, TChannelFrame &frame) const;
  void WriteTo(const std::function<void(const uint8_t *, size_t)> &sink);
};

} // namespace kq
