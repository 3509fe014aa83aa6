// Frames of a WebP file through libwebp's animation decoder, which composes them.
#include "anim/AnimDecoder.h"
#include "base/Error.h"

#include <webp/demux.h>

#include <bit>
#include <cstring>
#include <string>

namespace kq {

namespace {

// Hands out whole canvases one at a time: libwebp's animation decoder blends each frame onto the
// canvas before it, so Next only copies the result and turns timestamps into durations.
class TWebPFrameReader final : public TAnimFrameReader {
public:
  explicit TWebPFrameReader(const std::vector<uint8_t> &bytes) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
      throw Error("WebP: the library does not match the version the program was built for");
    // Image holds 0xAARRGGBB words in native order: bytes B, G, R, A on little-endian
    // machines, A, R, G, B on big-endian ones.
    options.color_mode = std::endian::native == std::endian::little ? MODE_BGRA : MODE_ARGB;
    options.use_threads = 0;
    WebPData data{bytes.data(), bytes.size()};
    // The canvas size first, from the container alone, before any screen is allocated.
    WebPDemuxer *demux = WebPDemux(&data);
    if (demux == nullptr)
      throw Error("WebP: the picture cannot be read");
    const int64_t w = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
    const int64_t h = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    WebPDemuxDelete(demux);
    // The product is taken in 64 bits, so a 100000 x 100000 canvas gives 10000000000 and is
    // refused, not wrapped. The check runs before WebPAnimDecoderNew, which is what allocates the
    // canvas.
    if (w <= 0 || h <= 0 || w * h > MaxPlayerPixels)
      throw Error("WebP: the picture's size " + std::to_string(w) + " x " + std::to_string(h) +
                  " cannot be shown");
    decoder_ = WebPAnimDecoderNew(&data, &options);
    if (decoder_ == nullptr)
      throw Error("WebP: the picture cannot be read");
    WebPAnimInfo info;
    // The decoder is deleted here by hand: a throwing constructor never reaches the destructor.
    if (!WebPAnimDecoderGetInfo(decoder_, &info)) {
      WebPAnimDecoderDelete(decoder_);
      throw Error("WebP: the picture cannot be read");
    }
    width_ = static_cast<int>(info.canvas_width);
    height_ = static_cast<int>(info.canvas_height);
  }
  ~TWebPFrameReader() override { WebPAnimDecoderDelete(decoder_); }
  TWebPFrameReader(const TWebPFrameReader &) = delete;
  TWebPFrameReader &operator=(const TWebPFrameReader &) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  // Returns false once the frames run out. durationMs is the gap between successive timestamps, so
  // timestamps 100 then 250 give durations 100 and 150.
  bool Next(Image &screen, int &durationMs) override {
    if (!WebPAnimDecoderHasMoreFrames(decoder_))
      return false;
    uint8_t *pixels = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder_, &pixels, &timestamp))
      throw Error("WebP: a frame cannot be read");
    // A screen that already has the canvas size keeps its buffer from frame to frame and is not
    // resized.
    if (screen.width() != width_ || screen.height() != height_ || screen.isNull())
      screen.resize(width_, height_);
    // Width x height x 4 bytes, laid out in the colour mode chosen in the constructor, so the
    // bytes are already Image's native 0xAARRGGBB words.
    std::memcpy(screen.data(), pixels, screen.pixelCount() * 4);
    durationMs = timestamp - lastTimestamp_;
    lastTimestamp_ = timestamp;
    return true;
  }

  // lastTimestamp_ goes back to 0 with the decoder, so the first duration after a rewind is again
  // the first frame's own timestamp.
  void Rewind() override {
    WebPAnimDecoderReset(decoder_);
    lastTimestamp_ = 0;
  }

private:
  WebPAnimDecoder *decoder_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int lastTimestamp_ = 0;
};

} // namespace

// Throws kq::Error when the bytes cannot be read or the canvas exceeds MaxPlayerPixels.
std::unique_ptr<TAnimFrameReader> MakeWebPFrameReader(const std::vector<uint8_t> &bytes) {
  return std::make_unique<TWebPFrameReader>(bytes);
}

} // namespace kq
