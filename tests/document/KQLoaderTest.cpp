#include "document/KQLoader.h"
#include "base/Error.h"
#include "document/ChannelFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kq;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

// A 4 x 2 companion file of the given type with two frames: frame 0 holds indexes
// 0, 1, 24, 25 in its top row (depths 10, 20, 30, 40) and a 16-byte extra block
// (two points); frame 1 is empty.
void WriteCompanion(const fs::path &path, char type) {
  TKQ_File file(type);
  file.Width = 4;
  file.Height = 2;
  file.AddFrames(2);
  file.StoreFrame(0, Bytes{0, 1, 24, 25, 0, 0, 0, 0}, Bytes{10, 20, 30, 40, 0, 0, 0, 0});
  file.StoreFrame(1, Bytes(8, 0), Bytes(8, 0));
  file.GetFrame(0).Extra = {0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0xFF, 0xFF, 0xFE, 0xFF, 9, 0};
  file.SaveToFile(path);
}

TPalette16 TestPalette() {
  TPalette16 palette{};
  for (int i = 0; i < 256; ++i)
    palette[i] = static_cast<uint16_t>(0x1000 + i);
  return palette;
}

} // namespace

TEST(KQLoader, OpensACompanionFileWithThePaletteBesideIt) {
  kqtest::TempDir dir;
  WriteCompanion(dir / "hero.kqz", 'Z');
  WritePalette16(dir / "hero.p16", TestPalette());
  WritePalette16(dir / "other.p16", TPalette16{});

  auto doc = LoadSpriteFile(dir / "hero.kqz", false);
  EXPECT_EQ(doc->FileName, (dir / "hero.kqz").string());
  EXPECT_EQ(doc->Width, 4);
  EXPECT_EQ(doc->Height, 2);
  ASSERT_EQ(doc->FrameCount(), 2);
  TKQFFrame &f = doc->GetFrame(0);
  EXPECT_EQ(f.LayerCount(), 1);
  EXPECT_TRUE(f.Dirty);
  const TKQFLayer &layer = f.Layers[1];
  EXPECT_EQ(layer.Pixels,
            (std::vector<uint16_t>{0x1000, 0x1001, 0x1018, 0x1019, 0x1000, 0x1000, 0x1000, 0x1000}));
  EXPECT_EQ(layer.Alpha, (Bytes{0, 255, 255, 255, 0, 0, 0, 0}));
  EXPECT_EQ(f.SideCols, (Bytes{0, 255, 255, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.ZBuffer, (Bytes{0, 20, 30, 40, 0, 0, 0, 0}));
  EXPECT_EQ(f.ExtraPointCount(), 2u);
  EXPECT_EQ(f.ExtraPoint(1).X, -1);
  EXPECT_EQ(f.ExtraPoint(1).Z, 9);
  // The empty frame: a transparent canvas; its 4-byte block is only the offset.
  TKQFFrame &e = doc->GetFrame(1);
  EXPECT_EQ(e.Layers[1].Alpha, Bytes(8, 0));
  EXPECT_TRUE(e.ExtraData.empty());
  EXPECT_EQ(doc->GetLayer(e, 0).Pixels, std::vector<uint16_t>(8, 0x1000));

  auto preview = LoadSpriteFile(dir / "hero.kqz", true);
  EXPECT_EQ(preview->FrameCount(), 1);
}

TEST(KQLoader, TypeDecidesSideColoursDepthsAndAlpha) {
  kqtest::TempDir dir;
  WriteCompanion(dir / "plain.kqx", 'X');
  WritePalette16(dir / "plain.p16", TestPalette());
  auto x = LoadChannelFile(dir / "plain.kqx", false);
  EXPECT_TRUE(x->GetFrame(0).SideCols.empty());
  EXPECT_TRUE(x->GetFrame(0).ZBuffer.empty());
  EXPECT_EQ(x->GetFrame(0).Layers[1].Pixels[2], 0x1018);

  // A shadow without palette: black at alpha 127.
  WriteCompanion(dir / "shadow.kqs", 'S');
  auto s = LoadChannelFile(dir / "shadow.kqs", false);
  EXPECT_EQ(s->GetFrame(0).Layers[1].Pixels, std::vector<uint16_t>(8, 0));
  EXPECT_EQ(s->GetFrame(0).Layers[1].Alpha, (Bytes{0, 127, 127, 127, 0, 0, 0, 0}));
  EXPECT_TRUE(s->GetFrame(0).SideCols.empty());

  // Type A keeps its colours and alpha.
  TKQ_File a('A');
  TChannelFrame frame;
  frame.FrameWidth = 2;
  frame.FrameHeight = 1;
  frame.X = -1;
  frame.Pixels = {248, 0, 0, 0, 252, 248};
  frame.AlphaValues = {252, 124};
  a.Frames.push_back(frame);
  a.SaveToFile(dir / "colour.kqa");
  auto doc = LoadSpriteFile(dir / "colour.kqa", false);
  ASSERT_EQ(doc->Width, 2);
  ASSERT_EQ(doc->Height, 2);
  const TKQFLayer &layer = doc->GetFrame(0).Layers[1];
  EXPECT_EQ(layer.Alpha, (Bytes{0, 0, 252, 124}));
  EXPECT_EQ(layer.Pixels[2], RGBToColor16(248, 0, 0));
  // As close as the alpha level lets the file hold them.
  TKQ_File stored('Z');
  stored.LoadFromFile(dir / "colour.kqa");
  const Bytes &rgb = stored.GetFrame(0).Pixels;
  EXPECT_EQ(layer.Pixels[3], RGBToColor16(rgb[3], rgb[4], rgb[5]));
  EXPECT_NEAR(rgb[5], 248, 2);
  EXPECT_TRUE(doc->GetFrame(0).SideCols.empty());
}

TEST(KQLoader, ExtensionDecidesTheFormatIgnoringCase) {
  kqtest::TempDir dir;
  TKQF kqf(3, 2);
  kqf.AddFrames(4);
  kqf.SaveToFile(dir / "SPRITE.KQF");
  EXPECT_EQ(LoadSpriteFile(dir / "SPRITE.KQF", false)->FrameCount(), 4);

  // .kqf.bak is a companion file, whose palette is sprite.kqf.p16.
  WriteCompanion(dir / "sprite.kqf.bak", 'Z');
  WritePalette16(dir / "sprite.kqf.p16", TestPalette());
  auto doc = LoadSpriteFile(dir / "sprite.kqf.bak", false);
  EXPECT_EQ(doc->FrameCount(), 2);
  EXPECT_EQ(doc->GetFrame(0).Layers[1].Pixels[1], 0x1001);

  EXPECT_THROW(LoadSpriteFile(dir / "missing.kqz", false), Error);
}

TEST(KQLoader, RefusesCanvasesLargerThanASprite) {
  TKQ_File file('X');
  TChannelFrame frame;
  frame.FrameWidth = 1;
  frame.FrameHeight = 1;
  frame.Pixels = {1};
  frame.X = -32768; // needs a canvas 65536 wide
  file.Frames.push_back(frame);
  file.ComputeCanvasSize();
  ASSERT_EQ(file.Width, 65536);
  try {
    ChannelFileToDocument(file, TPalette16{}, "far.kqx");
    FAIL();
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("far.kqx: its frames need a canvas of 65536 x 2"), std::string::npos)
        << e.what();
  }
}

TEST(KQLoader, ASpriteNeedingMoreThanTheMachinesMemoryIsRefusedBeforeAllocating) {
  // A few hundred bytes whose far offsets ask for a 60002 x 60002 canvas in 128 frames
  // (almost 2 TB as a document): refused with a clear message, not a killed program.
  kqtest::TempDir dir;
  TKQ_File file('Z');
  TChannelFrame frame;
  frame.FrameWidth = 1;
  frame.FrameHeight = 1;
  frame.Pixels = {1};
  frame.ZValues = {1};
  frame.X = 30000;
  frame.Y = 30000;
  file.Frames.assign(128, frame);
  file.SaveToFile(dir / "far.kqz");
  ASSERT_LT(fs::file_size(dir / "far.kqz"), 4096u);
  try {
    LoadSpriteFile(dir / "far.kqz", false);
    FAIL();
  } catch (const Error &e) {
    EXPECT_NE(
        std::string(e.what()).find("not enough memory for a sprite of 60002 x 60002 pixels and 128 frames"),
        std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("MiB, this machine has"), std::string::npos) << e.what();
  }
}

TEST(KQLoader, AFileNamedJustByItsExtensionIsOfThatType) {
  kqtest::TempDir dir;
  TKQF doc(3, 2);
  doc.AddFrames(2);
  doc.SaveToFile(dir / ".kqf");
  EXPECT_EQ(LoadSpriteFile(dir / ".kqf", false)->FrameCount(), 2);
  // A companion file named ".kqz" takes its palette from ".p16" beside it.
  WriteCompanion(dir / ".kqz", 'Z');
  WritePalette16(dir / ".p16", TestPalette());
  const auto companion = LoadSpriteFile(dir / ".kqz", false);
  EXPECT_EQ(companion->GetFrame(0).Layers[1].Pixels[1], TestPalette()[1]);
}

TEST(KQLoader, TheReaderAloneTellsAKqfFileFromAnyOther) {
  // A file without the magic, one too short to hold it, and a valid file without frames:
  // the reader answers, and every caller that asks for a document gets the same answer.
  kqtest::TempDir dir;
  kqtest::WriteAll(dir / "foreign.kqf", Bytes(64, 0x55));
  kqtest::WriteAll(dir / "tiny.kqf", {'K', 'Q'});
  TKQF(7, 5).SaveToFile(dir / "empty.kqf");
  for (const char *name : {"foreign.kqf", "tiny.kqf"}) {
    TKQF doc(3, 3);
    EXPECT_FALSE(doc.LoadFromFile(dir / name)) << name;
    for (const auto &open : std::vector<std::function<void()>>{
             [&] { TKQF::CreateFromFile(dir / name, false); },
             [&] { TKQF::CreateFromFile(dir / name, true); }, [&] { LoadSpriteFile(dir / name, false); }}) {
      try {
        open();
        ADD_FAILURE() << name << " opened";
      } catch (const Error &e) {
        EXPECT_NE(std::string(e.what()).find(name + std::string(": not a KQ sprite file")), std::string::npos)
            << e.what();
      }
    }
  }
  TKQF empty;
  EXPECT_TRUE(empty.LoadFromFile(dir / "empty.kqf"));
  const auto doc = LoadSpriteFile(dir / "empty.kqf", false);
  EXPECT_EQ(doc->Width, 7);
  try {
    RequireFrames(*doc, dir / "empty.kqf");
    ADD_FAILURE() << "a sprite without frames passed";
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("empty.kqf: the sprite has no frames"), std::string::npos)
        << e.what();
  }
}
