// Each extra library does one real piece of work; any failure ends with status 1.
#include <gif_lib.h>
#include <libdeflate.h>
#include <webp/encode.h>
#include <webp/mux.h>

#ifdef KQ_HAVE_TBB
#include <oneapi/tbb/parallel_for.h>
#endif

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// Prints the library's result and passes the verdict through, so main can chain the checks and
// still report every library after an earlier one has failed.
bool Check(bool ok, const char *what) {
  std::printf("%s: %s\n", what, ok ? "ok" : "FAILED");
  return ok;
}

// Round trip through zlib-wrapped deflate at level 6: 100000 bytes of the repeating pattern i * 7
// % 13 (values 0 to 12) must compress to a nonzero size, decompress with LIBDEFLATE_SUCCESS, and
// come back at full length and byte for byte equal.
bool Deflate() {
  std::vector<unsigned char> in(100000);
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = static_cast<unsigned char>(i * 7 % 13);
  libdeflate_compressor *c = libdeflate_alloc_compressor(6);
  // Sized by the compressor's worst-case bound, so a result of 0 from the compression below means
  // failure, not a short buffer.
  std::vector<unsigned char> packed(libdeflate_zlib_compress_bound(c, in.size()));
  const size_t n = libdeflate_zlib_compress(c, in.data(), in.size(), packed.data(), packed.size());
  libdeflate_free_compressor(c);
  std::vector<unsigned char> out(in.size());
  libdeflate_decompressor *d = libdeflate_alloc_decompressor();
  size_t got = 0;
  const bool ok = n > 0 && libdeflate_zlib_decompress(d, packed.data(), n, out.data(), out.size(), &got) ==
                               LIBDEFLATE_SUCCESS;
  libdeflate_free_decompressor(d);
  return ok && got == in.size() && out == in;
}

// giflib's output callback: UserData carries the vector handed to EGifOpen, and returning n
// reports that every byte was taken.
int WriteToVector(GifFileType *gif, const GifByteType *data, int n) {
  auto *bytes = static_cast<std::vector<unsigned char> *>(gif->UserData);
  bytes->insert(bytes->end(), data, data + n);
  return n;
}

// Writes a 4 x 4 picture with a two-colour map and rows of alternating indices 0 and 1 into
// memory, then checks for a clean close, more than 20 bytes and the GIF signature.
bool Gif() {
  std::vector<unsigned char> bytes;
  int error = 0;
  GifFileType *gif = EGifOpen(&bytes, WriteToVector, &error);
  if (gif == nullptr)
    return false;
  GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject *map = GifMakeMapObject(2, colours);
  bool ok = EGifPutScreenDesc(gif, 4, 4, 1, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr) == GIF_OK;
  for (int y = 0; y < 4 && ok; ++y) {
    GifPixelType row[4] = {0, 1, 0, 1};
    ok = EGifPutLine(gif, row, 4) == GIF_OK;
  }
  GifFreeMapObject(map);
  // The file is closed even when an earlier put failed, so the handle is always released; the
  // trailing && ok keeps that earlier failure.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  return ok && bytes.size() > 20 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F';
}

// Three lossless 8 x 8 frames at 0, 100 and 200 ms, then a null frame at 300 ms that sets when the
// last one ends; bytes 8 and 9 must begin the WEBP tag of the RIFF header.
bool AnimatedWebP() {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options))
    return false;
  WebPAnimEncoder *encoder = WebPAnimEncoderNew(8, 8, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  bool ok = encoder != nullptr;
  for (int frame = 0; frame < 3 && ok; ++frame) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = 8;
    picture.height = 8;
    ok = WebPPictureAlloc(&picture) != 0;
    for (int i = 0; ok && i < 64; ++i)
      picture.argb[i] = 0xFF000000u | static_cast<uint32_t>(frame * 80 + i);
    ok = ok && WebPAnimEncoderAdd(encoder, &picture, frame * 100, &config) != 0;
    WebPPictureFree(&picture);
  }
  WebPData data;
  WebPDataInit(&data);
  ok = ok && WebPAnimEncoderAdd(encoder, nullptr, 300, nullptr) && WebPAnimEncoderAssemble(encoder, &data);
  ok = ok && data.size > 12 && data.bytes[8] == 'W' && data.bytes[9] == 'E';
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return ok;
}

// The sum of 0 to 999 is 999 * 1000 / 2 = 499500; the atomic addition keeps the total exact across
// threads.
bool Tbb() {
#ifdef KQ_HAVE_TBB
  std::atomic<long> sum{0};
  oneapi::tbb::parallel_for(0, 1000, [&](int i) { sum += i; });
  return sum == 499500;
#else
  return true;
#endif
}

} // namespace

int main() {
  // Each check runs before && ok, so one failure does not skip the libraries after it.
  bool ok = Check(Deflate(), "libdeflate");
  ok = Check(Gif(), "giflib") && ok;
  ok = Check(AnimatedWebP(), "libwebp (animated)") && ok;
#ifdef KQ_HAVE_TBB
  ok = Check(Tbb(), "oneTBB") && ok;
#else
  // Without TBB nothing is checked and the exit status is unaffected.
  std::printf("oneTBB: not built (serial code paths)\n");
#endif
  return ok ? 0 : 1;
}
