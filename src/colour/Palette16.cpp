/*
 * Reads and writes .p16 palettes, which hold 256 RGB565 words stored low byte first, 512 bytes in
 * all. It also converts them to and from byte triples with the shifts in Palette16.h, and saving
 * goes through WriteFileAtomic.
 */
#include "colour/Palette16.h"

#include "base/FileIO.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace kq {

uint8_t ClampByte(double v) {
  v = std::clamp(v, 0.0, 255.0);
  return static_cast<uint8_t>(std::nearbyint(v));
}

void Unpremultiply(uint8_t &red, uint8_t &green, uint8_t &blue, uint8_t alpha) {
  // For alpha 128 the scale is about 1.99, so channel 100 becomes 199.
  const double scale = 1.0 / (static_cast<double>(alpha) / 255.0);
  auto one = [scale](uint8_t v) { return ClampByte(scale * (static_cast<double>(v) / 255.0) * 255.0); };
  red = one(red);
  green = one(green);
  blue = one(blue);
}

TPalette16 ReadPalette16(const std::filesystem::path &path) {
  TPalette16 palette{};
  std::error_code ec;
  // A missing path or a directory yields the zeroed, all-black palette instead of an error.
  if (!std::filesystem::is_regular_file(path, ec))
    return palette;
  FileReader reader(path);
  uint8_t bytes[512] = {};
  // Only the first 512 bytes are read, and an odd last byte is ignored because n / 2 rounds down.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(reader.size(), sizeof bytes));
  reader.read(bytes, n, "palette");
  for (size_t i = 0; i < n / 2; ++i)
    palette[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return palette;
}

namespace {

std::array<uint8_t, 512> FileBytes(const TPalette16 &palette) {
  std::array<uint8_t, 512> bytes{};
  for (size_t i = 0; i < 256; ++i) {
    // Low byte first, the order ReadPalette16 reads back.
    bytes[2 * i] = static_cast<uint8_t>(palette[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);
  }
  return bytes;
}

TPalette16 Words(const TTriplePalette &palette) {
  TPalette16 words;
  for (size_t i = 0; i < 256; ++i)
    words[i] = RGBToColor16(palette[i].Red, palette[i].Green, palette[i].Blue);
  return words;
}

} // namespace

void WritePalette16(const std::filesystem::path &path, const TPalette16 &palette) {
  const std::array<uint8_t, 512> bytes = FileBytes(palette);
  WriteFileAtomic(path, bytes.data(), bytes.size());
}

TTriplePalette LoadPalette16(const std::filesystem::path &path) {
  const TPalette16 words = ReadPalette16(path);
  TTriplePalette out;
  for (size_t i = 0; i < 256; ++i)
    out[i] = Color16ToTriple(words[i]);
  return out;
}

void SavePalette16(const std::filesystem::path &path, const TTriplePalette &palette) {
  WritePalette16(path, Words(palette));
}

std::array<uint8_t, 512> Palette16FileBytes(const TTriplePalette &palette) {
  return FileBytes(Words(palette));
}

} // namespace kq
