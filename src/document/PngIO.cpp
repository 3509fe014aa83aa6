// PNG files into the core's Image with libpng, and out of it with the one PNG writer
// (PngEncoder). libpng reports errors by longjmp: every call into it that can fail runs
// inside a small function that does nothing but set the jump point and call libpng,
// with no C++ object alive in between, and reports failure as false.
#include "document/PngIO.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/PngEncoder.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace kq {

namespace {

// Deflate cannot expand data by more than 1032 times (a 258-byte match costs at
// least two bits), so the raw image data of a PNG is never more than this many times
// its file size.
constexpr uint64_t kMaxInflateRatio = 1032;

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Shared with the libpng callbacks; trivially destructible so that a longjmp past it
// is harmless.
struct PngIoState {
  const uint8_t *input = nullptr;
  size_t inputSize = 0;
  size_t inputPos = 0;
  char message[256] = {};
};

void OnError(png_structp png, png_const_charp message) {
  auto *state = static_cast<PngIoState *>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t n) {
  auto *state = static_cast<PngIoState *>(png_get_io_ptr(png));
  if (n > state->inputSize - state->inputPos)
    png_error(png, "file ends inside the PNG data");
  std::memcpy(out, state->input + state->inputPos, n);
  state->inputPos += n;
}

struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  int channels = 0;
  size_t rowBytes = 0;
};

// Reads the chunks up to the image data.
bool ReadInfo(png_structp png, png_infop info, PngHeader *header) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_read_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->bitDepth = png_get_bit_depth(png, info);
  header->colourType = png_get_color_type(png, info);
  header->channels = png_get_channels(png, info);
  return true;
}

// Asks libpng for 8-bit B, G, R, A bytes per pixel (A, R, G, B on big-endian
// machines), so that each pixel lands as one native 0xAARRGGBB word. libpng sizes its
// row buffers here, so the picture's size must have been checked before.
bool SetTransforms(png_structp png, png_infop info, PngHeader *header) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  if (header->colourType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (header->colourType == PNG_COLOR_TYPE_GRAY && header->bitDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(png);
  if (header->bitDepth == 16)
    png_set_scale_16(png);
  if (header->colourType == PNG_COLOR_TYPE_GRAY || header->colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (kLittleEndian) {
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    png_set_swap_alpha(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header->rowBytes = png_get_rowbytes(png, info);
  return true;
}

// Trailing chunks after the image data are not read: a fault there does not spoil a
// picture that was read whole.
bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_read_image(png, rows);
  return true;
}

class ReadStruct {
public:
  explicit ReadStruct(PngIoState *state) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
    if (png != nullptr)
      info = png_create_info_struct(png);
  }
  ~ReadStruct() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
  ReadStruct(const ReadStruct &) = delete;
  ReadStruct &operator=(const ReadStruct &) = delete;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

} // namespace

Image LoadPngFromMemory(std::span<const uint8_t> data, const std::string &name) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
    throw Error(name, "not a PNG file");
  PngIoState state;
  state.input = data.data();
  state.inputSize = data.size();
  ReadStruct reader(&state);
  if (reader.png == nullptr || reader.info == nullptr)
    throw Error(name, "out of memory for the PNG reader");
  png_set_read_fn(reader.png, &state, OnRead);
  // Sides are checked below, before libpng allocates anything for the rows, with a
  // clearer message than libpng's.
  png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);

  PngHeader header;
  if (!ReadInfo(reader.png, reader.info, &header))
    throw Error(name, std::string("damaged PNG: ") + state.message);

  const uint64_t width = header.width;
  const uint64_t height = header.height;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > MaxPngSide || height > MaxPngSide || width * height > MaxPngPixels)
    throw Error(name, "the picture of " + size +
                          " pixels is larger than this program opens (65535 x 65535, " +
                          std::to_string(MaxPngPixels) + " pixels in all)");
  const uint64_t rawRow = (width * static_cast<uint64_t>(header.channels * header.bitDepth) + 7) / 8 + 1;
  if (rawRow * height > kMaxInflateRatio * data.size())
    throw Error(name, "damaged PNG: " + std::to_string(data.size()) + " bytes cannot hold a picture of " +
                          size + " pixels");
  if (!SetTransforms(reader.png, reader.info, &header))
    throw Error(name, std::string("damaged PNG: ") + state.message);
  if (header.rowBytes != width * 4)
    throw Error(name, "unexpected PNG row layout");

  Image image(static_cast<int>(width), static_cast<int>(height));
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = reinterpret_cast<png_bytep>(image.row(static_cast<int>(y)));
  if (!ReadRows(reader.png, rows.data()))
    throw Error(name, std::string("damaged PNG: ") + state.message);
  return image;
}

Image LoadPng(const std::filesystem::path &fileName) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  return LoadPngFromMemory(bytes, PathToUtf8(fileName));
}

void SavePng(const Image &image, const std::filesystem::path &fileName) {
  std::vector<uint8_t> bytes;
  try {
    bytes = EncodePng(image);
  } catch (const Error &e) {
    throw Error(fileName, e.what());
  }
  WriteFileAtomic(fileName, bytes.data(), bytes.size());
}

} // namespace kq
