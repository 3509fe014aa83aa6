// kqtool canvas, trim, scale and flip as a subprocess: what they write, their exit status,
// and refusals that leave an existing OUT as it was.
#include "cli/KqtoolRun.h"
#include "document/KQF.h"
#include "editor/core/SpriteTransform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// sprite.kqf: two frames of 10 x 6, opaque pixels at (3, 2) and (6, 3) of frame 1 (whose
// composite is saved dirty), a side mark and an extra point; empty.kqf: all transparent;
// out.kqf: an old file.
struct Files {
  // dir holds every input and output file; scratch is a second directory that each tool run gets.
  kqtest::TempDir dir;
  kqtest::TempDir scratch;
  // Builds a new document on each call, so the file on disk and each Expected start from the same
  // state.
  static kq::TKQF Sprite() {
    kq::TKQF doc(10, 6);
    doc.AddFrames(2);
    for (auto &frame : doc.Frames)
      doc.EnsureLayerPlanes(frame->Layers[1]);
    kq::TKQFFrame &f = doc.GetFrame(1);
    // Index 2 * 10 + 3 is row 2, column 3 of the 10-wide frame.
    f.Layers[1].Pixels[2 * 10 + 3] = 0xF800;
    f.Layers[1].Alpha[2 * 10 + 3] = 255;
    // Only the alpha is set at (6, 3), so that pixel keeps its colour value as AddFrames left it.
    f.Layers[1].Alpha[3 * 10 + 6] = 255;
    // 60 = 10 x 6, one side entry per pixel.
    f.SideCols.assign(60, 0);
    f.SideCols[3 * 10 + 6] = 1;
    f.SetExtraPoints({{1, -1, 5}});
    f.Dirty = true;
    return doc;
  }
  Files() {
    Sprite().SaveToFile(dir / "sprite.kqf");
    kq::TKQF empty(4, 4);
    empty.AddFrames(1);
    empty.SaveToFile(dir / "empty.kqf");
    kqtest::WriteAll(dir / "out.kqf", {7, 7, 7});
  }
  // Joins a name onto dir as a full path string, ready for use as a command argument.
  std::string operator/(const std::string &name) const { return (dir.path() / name).string(); }
  kqtest::TKqtoolResult Run(const std::vector<std::string> &args) const {
    return kqtest::RunKqtool(args, scratch.path());
  }
  // out.kqf was written as the three bytes 7, 7, 7, so any write by the tool changes them.
  bool OldOutKept() const { return kqtest::ReadAll(dir / "out.kqf") == Bytes{7, 7, 7}; }
  // The bytes of the sprite changed in memory by the core, for comparison.
  Bytes Expected(const kq::TSpriteChange &change) const {
    // Goes through a saved file so the test compares bytes on disk, just as the tool writes them.
    kq::TKQF doc = Sprite();
    kq::ApplySpriteChange(doc, change);
    doc.SaveToFile(dir / "expected.kqf");
    return kqtest::ReadAll(dir / "expected.kqf");
  }
};

} // namespace

