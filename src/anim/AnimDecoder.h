#pragma once

// Plays back an animated WebP or GIF held in memory, one frame after the other, as a
// viewer shows it: each frame is composed over what the frames before it left on the
// screen. Holds the file's bytes and one or two screens, never the whole animation.
#include "raster/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kq {

// Pictures larger than this many pixels (8192 x 8192) are refused rather than played:
// the player holds two or three screens of them.
inline constexpr int64_t MaxPlayerPixels = int64_t{1} << 26;

// One way of reading frames; AnimDecoder.cpp picks it by the file's signature.
class TAnimFrameReader {
public:
  virtual ~TAnimFrameReader() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The screen after the next frame and how long it shows; false after the last frame.
  virtual bool Next(Image &screen, int &durationMs) = 0;
  virtual void Rewind() = 0;
};

class TAnimDecoder {
public:
  // Throws kq::Error when the bytes are neither a WebP nor a GIF it can read.
  explicit TAnimDecoder(std::vector<uint8_t> bytes);
  ~TAnimDecoder();
  TAnimDecoder(const TAnimDecoder &) = delete;
  TAnimDecoder &operator=(const TAnimDecoder &) = delete;

  int Width() const { return reader_->Width(); }
  int Height() const { return reader_->Height(); }
  // screen gets the picture (straight alpha) after the next frame; durationMs how long
  // it stays. False after the last frame; Rewind starts again from the first. Throws
  // kq::Error for damaged data.
  bool Next(Image &screen, int &durationMs) { return reader_->Next(screen, durationMs); }
  void Rewind() { reader_->Rewind(); }
  size_t ByteCount() const { return bytes_.size(); }

private:
  std::vector<uint8_t> bytes_;
  std::unique_ptr<TAnimFrameReader> reader_;
};

// The readers, over bytes that stay put while they live.
std::unique_ptr<TAnimFrameReader> MakeWebPFrameReader(const std::vector<uint8_t> &bytes);
std::unique_ptr<TAnimFrameReader> MakeGifFrameReader(const std::vector<uint8_t> &bytes);

} // namespace kq
