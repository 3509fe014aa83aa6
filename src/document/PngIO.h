#pragma once

// PNG files in and out of the core's Image (straight-alpha 0xAARRGGBB).
#include "raster/Image.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kq {

// Largest picture the loader accepts: each side at most 65535 pixels and at most
// 2^28 pixels (1 GiB of Image) in all.
constexpr uint32_t MaxPngSide = 65535;
constexpr uint64_t MaxPngPixels = uint64_t{1} << 28;

// Loads any PNG (palette, grey, grey with alpha, RGB, RGBA, 1- to 16-bit, tRNS,
// interlaced) as 8 bits per channel with straight alpha; pictures without alpha come
// out opaque. Colour values are taken as stored (no gamma conversion). Any fault is a
// kq::Error naming the file.
Image LoadPng(const std::filesystem::path &fileName);
// The same over bytes in memory; name is used in error messages.
Image LoadPngFromMemory(std::span<const uint8_t> data, const std::string &name);

// Writes the picture as EncodePng encodes it (8-bit RGBA, not interlaced). The target
// is replaced only after a full write.
void SavePng(const Image &image, const std::filesystem::path &fileName);

} // namespace kq
