#include "shp/core/ShpImport.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "shp/ShpImportFixtures.h"
#include "support/FileFaults.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kq {
namespace {

using kqtest::Bytes;
namespace fs = std::filesystem;

TEST(ImportList, MappingLinesReadAndWrite) {
  const std::vector<std::pair<std::string, TSHPMapping>> cases = {
      {"0,8,16,8", {0, 8, 16, 8}},
      {" 1 , -2 ,+3,\t4 ,9", {1, -2, 3, 4}},
      {"a,1", {0, 1, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"5", {5, 0, 0, 0}},
      {"1,,3", {1, 0, 3, 0}},
      {"1.5,2,0x3,4 4", {0, 2, 0, 0}},
      {"-2147483648,2147483647,2147483648,99999999999", {INT32_MIN, INT32_MAX, 0, 0}},
      {"+,-,1", {0, 0, 1, 0}},
  };
  for (const auto &[line, mapping] : cases)
    EXPECT_EQ(ParseMapping(line), mapping) << line;
  EXPECT_EQ(FormatMapping({0, 8, 16, 8}), "0,8,16,8");
  EXPECT_EQ(FormatMapping({-1, 2, 3, 4}), "-1,2,3,4");

  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitImportLines("a\r\nb\nc\rd\r\n"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitImportLines("a\n\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitImportLines("\r\n"), (Lines{""}));
  EXPECT_EQ(SplitImportLines("\n\r"), (Lines{"", ""}));
  EXPECT_EQ(SplitImportLines(""), Lines{});
  EXPECT_EQ(JoinImportLines({"0,1,2,3", "4,5,6,7"}), "0,1,2,3\r\n4,5,6,7\r\n");
  EXPECT_EQ(JoinImportLines({}), "");
}

TEST(ImportList, SourceFrameOfEachDestinationFrame) {
  const auto sources = [](TSHPMapping m) {
    std::vector<int64_t> out;
    out.reserve(static_cast<size_t>(m.DestCount));
    for (int i = 0; i < m.DestCount; ++i)
      out.push_back(MappingSourceFrame(m, i));
    return out;
  };
  using V = std::vector<int64_t>;
  EXPECT_EQ(sources({0, 8, 0, 16}), (V{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}));
  EXPECT_EQ(sources({0, 16, 0, 8}), (V{1, 3, 5, 7, 9, 11, 13, 15}));
  EXPECT_EQ(sources({4, 3, 9, 3}), (V{4, 5, 6}));
  EXPECT_EQ(sources({2, 3, 0, 2}), (V{3, 4}));
  EXPECT_EQ(sources({0, 1, 0, 3}), (V{0, 0, 0}));
  // Large counts stay exact in 64 bits.
  EXPECT_EQ(MappingSourceFrame({0, INT32_MAX, 0, 2}, 1), INT32_MAX - 1);
}

// A 16-frame companion sprite (8 x 14, every pixel set, z from 40 to 117, extra data on
// frame 2, a .p16 and a 2-frame .kqs) and a 16-frame 6 x 12 SHP whose frame k carries
// index 40 + k at the bottom-left, side colour 20 at (5, 2), and in frame 0 index 50
// at the top row: the opaque pixels span 11 rows.
class ShpImportTest : public ::testing::Test {
protected:
  static constexpr int W = 8;
  static constexpr int H = 14;

  void SetUp() override {
    fs::create_directories(tmp / "palette");
    importer.PaletteFolder = tmp / "palette"; // empty: the SHP keeps its grey ramp
    WriteCompanion(target(), 'Z', 16);
    palette = kqtest::WriteSamplePalette16(target());
    kqtest::WriteAll(shpFile(), MakeShp(16, false));
  }

  fs::path target() const { return tmp / "sprite.kqz"; }
  fs::path shpFile() const { return tmp / "unit.shp"; }

  static void WriteCompanion(const fs::path &file, char type, int frames) {
    kqtest::WriteSampleCompanion(file, type, frames, W, H);
  }
  static Bytes MakeShp(unsigned frames, bool flat) { return kqtest::MakeSampleShp(frames, flat); }

  // The RGB565 word of grey-ramp index v, as the import turns it.
  static uint16_t Grey(int v) {
    const auto g = static_cast<uint8_t>((v - 1) * 255 / 254);
    return RGBToColor16(g, g, g);
  }
  // Sprite pixel of SHP pixel (x, y): the 6 x 12 SHP sits at (1, 1) of the 8 x 14 sprite.
  static size_t At(int x, int y) { return static_cast<size_t>(y + 1) * W + static_cast<size_t>(x + 1); }

  TKQFFrame &Frame(int index) { return importer.ImportSprite->GetFrame(index); }
  uint16_t Colour(int frame, size_t at) { return Frame(frame).Layers[1].Pixels[at]; }

  kqtest::TempDir tmp;
  TPalette16 palette;
  TSHPImport importer;
};

TEST_F(ShpImportTest, PreparationBuildsTheSpriteFromTheCompanionFile) {
  importer.PrepareImport(shpFile(), target());
  ASSERT_EQ(importer.ShpFrameCount(), 16);
  ASSERT_EQ(importer.SpriteFrameCount(), 16);
  EXPECT_EQ(importer.ImportSprite->Width, W);
  EXPECT_EQ(importer.ImportSprite->Height, H);
  EXPECT_EQ(importer.SpriteMinZ, 40);
  EXPECT_EQ(importer.SpriteZRange, 77);
  EXPECT_EQ(importer.ShpHeightRange, 11);
  EXPECT_EQ(importer.CurrentMapping(), (TSHPMapping{0, 1, 0, 1}));
  // Colours through the .p16, side colours for indexes 1 to 24, depths and extra data.
  TKQFFrame &frame = Frame(3);
  EXPECT_EQ(frame.Layers[1].Pixels[0], palette[4]);
  EXPECT_EQ(frame.Layers[1].Alpha[0], 255);
  EXPECT_EQ(frame.SideCols[0], 255);
  EXPECT_EQ(frame.SideCols[30], 0); // index 34
  EXPECT_EQ(frame.ZBuffer[5], 117);
  EXPECT_EQ(frame.ZBuffer[6], 40);
  EXPECT_TRUE(frame.ExtraData.empty());
  EXPECT_EQ(Frame(2).ExtraData, (Bytes{1, 0, 2, 0, 3, 0}));
}

TEST_F(ShpImportTest, ImportedFramesTakeColoursMasksAndASynthesisedDepth) {
  importer.PrepareImport(shpFile(), target());
  importer.ImportFrames({1, 1, 2, 1});
  importer.ImportFrames({0, 1, 3, 1});
  TKQFFrame &frame = Frame(2);
  // The figure's lowest row lies at SpriteMinZ; 9 rows up: 40 + 9 x 77 / 11 = 103 exactly.
  EXPECT_EQ(Colour(2, At(0, 11)), Grey(41));
  EXPECT_EQ(frame.ZBuffer[At(0, 11)], 40);
  EXPECT_EQ(frame.ZBuffer[At(5, 2)], 103);
  EXPECT_EQ(frame.SideCols[At(5, 2)], 255);
  EXPECT_EQ(frame.SideCols[At(0, 11)], 0);
  // ShpHeightRange rows above the lowest row: SpriteMinZ + SpriteZRange.
  EXPECT_EQ(Frame(3).ZBuffer[At(3, 0)], 117);
  // Transparent SHP pixels carry the background colour; centring margins are zero.
  EXPECT_EQ(Colour(2, At(1, 1)), 0x001F);
  EXPECT_EQ(frame.Layers[1].Alpha[At(1, 1)], 0);
  EXPECT_EQ(frame.ZBuffer[At(1, 1)], 0);
  EXPECT_EQ(Colour(2, 0), 0);
  EXPECT_EQ(frame.Layers[1].Alpha[0], 0);
  // An SHP mapping leaves the companion frame's extra data alone.
  EXPECT_EQ(frame.ExtraData, (Bytes{1, 0, 2, 0, 3, 0}));
  EXPECT_TRUE(frame.Dirty);
}

TEST_F(ShpImportTest, FiguresOnASingleRowLieAtTheLowestDepth) {
  kqtest::WriteAll(shpFile(), MakeShp(2, true));
  importer.PrepareImport(shpFile(), target());
  EXPECT_EQ(importer.ShpHeightRange, 0);
  importer.ImportFrames({0, 1, 0, 1});
  EXPECT_EQ(Frame(0).ZBuffer[At(0, 11)], 40);
}

TEST_F(ShpImportTest, RangesAreStretchedSqueezedAndClamped) {
  importer.PrepareImport(shpFile(), target());
  importer.ImportFrames({0, 8, 0, 16});
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(Colour(i, At(0, 11)), Grey(40 + i / 2)) << i;
  importer.ImportFrames({0, 16, 0, 8});
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Colour(i, At(0, 11)), Grey(40 + 2 * i + 1)) << i;
  // Sources outside the SHP's frames are clamped to the first and last frame.
  importer.ImportFrames({14, 4, 10, 4});
  EXPECT_EQ(Colour(10, At(0, 11)), Grey(54));
  EXPECT_EQ(Colour(11, At(0, 11)), Grey(55));
  EXPECT_EQ(Colour(13, At(0, 11)), Grey(55));
  importer.ImportFrames({-3, 1, 12, 1});
  EXPECT_EQ(Colour(12, At(0, 11)), Grey(40));
}

TEST_F(ShpImportTest, DestinationsOutsideTheSpriteAreRefusedBeforeWriting) {
  importer.PrepareImport(shpFile(), target());
  const uint16_t before = Colour(15, At(0, 11));
  EXPECT_THROW(importer.ImportFrames({0, 2, 15, 2}), Error);
  EXPECT_EQ(Colour(15, At(0, 11)), before);
  EXPECT_THROW(importer.ImportFrames({0, 1, -1, 1}), Error);
  // A count of 0 or less imports nothing, wherever it points.
  EXPECT_NO_THROW(importer.ImportFrames({0, 0, 99, 1}));
  EXPECT_NO_THROW(importer.ImportFrames({0, 1, 99, -1}));
  importer.Lines = {"0,1,0,1", "0,1,16,1"};
  EXPECT_THROW(importer.ApplyMappings(), Error);
  EXPECT_NE(Colour(0, At(0, 11)), Grey(40));
}

TEST_F(ShpImportTest, MappingsFromAnImportFileAddDeleteAndClicks) {
  kqtest::WriteAll(tmp / "unit.import", {'1', ',', '1', ',', '0', ',', '1', '\n'});
  importer.PrepareImport(shpFile(), target());
  EXPECT_EQ(importer.Lines, std::vector<std::string>{"1,1,0,1"});
  EXPECT_EQ(Colour(0, At(0, 11)), Grey(41));

  // Picks: the first frame of a range, then its last, which sets the count up to it; a
  // frame outside the file changes nothing.
  importer.PickShpFrame(2, true);
  importer.PickShpFrame(4, false);
  importer.PickShpFrame(16, true);
  importer.PickShpFrame(-1, false);
  importer.PickSpriteFrame(5, true);
  importer.PickSpriteFrame(5, false);
  importer.PickSpriteFrame(16, false);
  EXPECT_EQ(importer.CurrentMapping(), (TSHPMapping{2, 3, 5, 1}));
  importer.AddMapping();
  EXPECT_EQ(importer.Lines, (std::vector<std::string>{"1,1,0,1", "2,3,5,1"}));
  EXPECT_EQ(Colour(5, At(0, 11)), Grey(44));

  // Deleting restores only that mapping's frames from the companion file.
  const uint16_t companion = palette[1 + (At(0, 11) + 5) % 60];
  importer.DeleteMapping(1);
  EXPECT_EQ(Colour(5, At(0, 11)), companion);
  EXPECT_EQ(Colour(0, At(0, 11)), Grey(41));
  EXPECT_EQ(importer.Lines, std::vector<std::string>{"1,1,0,1"});

  // A refused mapping is not added to the list.
  importer.DestStart = 16;
  EXPECT_THROW(importer.AddMapping(), Error);
  EXPECT_EQ(importer.Lines.size(), 1u);

  // Loading a list replays it over fresh companion frames.
  kqtest::WriteAll(tmp / "other.import", {'3', ',', '1', ',', '1', ',', '1'});
  importer.LoadMappings(tmp / "other.import");
  EXPECT_EQ(importer.Lines, std::vector<std::string>{"3,1,1,1"});
  EXPECT_TRUE(importer.SkippedLines.empty());
  EXPECT_EQ(Colour(1, At(0, 11)), Grey(43));
  EXPECT_NE(Colour(0, At(0, 11)), Grey(41));
  // A line it cannot use is left out and named; the others are applied.
  kqtest::WriteAll(tmp / "bad.import",
                   {'0', ',', '1', ',', '2', '0', ',', '1', '\n', '1', ',', '1', ',', '0', ',', '1'});
  importer.LoadMappings(tmp / "bad.import");
  EXPECT_EQ(importer.Lines, std::vector<std::string>{"1,1,0,1"});
  ASSERT_EQ(importer.SkippedLines.size(), 1u);
  EXPECT_EQ(importer.SkippedLines[0].LineNumber, 1);
  EXPECT_EQ(Colour(0, At(0, 11)), Grey(41));
  EXPECT_NE(Colour(1, At(0, 11)), Grey(43));
  // A list of which no line can be used changes nothing.
  kqtest::WriteAll(tmp / "useless.import", {'0', ',', '1', ',', '2', '0', ',', '1'});
  EXPECT_THROW(importer.LoadMappings(tmp / "useless.import"), Error);
  EXPECT_EQ(importer.Lines, std::vector<std::string>{"1,1,0,1"});
  EXPECT_EQ(Colour(0, At(0, 11)), Grey(41));
}

TEST(ShpImportLists, LinesImportingNothingAreKeptAndNamedAndLinesOutsideTheSpriteLeftOut) {
  const std::vector<std::string> lines = {"0,1,0,1",  "0,1,16,1", "",         "2,2,3,2",          "abc",
                                          "4,0,1,1",  "1,1,15,2", "5,1,-1,1", " 7 , 1 , 15 , 1 ", "0,-3,99,1",
                                          "1,2,5,0x", "3,1,1"};
  const TCheckedMappingList checked = CheckMappingLines(lines, 16);
  // A missing or malformed number is 0: such a line imports nothing, stays in the list
  // and is named once with its count; the blank line 3 is no mapping and not worth a word.
  EXPECT_EQ(checked.Lines, (std::vector<std::string>{"0,1,0,1", "2,2,3,2", "abc", "4,0,1,1",
                                                     " 7 , 1 , 15 , 1 ", "0,-3,99,1", "1,2,5,0x", "3,1,1"}));
  EXPECT_EQ(
      DescribeIdleLines(checked.Idle, "; "),
      "line 5 imports nothing: count 0; line 6 imports nothing: count 0; line 10 imports nothing: count -3; "
      "line 11 imports nothing: count 0; line 12 imports nothing: count 0");
  // Destinations outside the sprite cannot be applied: left out and named.
  std::vector<int> numbers;
  for (const TMappingLineNote &skipped : checked.Skipped)
    numbers.push_back(skipped.LineNumber);
  EXPECT_EQ(numbers, (std::vector<int>{2, 7, 8}));
  const std::string text = DescribeSkippedLines(checked.Skipped);
  EXPECT_EQ(
      text.rfind("line 2 (0,1,16,1): destination frames 16 to 16 lie outside the 16 frames of the sprite\n",
                 0),
      0u)
      << text;
  EXPECT_NE(text.find("\nline 8 (5,1,-1,1): destination frames -1 to -1 lie outside"), std::string::npos)
      << text;
}

TEST_F(ShpImportTest, SavingWritesTheSpriteTheListAndTheShadows) {
  WriteCompanion(ChangeExtension(target(), ".kqs"), 'S', 16);
  importer.PrepareImport(shpFile(), target());
  importer.Lines = {"1,1,0,1"};
  importer.ApplyMappings();
  importer.Save(true);

  auto sprite = TKQF::CreateFromFile(tmp / "unit.kqf", false);
  ASSERT_EQ(sprite->FrameCount(), 16);
  EXPECT_EQ(sprite->GetFrame(0).Layers[1].Pixels[At(0, 11)], Grey(41));
  EXPECT_EQ(sprite->GetFrame(2).ExtraData, (Bytes{1, 0, 2, 0, 3, 0}));
  EXPECT_EQ(kqtest::ReadAll(tmp / "unit.import"), (Bytes{'1', ',', '1', ',', '0', ',', '1', '\r', '\n'}));

  // The shadow pass takes its source from the SHP's second half: frame 1 + 16 / 2.
  auto shadows = TKQF::CreateFromFile(tmp / "unit_shadows.kqf", false);
  ASSERT_EQ(shadows->FrameCount(), 16);
  EXPECT_EQ(shadows->GetFrame(0).Layers[1].Pixels[At(0, 11)], Grey(49));
  // Frames from the .kqs: entry 1 of the .p16, alpha 127 and side colour on shadow pixels.
  const TKQFFrame &plain = shadows->GetFrame(1);
  EXPECT_EQ(plain.Layers[1].Pixels[0], palette[1]);
  EXPECT_EQ(plain.Layers[1].Alpha[0], 127);
  EXPECT_EQ(plain.SideCols[0], 255);
  EXPECT_EQ(plain.Layers[1].Alpha[1], 0);
  EXPECT_EQ(plain.Layers[1].Pixels[1], palette[0]);
}

TEST_F(ShpImportTest, AFailedSaveReplacesNoneOfTheFiles) {
  WriteCompanion(ChangeExtension(target(), ".kqs"), 'S', 16);
  importer.PrepareImport(shpFile(), target());
  importer.Lines = {"1,1,0,1"};
  importer.ApplyMappings();
  const Bytes oldSprite = {'o', 'l', 'd'};
  const Bytes oldList = {'0', ',', '1', ',', '2', ',', '1', '\r', '\n'};
  kqtest::WriteAll(tmp / "unit.kqf", oldSprite);
  kqtest::WriteAll(tmp / "unit.import", oldList);
  fs::create_directory(tmp / "unit_shadows.kqf"); // the last file cannot be written
  EXPECT_THROW(importer.Save(true), Error);
  EXPECT_EQ(kqtest::ReadAll(tmp / "unit.kqf"), oldSprite);
  EXPECT_EQ(kqtest::ReadAll(tmp / "unit.import"), oldList);
  for (const auto &entry : fs::directory_iterator(tmp.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

  // The last file cannot replace its old version once the first two have: they are put back.
  fs::remove(tmp / "unit_shadows.kqf");
  const Bytes oldShadows = {'s'};
  kqtest::WriteAll(tmp / "unit_shadows.kqf", oldShadows);
  {
    kqtest::FailStep fail(TFileStep::Rename, "unit_shadows.kqf", EROFS);
    EXPECT_THROW(importer.Save(true), IoError);
  }
  EXPECT_EQ(kqtest::ReadAll(tmp / "unit.kqf"), oldSprite);
  EXPECT_EQ(kqtest::ReadAll(tmp / "unit.import"), oldList);
  EXPECT_EQ(kqtest::ReadAll(tmp / "unit_shadows.kqf"), oldShadows);
  for (const auto &entry : fs::directory_iterator(tmp.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ShpImportTest, ShadowPassIsSkippedWithoutAShadowFileAndChecksItsFrames) {
  importer.PrepareImport(shpFile(), target());
  importer.Lines = {"0,1,5,1"};
  importer.Save(true);
  EXPECT_TRUE(fs::exists(tmp / "unit.kqf"));
  EXPECT_FALSE(fs::exists(tmp / "unit_shadows.kqf"));
  fs::remove(tmp / "unit.kqf");

  // A .kqs with fewer frames than a mapping needs: nothing is written at all.
  WriteCompanion(ChangeExtension(target(), ".kqs"), 'S', 2);
  importer.Lines.push_back("0,1,6,1");
  EXPECT_THROW(importer.Save(true), Error);
  EXPECT_FALSE(fs::exists(tmp / "unit.kqf"));
  EXPECT_FALSE(fs::exists(tmp / "unit_shadows.kqf"));
  EXPECT_EQ(kqtest::ReadAll(tmp / "unit.import"), (Bytes{'0', ',', '1', ',', '5', ',', '1', '\r', '\n'}));
  EXPECT_NO_THROW(importer.Save(false));
  EXPECT_TRUE(fs::exists(tmp / "unit.kqf"));
}

TEST_F(ShpImportTest, FileNamesBesideTheShp) {
  importer.PrepareImport(tmp / "unit.shp", target());
  EXPECT_EQ(importer.KqfFileName(), tmp / "unit.kqf");
  EXPECT_EQ(importer.ImportFileName(), tmp / "unit.import");
  EXPECT_EQ(importer.ShadowsFileName(), tmp / "unit_shadows.kqf");
}

TEST_F(ShpImportTest, NoShpFramesOrAFailedPreparation) {
  kqtest::WriteAll(shpFile(), {1, 2, 3});
  importer.PrepareImport(shpFile(), target());
  EXPECT_EQ(importer.ShpFrameCount(), 0);
  EXPECT_EQ(importer.SpriteFrameCount(), 16);
  const uint16_t before = Colour(0, 0);
  importer.ImportFrames({0, 1, 0, 1});
  EXPECT_EQ(Colour(0, 0), before);

  EXPECT_THROW(importer.PrepareImport(shpFile(), tmp / "missing.kqz"), Error);
  EXPECT_EQ(importer.ImportSprite, nullptr);
  EXPECT_THROW(importer.AddMapping(), Error);
}

TEST_F(ShpImportTest, ABadLineInTheListBesideTheShpCostsOnlyThatLine) {
  // Line 2 points past the 16 frames of the sprite: left out. Line 3 has a count of 0:
  // it imports nothing and stays. Lines 1 and 4 are applied, and Ok writes the list as
  // it is shown.
  const std::string list = "1,1,0,1\r\n0,1,16,1\r\n2,0,5,1\r\n3,1,1,1\r\n";
  kqtest::WriteAll(tmp / "unit.import", Bytes(list.begin(), list.end()));
  importer.PrepareImport(shpFile(), target());
  EXPECT_EQ(importer.ImportFileProblem, "");
  EXPECT_EQ(importer.Lines, (std::vector<std::string>{"1,1,0,1", "2,0,5,1", "3,1,1,1"}));
  ASSERT_EQ(importer.SkippedLines.size(), 1u);
  EXPECT_EQ(importer.SkippedLines[0].LineNumber, 2);
  EXPECT_EQ(importer.SkippedLines[0].Line, "0,1,16,1");
  EXPECT_EQ(DescribeIdleLines(importer.IdleLines), "line 3 imports nothing: count 0");
  EXPECT_EQ(Colour(0, At(0, 11)), Grey(41));
  EXPECT_EQ(Colour(1, At(0, 11)), Grey(43));
  EXPECT_EQ(Colour(5, At(0, 11)), palette[1 + (At(0, 11) + 5) % 60]);
  importer.Save(false);
  const std::string written = "1,1,0,1\r\n2,0,5,1\r\n3,1,1,1\r\n";
  EXPECT_EQ(kqtest::ReadAll(tmp / "unit.import"), Bytes(written.begin(), written.end()));

  // A list that cannot be read at all starts empty, and says why.
  kqtest::WriteAll(tmp / "unit.import", Bytes((size_t{16} << 20) + 1, '0'));
  importer.PrepareImport(shpFile(), target());
  EXPECT_TRUE(importer.Lines.empty());
  EXPECT_TRUE(importer.SkippedLines.empty());
  EXPECT_TRUE(importer.IdleLines.empty());
  EXPECT_EQ(importer.ImportFileProblem.rfind((tmp / "unit.import").string() + ": ", 0), 0u)
      << importer.ImportFileProblem;
  EXPECT_NE(importer.ImportFileProblem.find("too large"), std::string::npos) << importer.ImportFileProblem;
  EXPECT_EQ(Colour(0, At(0, 11)), palette[1 + (At(0, 11)) % 60]);
  // A usable list after a broken one: the problem is forgotten.
  kqtest::WriteAll(tmp / "unit.import", {'1', ',', '1', ',', '0', ',', '1'});
  importer.PrepareImport(shpFile(), target());
  EXPECT_EQ(importer.ImportFileProblem, "");
  EXPECT_EQ(importer.Lines, std::vector<std::string>{"1,1,0,1"});
}

TEST_F(ShpImportTest, AnExplicitListLeavesTheFileBesideTheShpUnread) {
  kqtest::WriteAll(tmp / "unit.import", {'1', ',', '1', ',', '0', ',', '1'});
  importer.PrepareImport(shpFile(), target(), TSHPImport::TListSource::None);
  EXPECT_TRUE(importer.Lines.empty());
  EXPECT_EQ(importer.ImportFileProblem, "");
  EXPECT_EQ(Colour(0, At(0, 11)), palette[1 + (At(0, 11)) % 60]);
}

TEST_F(ShpImportTest, DeletingALineThatPointsPastTheSpriteRestoresWhatLiesInside) {
  importer.PrepareImport(shpFile(), target());
  importer.ImportFrames({0, 1, 14, 2});
  // A mapping with a count of 0 or less would import nothing: adding it is refused.
  importer.SourceCount = 0;
  importer.DestStart = 14;
  importer.DestCount = 4;
  try {
    importer.AddMapping();
    ADD_FAILURE() << "a count of 0 was added";
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("count of 0 or less"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(importer.Lines.empty());
  // Such a line set by hand imports nothing and is not checked, so it can point past
  // the last frame; deleting it restores the frames that lie inside.
  importer.Lines = {"0,0,14,4"};
  EXPECT_EQ(Colour(15, At(0, 11)), Grey(40));
  importer.DeleteMapping(0);
  EXPECT_TRUE(importer.Lines.empty());
  EXPECT_EQ(Colour(14, At(0, 11)), palette[1 + (At(0, 11) + 14) % 60]);
  EXPECT_EQ(Colour(15, At(0, 11)), palette[1 + (At(0, 11) + 15) % 60]);
}

} // namespace
} // namespace kq
