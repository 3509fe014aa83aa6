#include "document/SaveByExtension.h"

#include "base/FileIO.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"

namespace kq {

TSaveKind SaveKindFor(const std::filesystem::path &fileName) {
  const std::string ext = LowerExtension(fileName);
  if (ext == ".kqf")
    return TSaveKind::Sprite;
  if (ext == ".kqs")
    return TSaveKind::Shadow;
  return TSaveKind::Companion;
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
