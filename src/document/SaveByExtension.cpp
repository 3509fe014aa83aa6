/*
 * Sends a save either to the document's own writer or to the companion writer, choosing by the
 * sprite kind that the file name's extension gives.
 */
#include "document/SaveByExtension.h"

#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "document/SpriteKind.h"

namespace kq {

TSaveKind SaveKindFor(const std::filesystem::path &fileName) {
  switch (SpriteKindOf(fileName)) {
  case TSpriteKind::Kqf:
    return TSaveKind::Sprite;
  // A shadow file ignores the caller's switches: side colours on, both unit switches off.
  case TSpriteKind::Shadow:
    return TSaveKind::Shadow;
  default:
    // .kqz, .kqx and names of any other kind all save as companion files.
    return TSaveKind::Companion;
  }
}

void SaveDocumentByExtension(TKQF &doc, const std::filesystem::path &fileName,
                             const TCompanionSwitches &switches) {
  switch (SaveKindFor(fileName)) {
  case TSaveKind::Sprite:
    doc.SaveToFile(fileName);
    return;
  case TSaveKind::Shadow:
    SaveCompanionFile(doc, fileName, true, false, false);
    return;
  case TSaveKind::Companion:
    SaveCompanionFile(doc, fileName, switches.HasSideColours, switches.IsUnit, switches.UnitFall);
    return;
  }
}

} // namespace kq
