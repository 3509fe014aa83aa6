/*
 * Picks the frame reader for an animation held in memory by its signature: RIFF with WEBP at
 * offset 8 gets the WebP reader, GIF87a or GIF89a the GIF reader, and anything else is refused
 * with kq::Error.
 */
#include "anim/AnimDecoder.h"

#include "base/Error.h"

#include <cstring>

namespace kq {

namespace {

bool StartsWith(const std::vector<uint8_t> &bytes, size_t offset, const char *text) {
  const size_t n = std::strlen(text);
  return bytes.size() >= offset + n && std::memcmp(bytes.data() + offset, text, n) == 0;
}

} // namespace

// The reader is given the member bytes_, which outlives it because members are destroyed in
// reverse order.
TAnimDecoder::TAnimDecoder(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  if (StartsWith(bytes_, 0, "RIFF") && StartsWith(bytes_, 8, "WEBP"))
    reader_ = MakeWebPFrameReader(bytes_);
  else if (StartsWith(bytes_, 0, "GIF87a") || StartsWith(bytes_, 0, "GIF89a"))
    reader_ = MakeGifFrameReader(bytes_);
  else
    throw Error("not an animated WebP or GIF picture");
}

TAnimDecoder::~TAnimDecoder() = default;

} // namespace kq
