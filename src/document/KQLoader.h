#pragma once

// Opening any sprite file as a document: .kqf files directly, companion files
// (.kqz, .kqx, .kqs, and anything else) with the .p16 palette beside them.
#include "colour/Palette16.h"
#include "document/KQF.h"
#include "document/SpriteKind.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kq {

class TKQ_File;

// By kind: a .kqf file is read as such (a file without the .kqf magic is a kq::Error),
// every other kind as a companion file. The caller owns the result.
std::unique_ptr<TKQF> LoadSpriteFile(const std::filesystem::path &fileName, TSpriteKind kind,
                                     bool previewOnly);
// The same with the kind the file name says.
inline std::unique_ptr<TKQF> LoadSpriteFile(const std::filesystem::path &fileName, bool previewOnly) {
  return LoadSpriteFile(fileName, SpriteKindOf(fileName), previewOnly);
}

// For callers that need a frame to show or edit: a kq::Error saying the sprite has no
// frames when the file, read, holds none.
void RequireFrames(const TKQF &doc, const std::filesystem::path &fileName);

// A one-layer document from a companion file and the .p16 palette with the same
// path (a missing or short palette leaves its missing entries black).
std::unique_ptr<TKQF> LoadChannelFile(const std::filesystem::path &fileName, bool previewOnly);

// The conversion behind LoadChannelFile for a companion file already in memory.
// Throws kq::Error when the canvas is larger than a document can be (65535 x 65535).
std::unique_ptr<TKQF> ChannelFileToDocument(const TKQ_File &file, const TPalette16 &palette,
                                            const std::string &fileName);

} // namespace kq
