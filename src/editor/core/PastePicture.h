#pragma once

// What Paste accepts from the clipboard: a picture no larger than the PNG reader
// takes, whose size is read from the PNG header before any pixel is decoded.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kq {

struct TPictureSize {
  uint64_t Width = 0;
  uint64_t Height = 0;
};

// Width and height from a PNG's IHDR chunk; none when the bytes do not start like a PNG.
std::optional<TPictureSize> PngHeaderSize(std::span<const uint8_t> png);

// Why a clipboard picture of that size cannot be pasted (too many pixels in all, or
// too wide or too high), in words for the user; empty when it can.
std::string PastePictureSizeProblem(TPictureSize size);

// The message for clipboard PNG data that cannot be decoded.
inline constexpr const char *UnreadableClipboardPng =
    "The clipboard picture cannot be read: it is not a complete PNG image.";

} // namespace kq
