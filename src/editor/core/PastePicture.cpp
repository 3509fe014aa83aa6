/*
 * Reads a PNG's width and height straight from the fixed header bytes and checks them against the
 * PNG reader's limits. This lets a clipboard picture that is too large be refused with a message
 * before any pixel is decoded.
 */
#include "editor/core/PastePicture.h"

#include "document/PngIO.h"

#include <array>
#include <cstring>

namespace kq {

std::optional<TPictureSize> PngHeaderSize(std::span<const uint8_t> png) {
  // Signature (8), IHDR length (4) and type (4), then width and height big-endian.
  constexpr std::array<uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || std::memcmp(png.data(), signature.data(), signature.size()) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0)
    return std::nullopt;
  // Widened to 64 bits so that the product of two header values cannot overflow in
  // PastePictureSizeProblem.
  const auto be32 = [&](size_t at) {
    return uint64_t{png[at]} << 24 | uint64_t{png[at + 1]} << 16 | uint64_t{png[at + 2]} << 8 | png[at + 3];
  };
  return TPictureSize{be32(16), be32(20)};
}

std::string PastePictureSizeProblem(TPictureSize size) {
  const std::string picture = "The clipboard picture of " + std::to_string(size.Width) + " x " +
                              std::to_string(size.Height) + " pixels";
  const uint64_t pixels = size.Width * size.Height;
  // The side limits are tested before the pixel count, so a picture over both is reported by its
  // side; when both sides are too large, the width is the one named.
  if (size.Width > MaxPngSide || size.Height > MaxPngSide)
    return picture + " is too large to paste: a picture may be at most " + std::to_string(MaxPngSide) +
           " pixels " + (size.Width > MaxPngSide ? "wide." : "high.");
  if (pixels > MaxPngPixels)
    return picture + " is too large to paste: it has " + std::to_string(pixels) +
           " pixels, and a picture may have at most " + std::to_string(MaxPngPixels) + ".";
  return {};
}

} // namespace kq
