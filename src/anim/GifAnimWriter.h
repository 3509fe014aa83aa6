#pragma once

// An animated GIF written frame by frame into a byte sink. Frames come as palette
// indices of the sprite's size; the writer enlarges them by the scale as it writes.
//
// Each frame after the first is cropped to the rectangle that differs from what the
// screen shows before it, and pixels of that rectangle that stay the same are written
// transparent (they let the old pixel through, and runs of them pack well). Where a
// pixel must turn transparent, drawing over it cannot do it: the frame before is then
// disposed "to background" (cleared to transparent) over a rectangle grown to cover
// those pixels. A frame equal to the one before only lengthens that one's delay. The
// writer therefore holds one frame back until it knows the next.
#include "anim/AnimSink.h"
#include "anim/GifPalette.h"
#include "raster/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kq {

class TGifAnimWriter {
public:
  // width x height is the frames' size; the picture is scale times larger. Throws
  // kq::Error when giflib refuses (the sink's own errors pass through as they are).
  TGifAnimWriter(TByteSink sink, int width, int height, int scale, const TGifPalette &palette,
                 bool loopForever);
  ~TGifAnimWriter();
  TGifAnimWriter(const TGifAnimWriter &) = delete;
  TGifAnimWriter &operator=(const TGifAnimWriter &) = delete;

  // frame holds width x height indices; delay is in 1/100 s (1 .. 65535).
  void Add(std::vector<uint8_t> frame, int delay);
  // Writes the frame held back and the end of the file.
  void Finish();
  // The frames the file holds (known in full after Finish).
  int FramesWritten() const { return framesWritten_; }

private:
  struct TGif;

  // Disposal of the held frame given the frame that follows it; may grow its rectangle.
  int Settle(const std::vector<uint8_t> &next);
  void WriteHeld(int disposal);
  TRect ChangedRect(const std::vector<uint8_t> &before, const std::vector<uint8_t> &after) const;
  void Check(int result, const char *what);

  std::unique_ptr<TGif> gif_;
  int width_, height_, scale_;
  uint8_t transparent_;
  bool loop_;
  // The held frame, the screen before it and the rectangle it will be written over.
  std::vector<uint8_t> held_;
  std::vector<uint8_t> before_;
  TRect rect_;
  int heldDelay_ = 0;
  bool holding_ = false;
  // The first frame, which follows the last one when the animation loops.
  std::vector<uint8_t> first_;
  std::vector<uint8_t> line_;
  int framesWritten_ = 0;
  bool finished_ = false;
};

} // namespace kq
