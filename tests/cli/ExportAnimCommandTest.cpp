// kqtool export-anim as a subprocess: the pictures it writes, read back with libwebp
// and giflib, and bad input refused with the right exit status and nothing written.
#include "anim/AnimTestSupport.h"
#include "cli/KqtoolRun.h"
#include "document/KQF.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = kqtest::TKqtoolResult;

// Puts the subcommand first, so each case lists only its own operands; stdout and stderr land in
// scratch, not dir, so the run itself never adds to FileCount(dir).
Result RunExportAnim(std::vector<std::string> args, const fs::path &scratch) {
  args.insert(args.begin(), "export-anim");
  return kqtest::RunKqtool(args, scratch);
}

// Counts the entries directly in dir, folders included, without going into them.
size_t FileCount(const fs::path &dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

TEST(ExportAnimCommand, WritesWebPAndGifWithTheOptionsGiven) {
  kqtest::TempDir dir, scratch;
  kqtest::WalkingSquare()->SaveToFile(dir / "walk.kqf");

  // With no options the 20-pixel sprite stays 20 wide, loops forever (loop count 0) and shows each
  // frame for 100 ms.
  Result r = RunExportAnim({(dir / "walk.kqf").string(), (dir / "walk.webp").string()}, scratch.path());
  ASSERT_EQ(r.Code, 0) << r.Err;
  kqtest::TDecoded webp = kqtest::DecodeWebP(kqtest::ReadAll(dir / "walk.webp"));
  EXPECT_EQ(webp.Width, 20);
  EXPECT_EQ(webp.LoopCount, 0);
  EXPECT_EQ(webp.Frames.size(), 5u); // frames 2 and 3 are equal
  EXPECT_EQ(webp.Frames[0].DurationMs, 100);

  // At scale 3 the 20 x 12 sprite becomes 60 x 36, and --once gives a loop count of -1. At 30 fps
  // each frame is 33.3 ms but is stored as 30 ms, and 1000 / 30 ms is 33.3 fps, which is what the
  // tool reports.
  r = RunExportAnim({(dir / "walk.kqf").string(), (dir / "Walk.GIF").string(), "--fps", "30", "--scale", "3",
                     "--once", "--background", "102030", "--view", "side"},
                    scratch.path());
  ASSERT_EQ(r.Code, 0) << r.Err;
  // GIF says what its delays make of the rate.
  EXPECT_NE(r.Err.find("30 fps plays at 33.3 fps"), std::string::npos) << r.Err;
  kqtest::TDecoded gif = kqtest::DecodeGif(kqtest::ReadAll(dir / "Walk.GIF"));
  EXPECT_EQ(gif.Width, 60);
  EXPECT_EQ(gif.Height, 36);
  EXPECT_EQ(gif.LoopCount, -1);
  ASSERT_EQ(gif.Frames.size(), 6u); // the side view differs in every frame
  EXPECT_EQ(gif.Frames[0].DurationMs, 30);
  // Flattened: the transparent corner far from the square is the background colour.
  EXPECT_EQ(gif.Frames[0].Screen.pixel(59, 35), 0xFF102030u);
}

TEST(ExportAnimCommand, BadInputIsRefusedAndNothingIsWritten) {
  kqtest::TempDir dir, scratch;
  kqtest::WalkingSquare()->SaveToFile(dir / "walk.kqf");
  // A sprite with no frames, for the "no frames" case.
  kq::TKQF(8, 8).SaveToFile(dir / "empty.kqf");
  // A plain file named "file", so that no folder can be made under it.
  kqtest::WriteAll(dir / "file", {1});
  // Output already there, which a failed run must leave as it was.
  kqtest::WriteAll(dir / "old.gif", {'o', 'l', 'd'});
  const std::string in = (dir / "walk.kqf").string();
  const std::string out = (dir / "out.webp").string();
  struct Bad {
    std::vector<std::string> Args;
    int Code;
    const char *Says;
  };
  // Exit 2 for bad options and output names, exit 1 for a sprite that cannot be used or a folder
  // that cannot be made; Says is a piece that stderr must hold.
  const Bad cases[] = {
      {{in, out, "--fps", "0"}, 2, "--fps"},
      {{in, out, "--fps", "61"}, 2, "--fps"},
      {{in, out, "--scale", "9"}, 2, "--scale"},
      {{in, (dir / "out.png").string()}, 2, "must end in .webp or .gif"},
      {{in, out, "--background", "red"}, 2, "RRGGBB"},
      {{in, out, "--view", "depth"}, 2, "--view"},
      {{(dir / "empty.kqf").string(), out}, 1, "no frames"},
      {{(dir / "missing.kqf").string(), out}, 1, "missing.kqf"},
      {{in, (dir / "file" / "x.gif").string()}, 1, "cannot create the folder"},
  };
  for (const Bad &b : cases) {
    const Result r = RunExportAnim(b.Args, scratch.path());
    EXPECT_EQ(r.Code, b.Code) << b.Says << ": " << r.Err;
    EXPECT_NE(r.Err.find(b.Says), std::string::npos) << r.Err;
    // walk.kqf, empty.kqf, file and old.gif make four entries, so any stray or partly written
    // output raises the count.
    EXPECT_EQ(FileCount(dir.path()), 4u) << b.Says;
  }
  EXPECT_EQ(kqtest::ReadAll(dir / "old.gif"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}
