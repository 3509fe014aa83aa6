#pragma once

// A lossless animated WebP made with libwebp's animation encoder: every pixel whose
// alpha is above 0 keeps its colour and alpha exactly; fully transparent pixels stay
// transparent. The encoder keeps the frame before for its comparisons and the frames
// it encoded (compressed) until Finish assembles the file.
#include "anim/AnimSink.h"
#include "raster/Image.h"

#include <cstdint>
#include <memory>

namespace kq {

class TWebPAnimWriter {
public:
  // Throws kq::Error when libwebp cannot start.
  TWebPAnimWriter(int width, int height, bool loopForever, uint32_t backgroundArgb);
  ~TWebPAnimWriter();
  TWebPAnimWriter(const TWebPAnimWriter &) = delete;
  TWebPAnimWriter &operator=(const TWebPAnimWriter &) = delete;

  // frame has the animation's size; it shows from startMs until the next frame's start.
  void Add(Image &frame, int64_t startMs);
  // Ends the last frame at endMs and gives the whole file to sink.
  void Finish(int64_t endMs, const TByteSink &sink);
  // The frames of the file once it is finished (repeats of a frame are merged).
  int FramesWritten() const { return framesWritten_; }

private:
  struct TEncoder;
  std::unique_ptr<TEncoder> encoder_;
  int width_, height_;
  int framesWritten_ = 0;
};

} // namespace kq
