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

enum class PngFilter { None, Sub, Up, Average, Paeth, All };

// Saving is tuned for speed. On rendered sprite frames (flat areas, few colours) no
// filter beats every row filter in both speed and size, and zlib level 1 writes about
// 3x faster than level 6 for files about 1.7x larger (bench_companion, SavePng).
struct PngSaveOptions {
  int ZlibLevel = 1;
  PngFilter Filter = PngFilter::None;
};

// Writes an 8-bit RGBA, non-interlaced PNG. The target is replaced only after a full
// write.
void SavePng(const Image &image, const std::filesystem::path &fileName, const PngSaveOptions &options = {});
std::vector<uint8_t> SavePngToMemory(const Image &image, const PngSaveOptions &options = {});

} // namespace kq
