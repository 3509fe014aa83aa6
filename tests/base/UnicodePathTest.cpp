// File names beyond ASCII, in a folder whose name has a space: the core opens and
// saves them, keeps them in the document and names them in its messages as UTF-8 text,
// on every platform (on Windows a narrow std::filesystem string is in the system code
// page, which holds neither Cyrillic nor Greek letters at once).
#include "base/Error.h"
#include "base/FileIO.h"
#include "base/PathText.h"
#include "document/KQF.h"
#include "document/KQLoader.h"
#include "document/SaveByExtension.h"
#include "shp/core/ShpImport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kqtest::TempDir;

// The name's UTF-8 bytes as the core's text holds them.
std::string Utf8(std::u8string_view text) {
  return {text.begin(), text.end()};
}

std::unique_ptr<kq::TKQF> SmallSprite() {
  auto doc = std::make_unique<kq::TKQF>(5, 3);
  doc->AddFrames(2);
  for (int n = 0; n < 2; ++n) {
    kq::TKQFFrame &f = doc->GetFrame(n);
    doc->EnsureLayerPlanes(f.Layers[1]);
    for (size_t i = 0; i < doc->PlaneSize(); ++i) {
      f.Layers[1].Pixels[i] = static_cast<uint16_t>(0x1234 + 97 * i + n);
      f.Layers[1].Alpha[i] = 255;
    }
    f.Dirty = true;
  }
  return doc;
}

class UnicodePath : public ::testing::Test {
protected:
  TempDir root;
  fs::path folder = root.path() / fs::path(u8"sprites of Ünïcode Ωmega");
  fs::path sprite = folder / fs::path(u8"Привет-λ.kqf");
};

TEST_F(UnicodePath, TextRoundTripKeepsEveryCharacter) {
  const std::string text = Utf8(u8"папка с пробелом/Привет-λ.kqf");
  EXPECT_EQ(kq::PathToUtf8(kq::PathFromUtf8(text)), text);
  EXPECT_EQ(kq::PathFromUtf8(text), fs::path(u8"папка с пробелом/Привет-λ.kqf"));
  EXPECT_EQ(kq::PathToUtf8(sprite.filename()), Utf8(u8"Привет-λ.kqf"));
}

TEST_F(UnicodePath, SpriteSavesOpensAndKeepsItsName) {
  auto doc = SmallSprite();
  kq::SaveDocumentByExtension(*doc, sprite);
  ASSERT_TRUE(fs::is_regular_file(sprite));
  EXPECT_EQ(kq::PathFromUtf8(doc->FileName), sprite);

  auto loaded = kq::LoadSpriteFile(sprite, false);
  ASSERT_EQ(loaded->FrameCount(), 2);
  EXPECT_EQ(loaded->GetFrame(1).Layers[1].Pixels, doc->GetFrame(1).Layers[1].Pixels);
  EXPECT_EQ(kq::PathFromUtf8(loaded->FileName), sprite);

  // Saved again under the name the document keeps: the same file, replaced.
  loaded->GetFrame(0).Layers[1].Pixels[0] = 0xF800;
  kq::SaveDocumentByExtension(*loaded, kq::PathFromUtf8(loaded->FileName));
  EXPECT_EQ(kq::LoadSpriteFile(sprite, false)->GetFrame(0).Layers[1].Pixels[0], 0xF800);
  size_t files = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder))
    ++files;
  EXPECT_EQ(files, 1u) << "no temporary or misnamed file is left beside the sprite";
}

TEST_F(UnicodePath, CompanionFileAndItsPaletteOpen) {
  auto doc = SmallSprite();
  const fs::path companion = folder / fs::path(u8"Привет-λ.kqz");
  kq::SaveDocumentByExtension(*doc, companion);
  EXPECT_TRUE(fs::is_regular_file(folder / fs::path(u8"Привет-λ.p16")));
  auto loaded = kq::LoadSpriteFile(companion, false);
  EXPECT_EQ(loaded->FrameCount(), 2);
  EXPECT_EQ(kq::PathFromUtf8(loaded->FileName), companion);
}

TEST_F(UnicodePath, MessagesNameTheFileInUtf8) {
  const fs::path missing = folder / fs::path(u8"нет-λ.kqz");
  try {
    kq::LoadSpriteFile(missing, false);
    FAIL() << "a missing file opened";
  } catch (const kq::Error &e) {
    EXPECT_NE(std::string(e.what()).find(Utf8(u8"нет-λ.kqz")), std::string::npos) << e.what();
  }
  const fs::path damaged = folder / fs::path(u8"Привет-λ.kqz");
  kq::SaveDocumentByExtension(*SmallSprite(), damaged);
  std::vector<uint8_t> bytes = kqtest::ReadAll(damaged);
  bytes.resize(bytes.size() / 2);
  kqtest::WriteAll(damaged, bytes);
  try {
    kq::LoadSpriteFile(damaged, false);
    FAIL() << "a damaged file opened";
  } catch (const kq::Error &e) {
    EXPECT_EQ(std::string(e.what()).rfind(kq::PathToUtf8(damaged), 0), 0u) << e.what();
  }
}

TEST_F(UnicodePath, ShadowsOfAnShpKeepTheName) {
  kq::TSHPImport import;
  import.ShpFileName = folder / fs::path(u8"Танк-λ.shp");
  EXPECT_EQ(import.ShadowsFileName(), folder / fs::path(u8"Танк-λ_shadows.kqf"));
  EXPECT_EQ(import.KqfFileName(), folder / fs::path(u8"Танк-λ.kqf"));
}

} // namespace
