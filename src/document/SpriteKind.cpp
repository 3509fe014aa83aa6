/*
 * Maps a file name's extension to the sprite kind it stands for.
 */
#include "document/SpriteKind.h"

#include "base/FileIO.h"

#include <string>

namespace kq {

TSpriteKind SpriteKindOf(const std::filesystem::path &fileName) {
  // Lowered first, so TANK.KQF is a Kqf; an unlisted extension gives Other.
  const std::string ext = LowerExtension(fileName);
  if (ext == ".kqf")
    return TSpriteKind::Kqf;
  if (ext == ".kqz")
    return TSpriteKind::ZBuffer;
  if (ext == ".kqx")
    return TSpriteKind::Plain;
  if (ext == ".kqs")
    return TSpriteKind::Shadow;
  return TSpriteKind::Other;
}

} // namespace kq