// Trim turns 10 x 6 into 4 x 2 because the opaque pixels at (3, 2) and (6, 3) span columns 3 to 6
// and rows 2 to 3. An upper-case X in the size is accepted, and with no anchor the change is
// centred.
TEST(SpriteCommand, EachCommandWritesTheChangedSprite) {
  Files f;
  const kq::TKQF sprite = Files::Sprite();
  struct Case {
    std::vector<std::string> args;
    kq::TSpriteChange change;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"canvas", "--size", "12x5", "--anchor", "se"},
       kq::CanvasSizeChange(sprite, 12, 5, kq::TAnchor::SouthEast),
       "10\u00d76 \u2192 12\u00d75\n"},
      {{"canvas", "--size", "7X7"},
       kq::CanvasSizeChange(sprite, 7, 7, kq::TAnchor::Centre),
       "10\u00d76 \u2192 7\u00d77\n"},
      {{"trim"}, *kq::TrimChange(sprite), "10\u00d76 \u2192 4\u00d72\n"},
      {{"scale", "--factor", "3"}, kq::TSpriteChange::Scale(true, 3), "10\u00d76 \u2192 30\u00d718\n"},
      {{"flip", "--horizontal"},
       kq::TSpriteChange::Flip(kq::TSpriteOp::FlipHorizontal),
       "10\u00d76 \u2192 10\u00d76\n"},
      {{"flip", "--vertical"},
       kq::TSpriteChange::Flip(kq::TSpriteOp::FlipVertical),
       "10\u00d76 \u2192 10\u00d76\n"},
      {{"flip", "--vertical", "--horizontal"},
       kq::TSpriteChange::Flip(kq::TSpriteOp::Rotate180),
       "10\u00d76 \u2192 10\u00d76\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    std::vector<std::string> args = c.args;
    // Puts the input and output paths just after the command name. Every case writes to the same
    // out.kqf, which replaces the bytes of the case before it.
    args.insert(args.begin() + 1, {f / "sprite.kqf", f / "out.kqf"});
    const kqtest::TKqtoolResult r = f.Run(args);
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, c.out);
    // The tool's file must match, byte for byte, the core's ApplySpriteChange result on the same
    // sprite.
    EXPECT_EQ(kqtest::ReadAll(f.dir / "out.kqf"), f.Expected(c.change));
  }
  // Scaling down what was scaled up gives the sprite back.
  ASSERT_EQ(f.Run({"scale", f / "sprite.kqf", f / "big.kqf", "--factor", "4"}).Code, 0);
  // 1/4 works here because 40 x 24 is a multiple of 4 on both sides.
  ASSERT_EQ(f.Run({"scale", f / "big.kqf", f / "back.kqf", "--factor", "1/4"}).Code, 0);
  // The reference is what convert writes from the sprite, not sprite.kqf itself.
  ASSERT_EQ(f.Run({"convert", f / "sprite.kqf", f / "same.kqf"}).Code, 0);
  EXPECT_EQ(kqtest::ReadAll(f.dir / "back.kqf"), kqtest::ReadAll(f.dir / "same.kqf"));
}

// Exit code 1 marks values the tool refuses, or an input it can't read; code 2 marks options it
// can't parse, such as a missing flip direction or a PNG target.
TEST(SpriteCommand, RefusalsLeaveOutAsItWas) {
  Files f;
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err; // part of stderr
  };
  const std::string in = f / "sprite.kqf";
  const std::string out = f / "out.kqf";
  const std::vector<Case> cases = {
      {{"canvas", in, out, "--size", "0x5"}, 1, "1 to 65535"},
      {{"canvas", in, out, "--size", "65536x5"}, 1, "1 to 65535"},
      {{"scale", in, out, "--factor", "9"}, 1, "2 to 8"},
      {{"scale", in, out, "--factor", "1/2"}, 1, "without losing pixels"},
      {{"scale", in, out, "--factor", "1/4"}, 1, "not a multiple of 4"},
      {{"scale", in, out, "--factor", "1/5"}, 1, "1/2, 1/3 or 1/4"},
      {{"scale", f / "empty.kqf", out, "--factor", "65535"}, 1, "2 to 8"},
      {{"trim", f / "empty.kqf", out}, 1, "nothing to trim"},
      {{"scale", f / "missing.kqf", out, "--factor", "2"}, 1, "missing.kqf"},
      {{"canvas", in, out, "--size", "wide"}, 2, "WxH"},
      {{"canvas", in, out, "--size", "5x5", "--anchor", "middle"}, 2, ""},
      {{"scale", in, out, "--factor", "half"}, 2, ""},
      {{"flip", in, out}, 2, ""},
      {{"flip", in, f / "out.png", "--vertical"}, 2, ""},
  };
  for (const Case &c : cases) {
    // Labelled with the last argument, which is where most cases differ.
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const kqtest::TKqtoolResult r = f.Run(c.args);
    EXPECT_EQ(r.Code, c.code) << r.Err;
    // An empty expected text is found at position 0 of any stderr, so those cases check only the
    // exit code.
    EXPECT_NE(r.Err.find(c.err), std::string::npos) << r.Err;
    // A refusal of the sprite input must name that file in stderr.
    if (c.code == 1 && c.args[1] == in) {
      EXPECT_NE(r.Err.find("sprite.kqf"), std::string::npos) << r.Err;
    }
    // Checked after every case, so no refusal may write to OUT.
    EXPECT_TRUE(f.OldOutKept());
  }
}
