// Saving by extension: which format and which switches each target name gets.
#include "document/SaveByExtension.h"
#include "base/FileIO.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kq;
namespace fs = std::filesystem;
using kqtest::ReadAll;
using kqtest::TempDir;

namespace {

// Two frames with many colours, some side-colour pixels and depth: every switch
// changes the companion palette.
std::unique_ptr<TKQF> Doc() {
  auto doc = std::make_unique<TKQF>(16, 8);
  doc->AddFrames(2);
  for (int n = 0; n < 2; ++n) {
    TKQFFrame &f = doc->GetFrame(n);
    doc->EnsureLayerPlanes(f.Layers[1]);
    f.SideCols.assign(128, 0);
    f.ZBuffer.assign(128, static_cast<uint8_t>(10 + n));
    for (size_t i = 0; i < 128; ++i) {
      f.Layers[1].Pixels[i] = static_cast<uint16_t>(i * 517 + n * 3);
      f.Layers[1].Alpha[i] = i % 5 == 0 ? 0 : 255;
      f.SideCols[i] = i % 7 == 0 ? 1 : 0;
    }
    f.Dirty = true;
  }
  doc->GetFrame(1).SetExtraPoints({{1, 2, 3}});
  return doc;
}

// Only the last extension decides the format, and case is ignored: ".KQF" gives a sprite and
// ".Kqs" gives a shadow, but "a.kqf.bak" is a companion, and so is any other or missing extension.
TEST(SaveByExtension, PicksTheFormatAndSwitchesByTheExtension) {
  EXPECT_EQ(SaveKindFor("a.KQF"), TSaveKind::Sprite);
  EXPECT_EQ(SaveKindFor("a.kqf.bak"), TSaveKind::Companion);
  EXPECT_EQ(SaveKindFor("a.Kqs"), TSaveKind::Shadow);
  EXPECT_EQ(SaveKindFor("a.kqx"), TSaveKind::Companion);
  EXPECT_EQ(SaveKindFor("a"), TSaveKind::Companion);

  struct Case {
    const char *name;
    TCompanionSwitches given;
    TCompanionSwitches expected; // what SaveCompanionFile must have been called with
    bool palette;
  };
  // The ".KQS" row writes with the fixed switches {true, false, false} whatever was given, and
  // writes no ".p16" palette. Every other extension passes the given switches through unchanged
  // and writes a palette beside the file.
  const std::vector<Case> cases = {
      {"z.kqz", {true, true, true}, {true, true, true}, true},
      {"x.kqx", {false, false, false}, {false, false, false}, true},
      {"t.txt", {true, true, false}, {true, true, false}, true},
      {"s.KQS", {false, true, true}, {true, false, false}, false}, // fixed options
  };
  TempDir dir;
  // Each case builds its own document, so an earlier save cannot affect the next one.
  for (const Case &c : cases) {
    auto doc = Doc();
    const fs::path target = dir / c.name;
    SaveDocumentByExtension(*doc, target, c.given);
    // A companion or shadow save must leave the document's file name as it was.
    EXPECT_EQ(doc->FileName, "Untitled") << c.name;
    const fs::path reference = dir / "reference" / c.name;
    // A fresh document goes straight to SaveCompanionFile in a "reference" subfolder. Byte-equal
    // files then show which switches SaveDocumentByExtension chose.
    SaveCompanionFile(*Doc(), reference, c.expected.HasSideColours, c.expected.IsUnit, c.expected.UnitFall);
    EXPECT_EQ(ReadAll(target), ReadAll(reference)) << c.name;
    // The palette sits beside the target under the same stem with the ".p16" extension.
    EXPECT_EQ(fs::exists(ChangeExtension(target, ".p16")), c.palette) << c.name;
    if (c.palette) {
      EXPECT_EQ(ReadAll(ChangeExtension(target, ".p16")), ReadAll(ChangeExtension(reference, ".p16")))
          << c.name;
    }
  }

  auto doc = Doc();
  // A sprite save differs from the cases above: the document takes the target path as its file
  // name.
  SaveDocumentByExtension(*doc, dir / "sprite.KQF", {false, true, true});
  EXPECT_EQ(doc->FileName, (dir / "sprite.KQF").string());
  // Reading the sprite back checks that both frames and frame 1's extra point survived.
  auto back = TKQF::CreateFromFile(dir / "sprite.KQF", false);
  EXPECT_EQ(back->FrameCount(), 2);
  EXPECT_EQ(back->GetFrame(1).ExtraSize(), 6);
}

} // namespace
