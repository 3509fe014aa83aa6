// Change Offset, Mass ZBuffer Change and Copy Extra Data on companion files.
#include "base/Error.h"
#include "document/ChannelFile.h"
#include "support/CompanionFixtures.h"
#include "support/TestSupport.h"
#include "tools/core/ExtraDataCopy.h"
#include "tools/core/OffsetTool.h"
#include "tools/core/ZBufferTool.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace kq;
namespace fs = std::filesystem;
using kqtest::ChannelFrame;
using kqtest::CompanionFile;
using kqtest::LoadCompanion;
using kqtest::ReadAll;
using kqtest::TempDir;

namespace {

// Keeps the first four bytes, zero-filled if the block was shorter, and puts the raw point bytes
// after them.
void SetPoints(TChannelFrame &f, std::vector<uint8_t> points) {
  f.Extra.resize(4);
  f.Extra.insert(f.Extra.end(), points.begin(), points.end());
}

// ---- Change Offset

TEST(OffsetTool, MovesEveryFrameFromTheSourceAndRecomputesTheCanvas) {
  const TKQ_File source =
      CompanionFile('X', {ChannelFrame(-5, -4, 10, 8, {1, 2}), ChannelFrame(-2, -3, 4, 6, {3})});
  // Canvas width is twice the farthest horizontal reach: frame 0 spans -5 to 5, which gives 10.
  ASSERT_EQ(source.Width, 10);
  TKQ_File modified = source;
  // Each frame moves by (5, -3): frame 0 goes from (-5, -4) to (0, -7), and frame 1 from (-2, -3)
  // to (3, -6).
  ApplyOffsets(source, modified, 5, -3);
  EXPECT_EQ(modified.GetFrame(0).X, 0);
  EXPECT_EQ(modified.GetFrame(0).Y, -7);
  EXPECT_EQ(modified.GetFrame(1).X, 3);
  EXPECT_EQ(modified.GetFrame(1).Y, -6);
  EXPECT_EQ(modified.Width, 20); // 2 x |0 + 10|
  // Twice the farthest vertical reach from the centre: frame 0 now starts at y -7, so 2 x 7 = 14.
  EXPECT_EQ(modified.Height, 14);
  EXPECT_EQ(modified.GetFrame(0).Pixels, source.GetFrame(0).Pixels);

  // Amounts never accumulate: applying 0 afterwards gives the source back.
  ApplyOffsets(source, modified, 0, 0);
  EXPECT_EQ(modified.GetFrame(0).X, -5);
  EXPECT_EQ(modified.GetFrame(1).Y, -3);
  EXPECT_EQ(modified.Width, source.Width);
  EXPECT_EQ(modified.Height, source.Height);
}

TEST(OffsetTool, SixteenBitArithmeticAndTypedText) {
  const TKQ_File source = CompanionFile('S', {ChannelFrame(32767, -32768, 1, 1, {1})});
  TKQ_File modified = source;
  ApplyOffsets(source, modified, 1, 65536 - 1); // only the low 16 bits of each amount count
  // 32767 + 1 wraps to -32768. The amount 0xFFFF is -1 as 16 bits, and -32768 - 1 wraps to 32767.
  EXPECT_EQ(modified.GetFrame(0).X, -32768);
  EXPECT_EQ(modified.GetFrame(0).Y, 32767);

  TKQ_File shorter = CompanionFile('S', {});
  // A modified file with fewer frames than the source is refused with Error.
  EXPECT_THROW(ApplyOffsets(source, shorter, 1, 1), Error);

  // Only a whole number is read, with spaces around it allowed; trailing letters, a lone sign and
  // a value past 32 bits all give 0.
  const std::vector<std::pair<std::string, int32_t>> texts = {
      {"5", 5}, {"", 0}, {"abc", 0}, {"-7", -7}, {" 12 ", 12}, {"1x", 0}, {"99999999999", 0}, {"-", 0}};
  for (const auto &[text, amount] : texts)
    EXPECT_EQ(OffsetAmountFromText(text), amount) << "'" << text << "'";
}

TEST(OffsetTool, FileRoundTripKeepsPixelsAndPointsAndEveryOffset) {
  TempDir dir;
  TKQ_File file = CompanionFile(
      'Z', {ChannelFrame(-3, -2, 6, 4, {0, 7, 9}, {3, 4}), ChannelFrame(1, 1, 2, 2, {5}, {200})});
  // Points 1, 2 and 3 as little-endian 16-bit words.
  SetPoints(file.GetFrame(0), {1, 0, 2, 0, 3, 0});
  // A frame stored without any extra block still has to keep its new offset.
  file.GetFrame(1).Extra.clear();
  file.GetFrame(1).X = 0;
  file.GetFrame(1).Y = 0;
  const fs::path path = dir / "hero.kqz";
  file.SaveToFile(path);
  // Reloaded, so the comparison is against what the file really holds.
  const TKQ_File before = LoadCompanion(path);

  ChangeOffsetFile(path, -4, 7);
  const TKQ_File after = LoadCompanion(path);
  ASSERT_EQ(after.FrameCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(after.GetFrame(i).X, before.GetFrame(i).X - 4) << i;
    EXPECT_EQ(after.GetFrame(i).Y, before.GetFrame(i).Y + 7) << i;
    EXPECT_EQ(after.GetFrame(i).Pixels, before.GetFrame(i).Pixels);
    EXPECT_EQ(after.GetFrame(i).ZValues, before.GetFrame(i).ZValues);
  }
  // Past the four offset bytes, the point bytes come through unchanged.
  EXPECT_EQ(std::vector<uint8_t>(after.GetFrame(0).Extra.begin() + 4, after.GetFrame(0).Extra.end()),
            (std::vector<uint8_t>{1, 0, 2, 0, 3, 0}));

  // Moving by 0 rewrites the file unchanged.
  const auto bytes = ReadAll(path);
  ChangeOffsetFile(path, 0, 0);
  EXPECT_EQ(ReadAll(path), bytes);
}

// ---- Mass ZBuffer Change

struct ZCase {
  const char *name;
  TFileZRange file;
  TNewZRange range;
  std::vector<std::pair<int, int>> depths; // old -> new
};

TEST(ZBufferTool, RescalesWithExactIntegerArithmetic) {
  const std::vector<ZCase> cases = {
      {"doubling", {0, 40}, NewZRange(0, 80), {{0, 0}, {10, 20}, {25, 50}, {40, 80}}},
      // In double precision ((15 - 0) / 22) * 22 is 14.999...: the exact form keeps 15.
      {"no edit keeps 15 of 0-22", {0, 22}, NewZRange(0, 22), {{15, 15}, {22, 22}, {1, 1}}},
      {"integer part", {0, 10}, NewZRange(200, 255), {{10, 255}, {5, 227}}},
      {"old range 0 gives the new minimum", {9, 9}, NewZRange(30, 90), {{9, 30}, {200, 30}, {0, 0}}},
      {"max 0 makes every depth 255", {0, 40}, NewZRange(0, 0), {{1, 255}, {40, 255}, {0, 0}}},
      {"min not below max is lowered", {0, 100}, NewZRange(50, 50), {{100, 50}, {50, 49}}},
      {"below the measured minimum counts as it", {20, 40}, NewZRange(0, 20), {{10, 0}, {30, 10}}},
  };
  for (const ZCase &c : cases) {
    // The table is indexed by old depth, so each pair checks one entry. For example, in "integer
    // part" depth 5 lies halfway through 0-10, and halfway from 200 to 255 is 227.5, of which only
    // 227 is kept.
    const auto table = ZRangeTable(c.file, c.range);
    for (const auto &[from, to] : c.depths)
      EXPECT_EQ(table[static_cast<size_t>(from)], to) << c.name << ": depth " << from;
  }

  // Without an edit every range maps its own depths onto themselves.
  for (int lo = 0; lo < 255; ++lo)
    for (int hi = lo + 1; hi < 256; ++hi) {
      // About 32,640 ranges, each checked against its identity table.
      const auto table = ZRangeTable({static_cast<uint8_t>(lo), static_cast<uint8_t>(hi)}, NewZRange(lo, hi));
      // Depth 0 is left out: the cases above show it stays 0 instead of following the range.
      for (int z = std::max(lo, 1); z <= hi; ++z)
        ASSERT_EQ(table[static_cast<size_t>(z)], z) << lo << "-" << hi;
    }
}

TEST(ZBufferTool, NewRangeFromTheEditBoxes) {
  struct TextCase {
    const char *min, *max;
    int newMin, newRange;
  };
  const std::vector<TextCase> cases = {
      {"0", "80", 0, 80}, {"", "", 0, 255},       {"x", "300", 0, 255},   {"50", "50", 49, 1},
      {"7", "0", 255, 1}, {"300", "255", 254, 1}, {"10", "abc", 10, 245},
  };
  for (const TextCase &c : cases) {
    // For example, empty boxes give the full 0-255, and equal values 50 and 50 lower the minimum
    // to 49, which leaves a range of 1.
    const TNewZRange r = NewZRangeFromText(c.min, c.max);
    EXPECT_EQ(r.NewMin, c.newMin) << c.min << "/" << c.max;
    EXPECT_EQ(r.NewRange, c.newRange) << c.min << "/" << c.max;
  }
}

TEST(ZBufferTool, MeasuresTheWholeCanvasOfEveryFrame) {
  // Both boxes cover the whole 4 x 2 canvas: the zeros come only from the data.
  TKQ_File full = CompanionFile(
      'Z', {ChannelFrame(-2, -1, 4, 2, {1}, {10, 20}), ChannelFrame(-2, -1, 4, 2, {1}, {40, 30})});
  // The depth lists repeat across the 8 pixels, so frame 0 holds 10 and 20 and frame 1 holds 30
  // and 40.
  EXPECT_EQ(MeasureZRange(full).FileMinZ, 10);
  EXPECT_EQ(MeasureZRange(full).FileMaxZ, 40);
  // A frame smaller than the canvas brings the zeros around it.
  full.Frames.push_back(ChannelFrame(0, 0, 1, 1, {1}, {50}));
  EXPECT_EQ(MeasureZRange(full).FileMinZ, 0);
  EXPECT_EQ(MeasureZRange(full).FileMaxZ, 50);
  // With no frames, nothing lowers the minimum from 255 or raises the maximum from 0.
  const TFileZRange none = MeasureZRange(CompanionFile('Z', {}));
  EXPECT_EQ(none.FileMinZ, 255);
  EXPECT_EQ(none.FileMaxZ, 0);
}

TEST(ZBufferTool, ApplyStartsFromTheSourceAndLeavesMissingPlanes) {
  TKQ_File source =
      CompanionFile('Z', {ChannelFrame(-1, -1, 2, 1, {1, 2}, {0, 10}), ChannelFrame(-1, -1, 2, 1, {0})});
  TKQ_File modified = source;
  const TFileZRange measured{0, 10};
  ApplyZRange(source, modified, measured, NewZRange(0, 100));
  // Applied twice on purpose: each call starts from the source, so 10 becomes 100 both times
  // rather than 1000.
  ApplyZRange(source, modified, measured, NewZRange(0, 100));
  EXPECT_EQ(modified.GetFrame(0).ZValues, (std::vector<uint8_t>{0, 100}));
  // Frame 1 has no depth list, and it stays without one.
  EXPECT_TRUE(modified.GetFrame(1).ZValues.empty());
  EXPECT_EQ(source.GetFrame(0).ZValues, (std::vector<uint8_t>{0, 10}));
}

TEST(ZBufferTool, FileWithoutDepthPlanesIsRefusedUntouched) {
  TempDir dir;
  const fs::path plain = dir / "plain.kqz";
  CompanionFile('X', {ChannelFrame(-1, -1, 2, 2, {3})}).SaveToFile(plain);
  const auto bytes = ReadAll(plain);
  // A type 'X' file has no depth planes, so it is refused with its bytes left as they were.
  EXPECT_THROW(ChangeZRangeFile(plain, 0, 100), Error);
  EXPECT_EQ(ReadAll(plain), bytes);

  const fs::path depth = dir / "depth.kqz";
  CompanionFile('Z', {ChannelFrame(-1, -1, 2, 2, {3}, {5, 10, 15, 20})}).SaveToFile(depth);
  ChangeZRangeFile(depth, 100, 115); // old range 5-20
  // Every step of 5 in the old 5-20 becomes a step of 5 in 100-115.
  EXPECT_EQ(LoadCompanion(depth).GetFrame(0).ZValues, (std::vector<uint8_t>{100, 105, 110, 115}));
}

// ---- Copy Extra Data

TEST(ExtraDataCopy, CopiesThePointsAndKeepsTheTargetsOffsets) {
  TempDir dir;
  TKQ_File source =
      CompanionFile('Z', {ChannelFrame(-1, -1, 2, 2, {1}, {1}), ChannelFrame(-1, -1, 2, 2, {1}, {1}),
                          ChannelFrame(-1, -1, 2, 2, {1}, {1})});
  SetPoints(source.GetFrame(0), {1, 0, 2, 0, 3, 0});
  SetPoints(source.GetFrame(1), {4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0});
  source.GetFrame(2).Extra.clear(); // no block at all
  TKQ_File target = CompanionFile(
      'X', {ChannelFrame(-6, -5, 3, 3, {2}), ChannelFrame(2, 3, 1, 1, {2}), ChannelFrame(-7, 4, 2, 2, {2})});
  // Target frame 2 holds points that must go, since source frame 2 has no block.
  SetPoints(target.GetFrame(2), {9, 9, 9, 9, 9, 9});
  const fs::path from = dir / "a.kqz";
  const fs::path to = dir / "b.kqx";
  source.SaveToFile(from);
  target.SaveToFile(to);
  const auto sourceBytes = ReadAll(from);

  CopyExtraDataFile(from, to);
  const TKQ_File result = LoadCompanion(to);
  ASSERT_EQ(result.FrameCount(), 3);
  EXPECT_EQ(result.ChannelType, 'X');
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(result.GetFrame(i).X, target.GetFrame(i).X) << i;
    EXPECT_EQ(result.GetFrame(i).Y, target.GetFrame(i).Y) << i;
    EXPECT_EQ(result.GetFrame(i).Pixels, target.GetFrame(i).Pixels) << i;
  }
  // The offset bytes are the target's own (-6, -5) as little-endian 16-bit values (0xFFFA,
  // 0xFFFB), followed by source frame 0's points.
  EXPECT_EQ(result.GetFrame(0).Extra, (std::vector<uint8_t>{0xFA, 0xFF, 0xFB, 0xFF, 1, 0, 2, 0, 3, 0}));
  // 4 offset bytes plus the 12 point bytes of source frame 1.
  EXPECT_EQ(result.GetFrame(1).Extra.size(), 16u);
  EXPECT_EQ(result.GetFrame(2).Extra.size(), 4u); // the points are gone, the offset stays
  // The source file is only read.
  EXPECT_EQ(ReadAll(from), sourceBytes);

