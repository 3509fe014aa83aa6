#pragma once

// What a file name says a sprite file is. A sprite file's format is decided by its
// extension alone, compared in small letters; this is the one place that reads it, and
// the kind found where a name comes in is passed along from there.
#include <filesystem>

namespace kq {

enum class TSpriteKind {
  Kqf,     // .kqf: the lossless document
  ZBuffer, // .kqz: companion file with side colours and depths, .p16 beside it
  Plain,   // .kqx: companion file of palette colours, .p16 beside it
  Shadow,  // .kqs: companion file of a one-bit shadow mask
  Other,   // any other extension, or none
};

TSpriteKind SpriteKindOf(const std::filesystem::path &fileName);

// The four kinds the editor opens and saves.
constexpr bool IsSpriteKind(TSpriteKind kind) {
  return kind != TSpriteKind::Other;
}
// The three companion files (.kqz, .kqx, .kqs).
constexpr bool IsCompanionKind(TSpriteKind kind) {
  return kind == TSpriteKind::ZBuffer || kind == TSpriteKind::Plain || kind == TSpriteKind::Shadow;
}
// The type letter a companion file of that kind is written with: S for .kqs, X for
// .kqx, Z for any other.
constexpr char CompanionTypeLetter(TSpriteKind kind) {
  return kind == TSpriteKind::Shadow ? 'S' : kind == TSpriteKind::Plain ? 'X' : 'Z';
}

} // namespace kq
