// kqtool shp-export as a subprocess: what it writes and prints, its exit status, and
// that a refused export leaves an existing OUT as it was.
#include "cli/KqtoolRun.h"
#include "document/KQF.h"
#include "shp/core/SHP.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using Result = kqtest::TKqtoolResult;

// A folder with sprite.kqf (64 frames of 12 x 6, a few opaque pixels, one side-marked),
// shadows.kqf (64 frames), few.kqf (3 frames), a palette folder with TS/unittem.pal and
// TD/temperat.pal, an old out.shp, a short and a long palette and a folder where a file
// would go.
struct Files {
  kqtest::TempDir dir;
  kqtest::TempDir scratch;
  Files() {
    auto make = [](int frames) {
      auto doc = std::make_unique<kq::TKQF>(12, 6);
      doc->AddFrames(frames);
      for (auto &frame : doc->Frames) {
        doc->EnsureLayerPlanes(frame->Layers[1]);
        frame->Layers[1].Pixels[7] = 0xF800;
        frame->Layers[1].Alpha[7] = 255;
        frame->Layers[1].Alpha[8] = 255;
        frame->SideCols.assign(72, 0);
        frame->SideCols[8] = 1;
      }
      return doc;
    };
    make(64)->SaveToFile(dir / "sprite.kqf");
    make(64)->SaveToFile(dir / "shadows.kqf");
    make(3)->SaveToFile(dir / "few.kqf");
    for (const char *name : {"TS/unittem.pal", "TD/temperat.pal"}) {
      Bytes pal(768);
      for (size_t i = 0; i < pal.size(); ++i)
        pal[i] = static_cast<uint8_t>((i * 5) % 64);
      fs::create_directories((dir / "pal" / name).parent_path());
      kqtest::WriteAll(dir / "pal" / name, pal);
    }
    kqtest::WriteAll(dir / "out.shp", {7, 7, 7});
    kqtest::WriteAll(dir / "short.pal", Bytes(700, 9));
    kqtest::WriteAll(dir / "long.pal", Bytes(769, 9));
    fs::create_directories(dir / "taken.shp");
  }
  std::string operator/(const std::string &name) const { return (dir.path() / name).string(); }
  Result Run(std::vector<std::string> args) const {
    args.insert(args.begin(), "shp-export");
    return kqtest::RunKqtool(args, scratch.path());
  }
  bool OldOutKept() const { return kqtest::ReadAll(dir / "out.shp") == Bytes{7, 7, 7}; }
};