  // From a file to itself: rewritten unchanged.
  const auto targetBytes = ReadAll(to);
  CopyExtraDataFile(to, to);
  EXPECT_EQ(ReadAll(to), targetBytes);
}

TEST(ExtraDataCopy, DifferentFrameCountsAreRefusedWithoutWriting) {
  TempDir dir;
  std::vector<TChannelFrame> ten(10, ChannelFrame(0, 0, 1, 1, {1}));
  std::vector<TChannelFrame> nine(9, ChannelFrame(0, 0, 1, 1, {1}));
  TKQ_File source = CompanionFile('Z', ten);
  TKQ_File target = CompanionFile('Z', nine);
  try {
    // The in-memory copy refuses 10 frames against 9 with exactly this message.
    CopyExtraData(source, target);
    FAIL() << "no error";
  } catch (const Error &e) {
    EXPECT_STREQ(e.what(), "KQ files contain different number of frames! Aborting!");
  }
  const fs::path from = dir / "ten.kqz";
  const fs::path to = dir / "nine.kqz";
  source.SaveToFile(from);
  target.SaveToFile(to);
  const auto bytes = ReadAll(to);
  try {
    CopyExtraDataFile(from, to);
    FAIL() << "no error";
  } catch (const Error &e) {
    // The file form puts the target path in front of the same message.
    EXPECT_EQ(std::string(e.what()),
              to.string() + ": KQ files contain different number of frames! Aborting!");
  }
  // The refused copy writes nothing to the target.
  EXPECT_EQ(ReadAll(to), bytes);
  // The confirmation question names the files without their folders.
  EXPECT_EQ(CopyExtraDataQuestion(from, to), "Copy Extra Data From ten.kqz to nine.kqz ?");
}

} // namespace
