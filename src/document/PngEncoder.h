#pragma once

// The program's one PNG writer: every picture it writes as PNG (the PNG series export,
// kqtool's renders and thumbnails, the clipboard's image/png) is encoded here, 8 bits
// per channel with an alpha channel, not interlaced, the image data deflated by
// libdeflate. libpng reads every PNG; its writer, with zlib at level 1, took as long and
// wrote files about 10 % larger (bench_parallel). SavePng (PngIO.h) writes a file of it.
#include "raster/Image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kq {

enum class TPngRowFilter {
  None,      // every row unfiltered
  Magnitude, // per row, the filter whose output has the smallest sum of magnitudes
  Entropy,   // per row, the filter whose output bytes have the lowest entropy
  Smallest,  // None or Entropy, whichever deflates smaller (ties: None)
};

// The defaults come from bench_parallel's table of the writers on three sets of sprite
// pictures (flat-coloured game art, noise with holes, a disc of 30000 colours): rows of
// sprite art deflate best unfiltered, where runs and repeats stay intact, and level 9
// finds more of them at little cost. Filtering (Entropy, Magnitude) made every set
// larger; trying both (Smallest) gained under 1 % on one set for 4 to 6 times the time.
struct TPngEncoderOptions {
  // libdeflate's level, 1 (fastest) to 12 (smallest).
  int Level = 9;
  TPngRowFilter Filter = TPngRowFilter::None;
  // Image data is split into IDAT chunks of at most this many bytes (PNG allows up to
  // 2^31 - 1).
  size_t MaxChunkBytes = size_t{1} << 30;
};

// The whole PNG file. Throws kq::Error for an empty image or one whose data would
// not fit a PNG.
std::vector<uint8_t> EncodePng(const Image &image, const TPngEncoderOptions &options = {});

} // namespace kq
