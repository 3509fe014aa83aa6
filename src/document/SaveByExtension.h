#pragma once

// Saving a document in the format its file name's extension selects, the way the
// editor's Save and Save As do: ".kqf" writes the document itself, ".kqs" a shadow
// file with fixed options, anything else a companion file with the chosen switches.
#include <filesystem>

namespace kq {

class TKQF;

enum class TSaveKind {
  Sprite,    // .kqf
  Shadow,    // .kqs: side colours on, both unit switches off, no options asked
  Companion, // .kqz, .kqx or any other extension: the save options apply
};

// By the extension alone, compared in lower case.
TSaveKind SaveKindFor(const std::filesystem::path &fileName);

// The save options of a companion file; the defaults are the options dialog's.
struct TCompanionSwitches {
  bool HasSideColours = true;
  bool IsUnit = false;
  bool UnitFall = false;
};

// Writes doc under fileName in the format SaveKindFor picks; the switches count only
// for TSaveKind::Companion. A .kqf save makes fileName the document's FileName, a
// companion save leaves it as it was. Throws kq::Error naming the file.
void SaveDocumentByExtension(TKQF &doc, const std::filesystem::path &fileName,
                             const TCompanionSwitches &switches = {});

} // namespace kq