TEST(ShpExportCommand, WritesTheLayoutAskedForWithThePaletteItShows) {
  Files f;
  Result r =
      f.Run({f / "sprite.kqf", f / "out.shp", "--palette-dir", f / "pal", "--shadows", f / "shadows.kqf"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_NE(r.Out.find("Tiberian Sun / Red Alert 2 layout, 12 x 6, 64 frames + 64 shadow frames"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find(f / "pal/TS/unittem.pal"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("the reader's choice for a Tiberian Sun Unit file, theater Default"),
            std::string::npos)
      << r.Out;
  kq::TSHP back;
  back.LoadFromFile(f / "out.shp");
  ASSERT_EQ(back.SHPType, 2);
  ASSERT_EQ(back.FrameCount(), 128);
  const uint8_t side = back.Frames[0].Pixels[8];
  EXPECT_TRUE(side >= 16 && side <= 31) << int(side);
  EXPECT_EQ(back.Frames[64].Pixels[7], 1);
  EXPECT_EQ(back.Frames[64].Pixels[8], 1);

  r = f.Run({f / "sprite.kqf", f / "other.des", "--palette", f / "pal/TD/temperat.pal"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  back.LoadFromFile(f / "other.des");
  EXPECT_EQ(back.SHPType, 1) << "a TD palette: the Tiberian Dawn layout";
  EXPECT_EQ(back.FrameCount(), 64);

  r = f.Run({"--help"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_NE(r.Out.find("The z-buffer and the extra data are not part of the SHP format"), std::string::npos);
}

TEST(ShpExportCommand, TheLayoutAndPaletteAreThoseOfTheFileReplacedOrOfTheOneBesideTheSprite) {
  Files f;
  // A Tiberian Dawn file written once with the layout named...
  Result r = f.Run({f / "sprite.kqf", f / "unit.shp", "--layout", "td", "--palette-dir", f / "pal"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  // ... keeps it when written over, with the palette the reader chose for it.
  r = f.Run({f / "sprite.kqf", f / "unit.shp", "--palette-dir", f / "pal"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("Tiberian Dawn / Red Alert layout"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  layout: unit.shp is the file being replaced\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(f / "pal/TD/temperat.pal" + " (the reader's choice for unit.shp, a Tiberian Dawn"),
            std::string::npos)
      << r.Out;
  kq::TSHP back;
  back.LoadFromFile(f / "unit.shp");
  EXPECT_EQ(back.SHPType, 1);

  // A sprite named as the import names it takes the layout of the SHP beside it.
  fs::copy_file(f.dir / "sprite.kqf", f.dir / "unit.kqf");
  kqtest::WriteAll(f.dir / "unit.import", {'0', ',', '1', ',', '0', ',', '1'});
  r = f.Run({f / "unit.kqf", f / "unit2.shp", "--palette-dir", f / "pal"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("  layout: the sprite was imported from unit.shp (unit.import lies beside it)\n"),
            std::string::npos)
      << r.Out;
  back.LoadFromFile(f / "unit2.shp");
  EXPECT_EQ(back.SHPType, 1);
  // A layout given wins, and the palette is then the reader's choice for the name.
  r = f.Run({f / "unit.kqf", f / "unit2.shp", "--palette-dir", f / "pal", "--layout", "ts"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out.find("  layout:"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("the reader's choice for a Tiberian Sun Unit file"), std::string::npos) << r.Out;
}

TEST(ShpExportCommand, RefusalsExitWithTheirStatusAndLeaveOutAsItWas) {
  Files f;
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {{f / "sprite.kqf", f / "out.png"}, 2, "not an SHP file name"},
      {{f / "sprite.kqf", f / "out.shp", "--layout", "ra"}, 2, "--layout"},
      {{f / "sprite.kqf", f / "out.shp", "--palette", f / "pal/TS/unittem.pal", "--palette-dir", f / "pal"},
       2,
       "excludes"},
      // Nothing tells the layout: out.shp is no SHP file, and no SHP lies beside the sprite.
      {{f / "sprite.kqf", f / "out.shp", "--palette-dir", f / "pal"},
       1,
       "out.shp: choose the layout with --layout td (Tiberian Dawn / Red Alert) or --layout ts"},
      {{f / "sprite.kqf", f / "out.shp", "--palette", f / "missing.pal", "--layout", "ts"},
       1,
       "missing.pal: no such palette file"},
      {{f / "sprite.kqf", f / "out.shp", "--palette-dir", f / "nowhere", "--layout", "ts"},
       1,
       "no palette for out.shp"},
      {{f / "sprite.kqf", f / "out.shp", "--palette-dir", f / "pal", "--shadows", f / "few.kqf"},
       1,
       "one frame for each frame"},
      {{f / "sprite.kqf", f / "out.shp", "--palette-dir", f / "pal", "--shadows", f / "shadows.kqf",
        "--layout", "td"},
       1,
       "Tiberian Sun / Red Alert 2 layout only"},
      {{f / "missing.kqf", f / "out.shp", "--palette-dir", f / "pal"}, 1, "missing.kqf"},
      // A game palette is 768 bytes exactly: shorter and longer files are refused by size.
      {{f / "sprite.kqf", f / "out.shp", "--palette", f / "short.pal", "--layout", "td"},
       1,
       "exactly 768 bytes, this file 700"},
      {{f / "sprite.kqf", f / "out.shp", "--palette", f / "long.pal", "--layout", "td"},
       1,
       "exactly 768 bytes, this file 769"},
      {{f / "sprite.kqf", f / "out.shp", "--palette", f / "sprite.kqf", "--layout", "td"},
       1,
       "sprite.kqf: is no game palette: a palette holds exactly 768 bytes, this file " +
           std::to_string(fs::file_size(f / "sprite.kqf"))},
      // A target that cannot be written: an error, and the folder in its place untouched.
      {{f / "sprite.kqf", f / "taken.shp", "--palette-dir", f / "pal", "--layout", "ts"}, 1, "taken.shp"},
  };
  for (const Case &c : cases) {
    const Result r = f.Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Message << "\n" << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    if (c.Code == 1) {
      EXPECT_EQ(r.Err.rfind("kqtool: ", 0), 0u) << r.Err;
    }
    EXPECT_TRUE(f.OldOutKept()) << c.Message;
    EXPECT_EQ(r.Out, "");
  }
  EXPECT_TRUE(fs::is_empty(f.dir.path() / "taken.shp"));
  for (const auto &entry : fs::directory_iterator(f.dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

} // namespace
