#include "anim/WebPAnimWriter.h"

#include "base/Error.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <string>

namespace kq {

struct TWebPAnimWriter::TEncoder {
  WebPAnimEncoder *Encoder = nullptr;
  WebPConfig Config{};
  ~TEncoder() {
    if (Encoder != nullptr)
      WebPAnimEncoderDelete(Encoder);
  }
};

namespace {

// Lossless effort: libwebp's method and quality. Sprites are small and flat; the
// fastest settings already pack them well, and the higher ones cost several times the
// time for a few per cent.
constexpr int kMethod = 0;
constexpr float kQuality = 10.0f;

// The file's frame count, read back from its container.
int CountFrames(const WebPData &data) {
  WebPDemuxer *demux = WebPDemux(&data);
  if (demux == nullptr)
    return 0;
  const int count = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
  WebPDemuxDelete(demux);
  return count;
}

} // namespace

TWebPAnimWriter::TWebPAnimWriter(int width, int height, bool loopForever, uint32_t backgroundArgb)
    : encoder_(std::make_unique<TEncoder>()), width_(width), height_(height) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&encoder_->Config))
    throw Error("WebP: the library does not match the version the program was built for");
  options.anim_params.loop_count = loopForever ? 0 : 1;
  options.anim_params.bgcolor = backgroundArgb;
  options.allow_mixed = 0;
  encoder_->Config.lossless = 1;
  encoder_->Config.method = kMethod;
  encoder_->Config.quality = kQuality;
  // The colour under a fully transparent pixel is not kept: it cannot be seen.
  encoder_->Config.exact = 0;
  encoder_->Encoder = WebPAnimEncoderNew(width, height, &options);
  if (encoder_->Encoder == nullptr)
    throw Error("WebP: not enough memory to start the encoder");
}

TWebPAnimWriter::~TWebPAnimWriter() = default;

void TWebPAnimWriter::Add(Image &frame, int64_t startMs) {
  if (frame.width() != width_ || frame.height() != height_)
    throw Error("WebP: a frame of the wrong size");
  WebPPicture picture;
  if (!WebPPictureInit(&picture))
    throw Error("WebP: the library does not match the version the program was built for");
  // The encoder reads 0xAARRGGBB words in native order, which is what Image holds.
  picture.use_argb = 1;
  picture.width = width_;
  picture.height = height_;
  picture.argb = frame.data();
  picture.argb_stride = width_;
  const int ok =
      WebPAnimEncoderAdd(encoder_->Encoder, &picture, static_cast<int>(startMs), &encoder_->Config);
  // The picture points into the frame; nothing of it is ours to free.
  if (!ok)
    throw Error(std::string("WebP: cannot encode a frame: ") + WebPAnimEncoderGetError(encoder_->Encoder));
}

void TWebPAnimWriter::Finish(int64_t endMs, const TByteSink &sink) {
  if (!WebPAnimEncoderAdd(encoder_->Encoder, nullptr, static_cast<int>(endMs), &encoder_->Config))
    throw Error(std::string("WebP: cannot end the animation: ") + WebPAnimEncoderGetError(encoder_->Encoder));
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder_->Encoder, &data))
    throw Error(std::string("WebP: cannot assemble the file: ") + WebPAnimEncoderGetError(encoder_->Encoder));
  struct TFree {
    WebPData &Data;
    ~TFree() { WebPDataClear(&Data); }
  } release{data};
  framesWritten_ = CountFrames(data);
  sink(data.bytes, data.size);
}

} // namespace kq
