#pragma once

#include "document/SpriteKind.h"
#include "raster/Image.h"

#include <filesystem>

namespace kq {

// The composite of the first frame of a sprite file (a .kqf file, or any other kind as
// a companion file with its .p16), read in preview mode: of a .kqf file only
// the first frame's stored composite is read, of a companion file only its first
// frame. Throws kq::Error for a file that cannot be read, a .kqf file without the
// magic, a sprite without frames or with an empty canvas, and for a canvas of more
// than 8192 x 8192 pixels: a companion file's canvas follows from its offsets, not its
// size, so a file of a few bytes can ask for one of 65535 x 65535.
Image FirstFrameImage(const std::filesystem::path &file, TSpriteKind kind);
inline Image FirstFrameImage(const std::filesystem::path &file) {
  return FirstFrameImage(file, SpriteKindOf(file));
}

} // namespace kq
