// kqtool as a subprocess: every command on generated files, its outputs and exit
// status, and bad input. Each case runs in a fresh copy of the fixture folder; a case
// that fails must leave every file there exactly as it was.
#include "base/FileIO.h"
#include "base/PathText.h"
#include "cli/KqtoolRun.h"
#include "document/ChannelFile.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "document/KQLoader.h"
#include "document/PngIO.h"
#include "document/PngSeries.h"
#include "raster/Image.h"
#include "shp/ShpFixtures.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpImport.h"
#include "support/TestSupport.h"
#include "tools/core/ZBufferTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;
using kqtest::Bytes;
using kqtest::ReadAll;
using kqtest::TempDir;
using kqtest::WriteAll;
using nlohmann::json;

// ---- running the binary

using Result = kqtest::TKqtoolResult;
using kqtest::ReadText;
using kqtest::RunKqtool;

// Every file under dir with its bytes (folders as "<folder>").
std::map<std::string, Bytes> Snapshot(const fs::path &dir) {
  // Keys are paths relative to dir with forward slashes, so two copies of a tree compare equal
  // wherever they sit and on every platform; a folder gets a fixed marker, so a folder that
  // appears or vanishes, even empty, still changes the map.
  std::map<std::string, Bytes> files;
  for (const auto &entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).generic_string();
    if (entry.is_directory())
      files[name] = Bytes{'<', 'f', 'o', 'l', 'd', 'e', 'r', '>'};
    else
      files[name] = ReadAll(entry.path());
  }
  return files;
}

// ---- fixtures, made once through the core

constexpr uint16_t W = 6;
// The sample sprite's size; the info and thumbnail cases expect 6 x 4 from it.
constexpr uint16_t H = 4;

// Every frame gets its own colours, clear and part-clear pixels, one side-colour pixel and a depth
// ramp. Frame 1 gets a second layer when there are at least two frames, and frames 0 and 2 get
// extra points.
std::unique_ptr<kq::TKQF> SampleSprite(int frames) {
  auto doc = std::make_unique<kq::TKQF>(W, H);
  doc->AddFrames(frames);
  for (int n = 0; n < frames; ++n) {
    kq::TKQFFrame &f = doc->GetFrame(n);
    doc->EnsureLayerPlanes(f.Layers[1]);
    for (size_t i = 0; i < doc->PlaneSize(); ++i) {
      // The 16-bit value wraps: for i = 1 and n = 0 it is 0x2345 * 2 = 0x468A, and frame n shifts
      // every pixel by 77 * n, so no two frames are equal.
      f.Layers[1].Pixels[i] = static_cast<uint16_t>(0x2345 * (i + 1) + 77 * n);
      // Pixels 4, 9, 14, 19 are clear; the others cycle 255, 215, 175 by i % 3.
      f.Layers[1].Alpha[i] = i % 5 == 4 ? 0 : static_cast<uint8_t>(255 - 40 * (i % 3));
    }
    f.SideCols.assign(doc->PlaneSize(), 0);
    // Only index 2 is marked, yet that is enough for every frame to report side colours.
    f.SideCols[2] = 1;
    f.ZBuffer.assign(doc->PlaneSize(), 0);
    for (size_t i = 0; i < doc->PlaneSize(); ++i)
      f.ZBuffer[i] = static_cast<uint8_t>(10 + 3 * i + n);
    f.Dirty = true;
  }
  // Only frame 1 gets a second layer, which info reports as "frame 1: 2 layers"; its one opaque
  // pixel makes the layer non-empty.
  if (frames > 1) {
    kq::TKQFFrame &f1 = doc->GetFrame(1);
    doc->AddLayers(f1, 1);
    doc->EnsureLayerPlanes(f1.Layers[2]);
    f1.Layers[2].Alpha[0] = 255;
    f1.Layers[2].Pixels[0] = 0xF800;
  }
  // Frame 0 gets one point and frame 2, when present, gets two with negative values; the info
  // cases expect them back in the same order.
  doc->GetFrame(0).SetExtraPoints({{1, -2, 3}});
  if (frames > 2)
    doc->GetFrame(2).SetExtraPoints({{4, 5, 6}, {-7, -8, -9}});
  return doc;
}

// Keeps the first keep bytes; a keep past the end copies the whole file.
void WriteTruncated(const fs::path &from, const fs::path &to, size_t keep) {
  Bytes bytes = ReadAll(from);
  bytes.resize(std::min(keep, bytes.size()));
  WriteAll(to, bytes);
}

// A 4-frame 6 x 8 SHP (Tiberian Sun layout, raw rows) and the palettes it may choose.
void WriteShpFixture(const fs::path &dir) {
  std::vector<kqtest::TSFrame> frames;
  for (unsigned k = 0; k < 4; ++k) {
    Bytes rows(6 * 8, 0);
    // Rows are 6 bytes wide, so this is row 7, column 1; its value 40 + k makes the four frames
    // differ.
    rows[7 * 6 + 1] = static_cast<uint8_t>(40 + k);
    rows[3 * 6 + 2] = 20; // a side-colour index
    // Row 1, column 4 holds index 90, the pixel that the grey-thumbnail case reads at (4, 1).
    rows[1 * 6 + 4] = 90;
    frames.push_back({0, 0, 6, 8, 0, true, rows});
  }
  WriteAll(dir / "unit.shp", kqtest::MakeTS(6, 8, frames));
  // The same palette is written for both game folders and every kind, so whichever palette the SHP
  // chooses exists.
  for (const char *game : {"TS", "RA2"})
    for (const char *name : {"anim", "unittem", "cameo", "isotem"})
      kqtest::WritePal(dir / "pal" / game / (std::string(name) + ".pal"), 30, 20, 10);
  // One CR LF mapping line; the shp-import cases expect it back unchanged in unit.import.
  WriteAll(dir / "maps.import", {'0', ',', '4', ',', '0', ',', '3', '\r', '\n'});
  // Its third field, 5, lies past the three-frame hero.kqz, which the broken-list case's message
  // names as frames 5 to 5.
  WriteAll(dir / "bad.import", {'0', ',', '1', ',', '5', ',', '1', '\r', '\n'});
  // Lines 2 and 3 import nothing: a count of 0, and a list line of another tool that is
  // no mapping at all.
  const std::string idle = "0,1,0,1\r\n1,0,1,1\r\nframes\r\n2,1,2,1\r\n";
  WriteAll(dir / "idle.import", Bytes(idle.begin(), idle.end()));
  // The same SHP with a list beside it whose destination lies past the sprite.
  fs::copy_file(dir / "unit.shp", dir / "broken.shp");
  fs::copy_file(dir / "bad.import", dir / "broken.import");
}

// Builds the fixture folder once per test process, on the first call. Each case then copies it and
// runs in the copy, and the reference checks read it, so it must stay as made; the static TempDir
// lives until the process ends.
const fs::path &Pristine() {
  static const TempDir dir;
  // The lambda runs once, on the first call, and a static's initialisation is finished before any
  // other caller goes past it; its value only forces that single run.
  static const bool made = [] {
    const fs::path d = dir.path();
    auto sprite = SampleSprite(3);
    sprite->SaveToFile(d / "sprite.kqf");
    sprite->SaveToFile(d / ".kqf"); // a name that is all extension
    // Three companion types from the same three-frame sprite, with side colours on and unit and
    // fall off, the flags that the convert defaults case compares with.
    kq::SaveCompanionFile(*SampleSprite(3), d / "hero.kqz", true, false, false);
    kq::SaveCompanionFile(*SampleSprite(3), d / "hero.kqx", true, false, false);
    kq::SaveCompanionFile(*SampleSprite(3), d / "hero.kqs", true, false, false);
    // lone.kqs has one frame for the text info case; nine.kqz has two, so copy-extra from the
    // three-frame hero.kqz must refuse it.
    kq::SaveCompanionFile(*SampleSprite(1), d / "lone.kqs", true, false, false);
    kq::SaveCompanionFile(*SampleSprite(2), d / "nine.kqz", true, false, false);
    // 40 bytes of the companion file and 100 of the sprite, both cut short.
    WriteTruncated(d / "hero.kqz", d / "truncated.kqz", 40);
    WriteTruncated(d / "sprite.kqf", d / "truncated.kqf", 100);
    // Frame 1 announces no layers: only a reader that stops after frame 0 gets by.
    Bytes later = ReadAll(d / "sprite.kqf");
    later[20 + 8] = 0;
    WriteAll(d / "frame1broken.kqf", later);
    // An empty palette folder, for the SHP thumbnail that finds no palette.
    fs::create_directory(d / "nopal");
    // 120 bytes starting with X, which the tool must refuse as "not a KQ sprite file".
    Bytes garbage(120, 0);
    garbage[0] = 'X';
    WriteAll(d / "garbage.kqf", garbage);
    WriteAll(d / "notes.txt", {'h', 'i', '\n'});
    // A folder with a companion extension, for the cases that open or write a folder in place of a
    // file.
    fs::create_directory(d / "folder.kqz");

    // A series with a gap after 0002, one without its 0000, one of two sizes, a
    // damaged one, and a name export cannot replace.
    kq::ExportPngSeries(*SampleSprite(3), d / "s0000.png");
    // The export writes s0000 to s0002, and this copy adds s0004, so import must stop at the
    // missing 0003 with three frames.
    fs::copy_file(d / "s0001.png", d / "s0004.png");
    // gap0001.png alone, with no gap0000.png before it.
    fs::copy_file(d / "s0001.png", d / "gap0001.png");
    kq::SavePng(kq::Image(W, H, 0xFF102030u), d / "odd0000.png");
    // One pixel narrower than odd0000.png, so the series has two sizes.
    kq::SavePng(kq::Image(W - 1, H, 0xFF102030u), d / "odd0001.png");
    WriteTruncated(d / "s0000.png", d / "trunc0000.png", 30);
    // A folder where export would put a depth image, so export to blocked0000.png cannot replace
    // that one output.
    fs::create_directory(d / "blocked0001z.png");
    // Six frames, two of them damaged: the colour image of frame 2, the depth of frame 4.
    kq::ExportPngSeries(*SampleSprite(6), d / "mid0000.png");
    // The colour image of frame 2 is damaged here and the depth of frame 4 next, so frame 2 is the
    // first failure in frame order.
    WriteTruncated(d / "s0000.png", d / "mid0002.png", 30);
    WriteAll(d / "mid0004z.png", {'n', 'o', 't'});

    WriteShpFixture(d);
    return true;
  }();
  static_cast<void>(made);
  return dir.path();
}

// ---- reference results through the core

Bytes CompanionBytes(const fs::path &scratch, const std::string &name, bool side, bool unit, bool fall,
                     std::string paletteExt = ".p16") {
  // Saves sprite.kqf as the companion type of name's extension under scratch/reference, then
  // returns its bytes followed by those of its palette when one was written, in the same form as
  // WithPalette gives for the tool's output.
  const fs::path ref = scratch / "reference" / name;
  auto doc = kq::LoadSpriteFile(Pristine() / "sprite.kqf", false);
  kq::SaveCompanionFile(*doc, ref, side, unit, fall);
  Bytes bytes = ReadAll(ref);
  // A .kqs is written with no palette, so its bytes are the companion file alone.
  if (fs::exists(kq::ChangeExtension(ref, paletteExt))) {
    const Bytes palette = ReadAll(kq::ChangeExtension(ref, paletteExt));
    bytes.insert(bytes.end(), palette.begin(), palette.end());
  }
  return bytes;
}

// The tool's output in the reference's form: the file's bytes, then its .p16's if there is one, so
// one comparison covers both files.
Bytes WithPalette(const fs::path &file) {
  Bytes bytes = ReadAll(file);
  const fs::path palette = kq::ChangeExtension(file, ".p16");
  if (fs::exists(palette)) {
    const Bytes p = ReadAll(palette);
    bytes.insert(bytes.end(), p.begin(), p.end());
  }
  return bytes;
}

// Loads a companion file by value for the checks that compare frames, offsets and points.
kq::TKQ_File LoadChannel(const fs::path &file) {
  kq::TKQ_File f('Z');
  f.LoadFromFile(file);
  return f;
}

// The SHP fixture with the palette the commands choose from d/pal.
std::unique_ptr<kq::TSHP> FixtureShp(const fs::path &d) {
  // Loads the SHP as the commands do with --palette-dir d/pal, so the pixels and the palette name
  // can be compared with what kqtool reports.
  auto shp = std::make_unique<kq::TSHP>();
  shp->PaletteFolder = d / "pal";
  shp->LoadFromFile(d / "unit.shp");
  shp->ChoosePalette(d / "pal");
  return shp;
}

// Pixel p of frame k as the SHP pictures hold it: the colour, the opacity as alpha.
uint32_t ShpPixel(kq::TSHP &shp, int k, size_t p) {
  // Colour and opacity are read at the same index p, row by row over the frame.
  const kq::TRGBTriple c = shp.GetFrameRGB(k)[p];
  return kq::MakeARGB(shp.GetFrameOpacity(k)[p], c.Red, c.Green, c.Blue);
}

// ---- the table

using Check = std::function<void(const fs::path &dir, const fs::path &scratch, const Result &r)>;

// One command line with its expected exit status, pieces its output must hold and an optional
// check of its own.
struct Case {
  std::string Name;
  std::vector<std::string> Args; // "{d}" stands for the case's folder
  int Code = 0;
  std::string OutHas; // a piece stdout must hold
  std::string ErrHas; // a piece stderr must hold ("{d}" replaced too)
  // Gets the case's folder, a scratch folder for references, and the result; nullptr means no
  // check beyond the common ones in Runs.
  Check Then;
};

// Replaces each "{d}" with dir; the search goes on after the inserted text, so a folder name
// holding "{d}" is not expanded again. With dir w/files, "{d}/a.kqf" becomes "w/files/a.kqf".
std::string Expand(std::string text, const fs::path &dir) {
  const std::string d = dir.string();
  for (size_t at = text.find("{d}"); at != std::string::npos; at = text.find("{d}", at + d.size()))
    text.replace(at, 3, d);
  return text;
}

// Successes come first, then errors with exit 1, then usage errors with exit 2; a check runs after
// the command and reads the files it left in the case's folder.
std::vector<Case> Cases() {
  std::vector<Case> c;
  // ---- successes
  c.push_back({"help lists every command",
               {"--help"},
               0,
               "",
               "",
               [](const fs::path &, const fs::path &, const Result &r) {
                 // A command name counts only at the start of an indented line and followed by a
                 // space, so a name found inside a description does not pass.
                 for (const char *command :
                      {"new", "convert", "export-png", "import-png", "info", "offset", "zrange", "copy-extra",
                       "shp-info", "shp-render", "shp-import", "thumbnail"})
                   EXPECT_NE(r.Out.find(std::string("\n  ") + command + " "), std::string::npos)
                       << command << " missing from\n"
                       << r.Out;
               }});
  c.push_back({"version", {"--version"}, 0, "", "", [](const fs::path &, const fs::path &, const Result &r) {
                 EXPECT_EQ(r.Out, "kqtool 1.0.2.0\n");
               }});
  // Only a piece of convert's own help is checked: its option list includes --side-colours.
  c.push_back({"command help", {"convert", "--help"}, 0, "--side-colours", "", nullptr});
  c.push_back({"new writes the empty sprite",
               {"new", "100", "100", "8", "{d}/out.kqf"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 // The exact size pins the whole layout of an empty 100 x 100 sprite with 8
                 // frames.
                 EXPECT_EQ(fs::file_size(d / "out.kqf"), 480100u);
               }});
  c.push_back({"info .kqf as text",
               {"info", "{d}/sprite.kqf"},
               0,
               "6 x 4, 3 frames",
               "",
               [](const fs::path &, const fs::path &, const Result &r) {
                 // Frame 1 is the frame with a second layer; the side colours and z-buffer are
                 // present in every frame.
                 EXPECT_NE(r.Out.find("frame 1: 2 layers, side colours, z-buffer"), std::string::npos)
                     << r.Out;
                 EXPECT_NE(r.Out.find("2 extra points (4, 5, 6) (-7, -8, -9)"), std::string::npos) << r.Out;
               }});
  c.push_back({"info .kqf as JSON",
               {"info", "{d}/sprite.kqf", "--json"},
               0,
               "",
               "",
               [](const fs::path &, const fs::path &, const Result &r) {
                 const json j = json::parse(r.Out);
                 EXPECT_EQ(j["format"], "kqf");
                 // A .kqf has no companion type, so type is JSON null.
                 EXPECT_TRUE(j["type"].is_null());
                 EXPECT_EQ(j["width"], W);
                 EXPECT_EQ(j["height"], H);
                 EXPECT_EQ(j["frames"], 3);
                 EXPECT_EQ(j["frame_list"][1]["layers"], 2);
                 EXPECT_EQ(j["frame_list"][0]["planes"]["side_colours"], true);
                 // Frame 0's one point, (1, -2, 3), as SampleSprite set it.
                 EXPECT_EQ(j["frame_list"][0]["extra_points"], json::parse("[[1,-2,3]]"));
               }});
  c.push_back({"info .kqz as JSON: type, canvas, boxes, offsets, points",
               {"info", "{d}/hero.kqz", "--json"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &r) {
                 const json j = json::parse(r.Out);
                 // Boxes and offsets are read back from the file itself, since the companion save
                 // works them out and the test never sets them.
                 const kq::TKQ_File f = LoadChannel(d / "hero.kqz");
                 EXPECT_EQ(j["format"], "companion");
                 EXPECT_EQ(j["type"], "Z");
                 EXPECT_EQ(j["width"], f.Width);
                 EXPECT_EQ(j["height"], f.Height);
                 ASSERT_EQ(j["frames"], 3);
                 for (int i = 0; i < 3; ++i) {
                   const json &fr = j["frame_list"][static_cast<size_t>(i)];
                   EXPECT_EQ(fr["box"]["width"], f.GetFrame(i).FrameWidth);
                   EXPECT_EQ(fr["box"]["height"], f.GetFrame(i).FrameHeight);
                   EXPECT_EQ(fr["offset"]["x"], f.GetFrame(i).X);
                   EXPECT_EQ(fr["offset"]["y"], f.GetFrame(i).Y);
                   EXPECT_EQ(fr["planes"]["z_buffer"], true);
                 }
                 EXPECT_EQ(j["frame_list"][2]["extra_points"], json::parse("[[4,5,6],[-7,-8,-9]]"));
               }});
  c.push_back({"info .kqs as text",
               {"info", "{d}/lone.kqs"},
               0,
               "companion file of type S, ",
               "",
               [](const fs::path &, const fs::path &, const Result &r) {
                 // lone.kqs has no palette, and its frame offset is reported.
                 EXPECT_NE(r.Out.find("palette none"), std::string::npos) << r.Out;
                 EXPECT_NE(r.Out.find(" at offset "), std::string::npos) << r.Out;
               }});
  c.push_back({"info .shp as JSON",
               {"info", "{d}/unit.shp", "--json", "--palette-dir", "{d}/pal"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &r) {
                 const json j = json::parse(r.Out);
                 const auto shp = FixtureShp(d);
                 EXPECT_EQ(j["format"], "shp");
                 // The JSON gives the layout as a number; the text case gives it in words.
                 EXPECT_EQ(j["layout"], 2);
                 EXPECT_EQ(j["width"], 6);
                 EXPECT_EQ(j["height"], 8);
                 EXPECT_EQ(j["frames"], 4);
                 // Game and kind are whatever the core picks for the fixture, compared by their
                 // names in the core's own tables.
                 EXPECT_EQ(j["game"], std::string(kq::SHPGameNames[static_cast<size_t>(shp->Game)]));
                 EXPECT_EQ(j["kind"],
                           std::string(kq::SHPPaletteKindNames[static_cast<size_t>(shp->PaletteKind)]));
                 EXPECT_EQ(j["theater"], "Default");
                 // Stops here rather than comparing two empty paths when no palette was chosen.
                 ASSERT_FALSE(shp->PaletteFileName.empty());
                 // The same file; kqtool keeps the separators of its --palette-dir as given.
                 EXPECT_EQ(kq::PathFromUtf8(j["palette"].get<std::string>()).lexically_normal(),
                           shp->PaletteFileName.lexically_normal());
               }});
  c.push_back({"convert .kqf to .kqz with the dialog's defaults",
               {"convert", "{d}/sprite.kqf", "{d}/out.kqz"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 // The defaults must match side colours on, unit and fall off.
                 EXPECT_EQ(WithPalette(d / "out.kqz"), CompanionBytes(s, "a.kqz", true, false, false));
               }});
  c.push_back({"convert .kqf to .kqx with every switch",
               {"convert", "{d}/sprite.kqf", "{d}/out.kqx", "--side-colours", "off", "--unit", "--unit-fall"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 // Every switch turned from its default: side colours off, unit and fall on.
                 EXPECT_EQ(WithPalette(d / "out.kqx"), CompanionBytes(s, "b.kqx", false, true, true));
               }});
  c.push_back({"convert to .kqs takes fixed options and writes no palette",
               {"convert", "{d}/sprite.kqf", "{d}/out.kqs", "--side-colours", "off"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 EXPECT_EQ(WithPalette(d / "out.kqs"), CompanionBytes(s, "c.kqs", true, false, false));
                 // Neither out.p16 nor any other palette is written beside a .kqs.
                 EXPECT_FALSE(fs::exists(d / "out.p16"));
               }});
  c.push_back({"files named just by their extension are sprite files",
               {"convert", "{d}/.kqf", "{d}/.kqz"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 // Both names are only an extension, and the palette is named just .p16 too.
                 EXPECT_EQ(LoadChannel(d / ".kqz").FrameCount(), 3);
                 EXPECT_TRUE(fs::exists(d / ".p16"));
               }});
  c.push_back({"export-png of a sprite named .kqf",
               {"export-png", "{d}/.kqf", "{d}/dot/x0000.png"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 // Nine files, as sprite.kqf gives in the next case, since .kqf is the same
                 // three-frame sprite.
                 EXPECT_EQ(Snapshot(d / "dot").size(), 9u);
               }});
  c.push_back({"convert .kqz to .kqf opens it as the editor does",
               {"convert", "{d}/hero.kqz", "{d}/back.KQF"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 // The reference is the editor's loader saving the same file, so the conversion
                 // may add nothing of its own.
                 kq::LoadSpriteFile(d / "hero.kqz", false)->SaveToFile(s / "ref.kqf");
                 EXPECT_EQ(ReadAll(d / "back.KQF"), ReadAll(s / "ref.kqf"));
               }});
  c.push_back({"export-png writes what the core writes",
               {"export-png", "{d}/sprite.kqf", "{d}/out/t0000.png"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 // The core exports the pristine sprite into scratch, and the two snapshots are
                 // compared name by name and byte by byte.
                 kq::ExportPngSeries(*kq::LoadSpriteFile(Pristine() / "sprite.kqf", false),
                                     s / "ref" / "t0000.png");
                 const auto ours = Snapshot(d / "out");
                 EXPECT_EQ(ours.size(), 9u);
                 EXPECT_EQ(ours, Snapshot(s / "ref"));
               }});
  c.push_back({"export-png and convert write the same files on one thread and on three",
               {"--jobs", "3", "export-png", "{d}/sprite.kqf", "{d}/out/t0000.png"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 // Runs the same commands again with one job into scratch/one; --jobs is given
                 // before the command in the first convert and after it in the second, and both
                 // must work.
                 fs::create_directory(s / "one");
                 EXPECT_EQ(RunKqtool({"--jobs", "1", "export-png", (d / "sprite.kqf").string(),
                                      (s / "one" / "t0000.png").string()},
                                     s)
                               .Code,
                           0);
                 // Both conversions are written into out beside the PNGs, so the final snapshot
                 // compares everything at once.
                 for (const char *out : {"x.kqz", "x.kqf"}) {
                   EXPECT_EQ(RunKqtool({"--jobs", "3", "convert", (d / "sprite.kqf").string(),
                                        (d / "out" / out).string()},
                                       s)
                                 .Code,
                             0);
                   EXPECT_EQ(RunKqtool({"convert", (d / "sprite.kqf").string(), (s / "one" / out).string(),
                                        "--jobs", "1"},
                                       s)
                                 .Code,
                             0);
                 }
                 EXPECT_EQ(Snapshot(d / "out"), Snapshot(s / "one"));
               }});
  c.push_back({"import-png stops at the gap",
               {"import-png", "{d}/s0000.png", "{d}/imported.kqf"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 // The core stops at the same gap, so equal bytes and three frames show that the
                 // tool did not read past 0002.
                 kq::ImportPngSeries(Pristine() / "s0000.png")->SaveToFile(s / "ref.kqf");
                 EXPECT_EQ(ReadAll(d / "imported.kqf"), ReadAll(s / "ref.kqf"));
                 EXPECT_EQ(kq::TKQF::CreateFromFile(d / "imported.kqf", false)->FrameCount(), 3);
               }});
  c.push_back({"import-png from a file numbered 0001, saved as .kqz",
               {"import-png", "{d}/s0001.png", "{d}/imported.kqz", "-q"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 // Three frames although the name given is 0001: starting at 0001 would give only
                 // 0001 and 0002, so import starts from 0000.
                 EXPECT_EQ(LoadChannel(d / "imported.kqz").FrameCount(), 3);
               }});
  c.push_back({"offset accepts negative amounts",
               {"offset", "{d}/hero.kqz", "-3", "5"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 // Each offset moves by exactly the given amounts, x by -3 and y by +5, and the
                 // pixels are untouched.
                 const kq::TKQ_File before = LoadChannel(Pristine() / "hero.kqz");
                 const kq::TKQ_File after = LoadChannel(d / "hero.kqz");
                 ASSERT_EQ(after.FrameCount(), 3);
                 for (int i = 0; i < 3; ++i) {
                   EXPECT_EQ(after.GetFrame(i).X, before.GetFrame(i).X - 3);
                   EXPECT_EQ(after.GetFrame(i).Y, before.GetFrame(i).Y + 5);
                   EXPECT_EQ(after.GetFrame(i).Pixels, before.GetFrame(i).Pixels);
                 }
               }});
  c.push_back({"zrange rescales as the core does",
               {"zrange", "{d}/hero.kqz", "10", "300"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 fs::copy_file(Pristine() / "hero.kqz", s / "ref.kqz");
                 // The core is given 255 where the tool got 300, and the bytes must still be
                 // equal, so a top above 255 ends at 255.
                 kq::ChangeZRangeFile(s / "ref.kqz", 10, 255);
                 EXPECT_EQ(ReadAll(d / "hero.kqz"), ReadAll(s / "ref.kqz"));
                 // The file must also have changed, so an untouched file cannot pass.
                 EXPECT_NE(ReadAll(d / "hero.kqz"), ReadAll(Pristine() / "hero.kqz"));
               }});
  c.push_back({"copy-extra copies the points, the target keeps its offsets",
               {"copy-extra", "{d}/hero.kqz", "{d}/hero.kqs"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 const kq::TKQ_File from = LoadChannel(d / "hero.kqz");
                 const kq::TKQ_File before = LoadChannel(Pristine() / "hero.kqs");
                 const kq::TKQ_File to = LoadChannel(d / "hero.kqs");
                 for (int i = 0; i < 3; ++i) {
                   EXPECT_EQ(to.GetFrame(i).Extra.size(), from.GetFrame(i).Extra.size());
                   // Besides the count, the points are compared from the fifth value on; the first
                   // four are left out of the comparison.
                   EXPECT_TRUE(std::equal(from.GetFrame(i).Extra.begin() + 4, from.GetFrame(i).Extra.end(),
                                          to.GetFrame(i).Extra.begin() + 4));
                   // The offsets are compared with the target's pristine copy, not with the
                   // source.
                   EXPECT_EQ(to.GetFrame(i).X, before.GetFrame(i).X);
                   EXPECT_EQ(to.GetFrame(i).Y, before.GetFrame(i).Y);
                 }
               }});
  // The text form names the layout in words, where the JSON gives it as a number.
  c.push_back({"shp-info as text",
               {"shp-info", "{d}/unit.shp", "--palette-dir", "{d}/pal"},
               0,
               "Tiberian Sun / Red Alert 2 layout, 6 x 8, 4 frames",
               "",
               nullptr});
  c.push_back({"shp-render writes every frame with its opacity as alpha",
               {"shp-render", "{d}/unit.shp", "{d}/frames", "--palette-dir", "{d}/pal"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 auto shp = FixtureShp(d);
                 for (int k = 0; k < 4; ++k) {
                   // Frame k is written as PadFrameNumber(k).png, and each has 6 x 8 = 48 pixels.
                   const kq::Image image = kq::LoadPng(d / "frames" / (kq::PadFrameNumber(k) + ".png"));
                   ASSERT_EQ(image.pixelCount(), 48u);
                   for (size_t p = 0; p < 48; ++p)
                     ASSERT_EQ(image.data()[p], ShpPixel(*shp, k, p)) << k << "/" << p;
                 }
                 // No fifth file is written after the four frames.
                 EXPECT_FALSE(fs::exists(d / "frames" / "0004.png"));
               }});
  // thumbnail: 2 x 2 blocks of the first frame's composite (6 x 4 sprites at size 12,
  // the 6 x 8 SHP at size 16); the loader's own preview gives the expected frame.
  for (const char *name : {"sprite.kqf", "hero.kqz", "hero.kqx", "hero.kqs", "frame1broken.kqf"})
    c.push_back({std::string("thumbnail of ") + name + " doubles the first frame",
                 {"thumbnail", std::string("{d}/") + name, "{d}/thumb.png", "--size", "12"},
                 0,
                 "",
                 "",
                 [name](const fs::path &d, const fs::path &, const Result &) {
                   // Opened as a preview, as the thumbnail command opens it, so frame1broken.kqf
                   // loads too.
                   auto doc = kq::LoadSpriteFile(d / name, true);
                   kq::Image frame;
                   doc->CompositeToPNG(doc->GetFrame(0), frame);
                   ASSERT_EQ(frame.width(), 6);
                   ASSERT_EQ(frame.height(), 4);
                   const kq::Image thumb = kq::LoadPng(d / "thumb.png");
                   ASSERT_EQ(thumb.width(), 12);
                   ASSERT_EQ(thumb.height(), 8);
                   // Pixel (x, y) of the thumbnail is pixel (x / 2, y / 2) of the frame, e.g. (5,
                   // 3) comes from (2, 1).
                   for (int y = 0; y < 8; ++y)
                     for (int x = 0; x < 12; ++x)
                       ASSERT_EQ(thumb.pixel(x, y), frame.pixel(x / 2, y / 2)) << x << ", " << y;
                 }});
  c.push_back({"thumbnail of an SHP through its palette",
               {"thumbnail", "{d}/unit.shp", "{d}/thumb.png", "--size", "16", "--palette-dir", "{d}/pal"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 auto shp = FixtureShp(d);
                 ASSERT_FALSE(shp->PaletteFileName.empty());
                 const kq::Image thumb = kq::LoadPng(d / "thumb.png");
                 // The 6 x 8 SHP at size 16: the height, the longer side, becomes 16 and the width
                 // 12.
                 ASSERT_EQ(thumb.width(), 12);
                 ASSERT_EQ(thumb.height(), 16);
                 for (int y = 0; y < 16; ++y)
                   for (int x = 0; x < 12; ++x)
                     ASSERT_EQ(thumb.pixel(x, y), ShpPixel(*shp, 0, static_cast<size_t>(y / 2 * 6 + x / 2)))
                         << x << ", " << y;
               }});
  c.push_back({"thumbnail of an SHP without a palette is grey",
               {"thumbnail", "{d}/unit.shp", "{d}/thumb.png", "--size", "8", "--palette-dir", "{d}/nopal"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 const kq::Image thumb = kq::LoadPng(d / "thumb.png");
                 // At size 8 the 8-pixel height needs no scaling, so the thumbnail stays 6 x 8.
                 ASSERT_EQ(thumb.width(), 6);
                 ASSERT_EQ(thumb.height(), 8);
                 // Index 90 on the grey ramp 0..255 over indices 1..255; index 0 is clear.
                 EXPECT_EQ(thumb.pixel(4, 1), kq::MakeARGB(255, 89, 89, 89));
                 EXPECT_EQ(kq::AlphaOf(thumb.pixel(0, 0)), 0);
               }});
  c.push_back({"thumbnail at the default size",
               {"thumbnail", "{d}/hero.kqz", "{d}/thumb.png"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &) {
                 const kq::Image thumb = kq::LoadPng(d / "thumb.png");
                 EXPECT_EQ(thumb.width(), 128);
                 // The default puts 128 on the longer side, so the 6 x 4 frame's height becomes 4
                 // * 128 / 6 = 85.3, written as 85.
                 EXPECT_EQ(thumb.height(), 85);
               }});
  c.push_back({"shp-import with a mapping file and shadows",
               {"shp-import", "{d}/unit.shp", "{d}/hero.kqz", "--mappings", "{d}/maps.import", "--shadows",
                "--palette-dir", "{d}/pal"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 // The reference import runs on a full copy of the pristine folder, so its
                 // palette, list and target are the ones the tool saw.
                 fs::copy(Pristine(), s / "ref", fs::copy_options::recursive);
                 kq::TSHPImport import;
                 import.PaletteFolder = s / "ref" / "pal";
                 import.PrepareImport(s / "ref" / "unit.shp", s / "ref" / "hero.kqz");
                 import.LoadMappings(s / "ref" / "maps.import");
                 import.Save(true);
                 EXPECT_EQ(ReadAll(d / "unit.kqf"), ReadAll(s / "ref" / "unit.kqf"));
                 EXPECT_EQ(ReadAll(d / "unit_shadows.kqf"), ReadAll(s / "ref" / "unit_shadows.kqf"));
                 // The list given by --mappings is saved beside the SHP as unit.import, with its
                 // CR LF kept.
                 EXPECT_EQ(ReadText(d / "unit.import"), "0,4,0,3\r\n");
               }});

  c.push_back({"shp-import with a mapping file leaves a broken list beside the SHP unread",
               {"shp-import", "{d}/broken.shp", "{d}/hero.kqz", "--mappings", "{d}/maps.import",
                "--palette-dir", "{d}/pal"},
               0,
               "",
               "",
               [](const fs::path &d, const fs::path &s, const Result &) {
                 fs::copy(Pristine(), s / "ref", fs::copy_options::recursive);
                 // With broken.import gone from the reference, the equal bytes show that the tool
                 // took only the --mappings list and never read the broken one.
                 fs::remove(s / "ref" / "broken.import");
                 kq::TSHPImport import;
                 import.PaletteFolder = s / "ref" / "pal";
                 import.PrepareImport(s / "ref" / "broken.shp", s / "ref" / "hero.kqz");
                 import.LoadMappings(s / "ref" / "maps.import");
                 import.Save(false);
                 EXPECT_EQ(ReadAll(d / "broken.kqf"), ReadAll(s / "ref" / "broken.kqf"));
                 // The broken list is replaced by the one given.
                 EXPECT_EQ(ReadText(d / "broken.import"), "0,4,0,3\r\n");
               }});

  c.push_back({"shp-import applies a list whose lines with a count of 0 import nothing",
               {"shp-import", "{d}/unit.shp", "{d}/hero.kqz", "--mappings", "{d}/idle.import",
                "--palette-dir", "{d}/pal"},
               0,
               "",
               "kqtool: note: {d}/idle.import: line 2 imports nothing: count 0\n",
               [](const fs::path &d, const fs::path &s, const Result &r) {
                 // Each such line is said once; the rest is applied and the list kept.
                 // The list is named as it was given.
                 const std::string list = d.string() + "/idle.import";
                 EXPECT_EQ(r.Err, "kqtool: note: " + list +
                                      ": line 2 imports nothing: count 0\nkqtool: note: " + list +
                                      ": line 3 imports nothing: count 0\n");
                 fs::copy(Pristine(), s / "ref", fs::copy_options::recursive);
                 kq::TSHPImport import;
                 import.PaletteFolder = s / "ref" / "pal";
                 import.PrepareImport(s / "ref" / "unit.shp", s / "ref" / "hero.kqz");
                 import.Lines = {"0,1,0,1", "2,1,2,1"};
                 import.ApplyMappings();
                 import.Save(false);
                 EXPECT_EQ(ReadAll(d / "unit.kqf"), ReadAll(s / "ref" / "unit.kqf"));
                 // Yet the list is written back whole, with the idle lines and the word line in
                 // place.
                 EXPECT_EQ(ReadText(d / "unit.import"), "0,1,0,1\r\n1,0,1,1\r\nframes\r\n2,1,2,1\r\n");
               }});

  // ---- errors: exit 1, one line naming the file, nothing changed
  c.push_back({"info of a missing file", {"info", "{d}/missing.kqf"}, 1, "", "{d}/missing.kqf: ", nullptr});
  // A folder with a sprite extension is refused, and the message names it.
  c.push_back({"info of a folder", {"info", "{d}/folder.kqz"}, 1, "", "{d}/folder.kqz: ", nullptr});
  c.push_back(
      {"info of a truncated .kqz", {"info", "{d}/truncated.kqz"}, 1, "", "{d}/truncated.kqz: ", nullptr});
  c.push_back(
      {"info of a truncated .kqf", {"info", "{d}/truncated.kqf"}, 1, "", "{d}/truncated.kqf: ", nullptr});
  // Only the wording is checked here; the common checks in Runs still ask for one line starting
  // with "kqtool: ".
  c.push_back({"info of a .kqf without the magic",
               {"info", "{d}/garbage.kqf"},
               1,
               "",
               "not a KQ sprite file",
               nullptr});
  // The type goes by the extension, so notes.txt is refused as "not" a sprite file.
  c.push_back(
      {"info of a wrong extension", {"info", "{d}/notes.txt"}, 1, "", "{d}/notes.txt: not ", nullptr});
  c.push_back({"convert of a missing file",
               {"convert", "{d}/missing.kqz", "{d}/out.kqf"},
               1,
               "",
               "{d}/missing.kqz: ",
               nullptr});
  // The target is an existing file, and the snapshot check in Runs proves that it is left as it
  // was.
  c.push_back({"convert of a truncated file over an existing one",
               {"convert", "{d}/truncated.kqf", "{d}/hero.kqz"},
               1,
               "",
               "{d}/truncated.kqf: ",
               nullptr});
  c.push_back({"convert of a wrong extension",
               {"convert", "{d}/notes.txt", "{d}/out.kqf"},
               1,
               "",
               "{d}/notes.txt: not ",
               nullptr});
  // A series must be named from 0000; the message names the file given.
  c.push_back({"export-png to a name without 0000",
               {"export-png", "{d}/sprite.kqf", "{d}/t0001.png"},
               1,
               "",
               "{d}/t0001.png: ",
               nullptr});
  c.push_back({"export-png of a damaged sprite",
               {"export-png", "{d}/truncated.kqz", "{d}/t0000.png"},
               1,
               "",
               "{d}/truncated.kqz: ",
               nullptr});
  // The message names the one output blocked by a folder; the snapshot check proves that no other
  // PNG was left behind.
  c.push_back({"export-png that cannot replace one file writes none",
               {"export-png", "{d}/sprite.kqf", "{d}/blocked0000.png"},
               1,
               "",
               "{d}/blocked0001z.png: ",
               nullptr});
  // The message names the missing first file, gap0000.png, not the file given.
  c.push_back({"import-png of a series without 0000",
               {"import-png", "{d}/gap0001.png", "{d}/out.kqf"},
               1,
               "",
               "{d}/gap0000.png: ",
               nullptr});
  // The target is sprite.kqf itself, so the snapshot check proves that the old sprite is kept; the
  // message gives the odd size, 5 x 4.
  c.push_back({"import-png of images of two sizes keeps the old target",
               {"import-png", "{d}/odd0000.png", "{d}/sprite.kqf"},
               1,
               "",
               "{d}/odd0001.png: is 5 x 4 pixels",
               nullptr});
  c.push_back({"import-png of a damaged PNG",
               {"import-png", "{d}/trunc0000.png", "{d}/out.kqf"},
               1,
               "",
               "{d}/trunc0000.png: ",
               nullptr});
  // Frame 4 fails too, but only frame 2, the first in frame order, is reported, and Runs asks for
  // a single line.
  c.push_back({"import-png on four threads reports the first damaged frame alone and writes nothing",
               {"--jobs", "4", "import-png", "{d}/mid0000.png", "{d}/out.kqf"},
               1,
               "",
               "{d}/mid0002.png: ",
               nullptr});
  // --jobs 0 is refused as usage, with exit 2 and nothing written.
  c.push_back({"a thread count of 0 is a usage error",
               {"--jobs", "0", "export-png", "{d}/sprite.kqf", "{d}/out/t0000.png"},
               2,
               "",
               "",
               nullptr});
  c.push_back({"import-png of a wrong extension",
               {"import-png", "{d}/sprite.kqf", "{d}/out.kqf"},
               1,
               "",
               "{d}/sprite.kqf: not ",
               nullptr});
  c.push_back({"offset of a missing file",
               {"offset", "{d}/missing.kqz", "1", "1"},
               1,
               "",
               "{d}/missing.kqz: ",
               nullptr});
  c.push_back(
      {"offset of a .kqf", {"offset", "{d}/sprite.kqf", "1", "1"}, 1, "", "{d}/sprite.kqf: not ", nullptr});
  c.push_back({"offset of a truncated file",
               {"offset", "{d}/truncated.kqz", "1", "1"},
               1,
               "",
               "{d}/truncated.kqz: ",
               nullptr});
  // hero.kqx has no depth, so zrange refuses it.
  c.push_back({"zrange of a file without depth",
               {"zrange", "{d}/hero.kqx", "0", "100"},
               1,
               "",
               "{d}/hero.kqx: not a z-buffer file",
               nullptr});
  c.push_back({"copy-extra between different frame counts",
               {"copy-extra", "{d}/hero.kqz", "{d}/nine.kqz"},
               1,
               "",
               "",
               [](const fs::path &d, const fs::path &, const Result &r) {
                 // The whole message is fixed: it names the target, nine.kqz, with the core's own
                 // wording.
                 EXPECT_EQ(r.Err, "kqtool: " + d.string() + "/nine.kqz" +
                                      ": KQ files contain different number of frames! Aborting!\n");
               }});
  c.push_back({"copy-extra from a folder",
               {"copy-extra", "{d}/folder.kqz", "{d}/hero.kqz"},
               1,
               "",
               "{d}/folder.kqz: ",
               nullptr});
  c.push_back({"shp-info of a file that is no SHP",
               {"shp-info", "{d}/notes.txt"},
               1,
               "",
               "{d}/notes.txt: not an SHP file",
               nullptr});
  c.push_back({"shp-render of a missing file",
               {"shp-render", "{d}/missing.shp", "{d}/frames"},
               1,
               "",
               "{d}/missing.shp: ",
               nullptr});
  // bad.import points past hero.kqz; only the exit status, the single line and the unchanged files
  // are checked.
  c.push_back({"shp-import with a destination beyond the sprite",
               {"shp-import", "{d}/unit.shp", "{d}/hero.kqz", "--mappings", "{d}/bad.import", "--palette-dir",
                "{d}/pal"},
               1,
               "",
               "",
               nullptr});
  // Without --mappings the list beside broken.shp is read, and its first line is refused.
  c.push_back({"shp-import with a broken list beside the SHP",
               {"shp-import", "{d}/broken.shp", "{d}/hero.kqz", "--palette-dir", "{d}/pal"},
               1,
               "",
               "broken.import: line 1 (0,1,5,1): destination frames 5 to 5 lie outside",
               nullptr});
  c.push_back({"shp-import into a .kqs",
               {"shp-import", "{d}/unit.shp", "{d}/hero.kqs"},
               1,
               "",
               "{d}/hero.kqs: not ",
               nullptr});

  c.push_back({"thumbnail of a damaged .kqf",
               {"thumbnail", "{d}/truncated.kqf", "{d}/thumb.png"},
               1,
               "",
               "{d}/truncated.kqf: ",
               nullptr});
  c.push_back({"thumbnail of a .kqf without the magic",
               {"thumbnail", "{d}/garbage.kqf", "{d}/thumb.png"},
               1,
               "",
               "{d}/garbage.kqf: not a KQ sprite file",
               nullptr});
  // A file that is no sprite by its extension goes to the SHP reader, hence the SHP message.
  c.push_back({"thumbnail of a file that is no sprite",
               {"thumbnail", "{d}/notes.txt", "{d}/thumb.png"},
               1,
               "",
               "{d}/notes.txt: not an SHP file",
               nullptr});
  // The output name is a folder, and the message names it.
  c.push_back({"thumbnail onto a folder",
               {"thumbnail", "{d}/sprite.kqf", "{d}/folder.kqz"},
               1,
               "",
               "{d}/folder.kqz",
               nullptr});

  // ---- usage errors: exit 2
  c.push_back({"thumbnail of size 0",
               {"thumbnail", "{d}/sprite.kqf", "{d}/thumb.png", "--size", "0"},
               2,
               "",
               "",
               nullptr});
  // No command, an unknown one, too few operands and a size that is no number all exit with 2.
  c.push_back({"no command", {}, 2, "", "", nullptr});
  c.push_back({"unknown command", {"frobnicate"}, 2, "", "", nullptr});
  c.push_back({"missing argument", {"offset", "{d}/hero.kqz", "1"}, 2, "", "", nullptr});
  c.push_back({"a size that is no number", {"new", "wide", "10", "1", "{d}/out.kqf"}, 2, "", "", nullptr});
  // Output names that the command cannot write; each hint points to the right extensions or
  // command, e.g. a .png target for convert points to export-png.
  for (const auto &[command, out, hint] :
       {std::tuple{"convert", "{d}/out.bmp", ".kqf, .kqz, .kqx or .kqs"},
        std::tuple{"convert", "{d}/out.png", "export-png"},
        std::tuple{"convert", "{d}/out", ".kqf, .kqz, .kqx or .kqs"},
        std::tuple{"import-png", "{d}/out.PNG", "export-png"}, std::tuple{"new", "{d}/out.dat", ".kqs"}}) {
    std::vector<std::string> args = {command};
    // new takes width, height and frame count first; convert and import-png take an input that the
    // fixture holds.
    if (std::string(command) == "new")
      args.insert(args.end(), {"10", "10", "1"});
    else
      args.push_back(std::string(command) == "convert" ? "{d}/sprite.kqf" : "{d}/s0000.png");
    args.push_back(out);
    c.push_back({std::string(command) + " to " + out + " is a usage error", args, 2, "", hint, nullptr});
  }
  // A switch takes only on or off.
  c.push_back({"a switch value outside on/off",
               {"convert", "{d}/sprite.kqf", "{d}/out.kqz", "--side-colours", "maybe"},
               2,
               "",
               "",
               nullptr});
  return c;
}

// gtest shows the case by its name.
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.Name;
}

class Kqtool : public ::testing::TestWithParam<Case> {};

// Each case copies the pristine folder into a fresh work/files, runs kqtool with every {d}
// expanded, then checks the exit status, the output pieces and, for a failure, that no file
// changed.
TEST_P(Kqtool, Runs) {
  const Case &c = GetParam();
  TempDir work;
  const fs::path dir = work / "files";
  // Scratch sits beside files rather than inside it, so stdout, stderr and references never enter
  // the snapshots.
  const fs::path scratch = work / "scratch";
  fs::copy(Pristine(), dir, fs::copy_options::recursive);
  fs::create_directory(scratch);
  // Taken before the run, for the comparison after a failure.
  const auto before = Snapshot(dir);

  std::vector<std::string> args;
  for (const std::string &a : c.Args)
    args.push_back(Expand(a, dir));
  const Result r = RunKqtool(args, scratch);

  EXPECT_EQ(r.Code, c.Code) << "stdout: " << r.Out << "\nstderr: " << r.Err;
  if (!c.OutHas.empty()) {
    EXPECT_NE(r.Out.find(c.OutHas), std::string::npos) << r.Out;
  }
  if (!c.ErrHas.empty()) {
    // ErrHas is expanded too, since error messages name the case's own files.
    EXPECT_NE(r.Err.find(Expand(c.ErrHas, dir)), std::string::npos) << r.Err;
  }
  if (c.Code == 0) {
    // Not a terminal: no progress, nothing on stderr but the notes a case expects.
    if (c.ErrHas.empty()) {
      EXPECT_EQ(r.Err, "");
    }
  } else {
    // Every failing case, with exit 1 or 2, must leave the copied folder exactly as it was.
    EXPECT_EQ(Snapshot(dir), before) << "a failed command changed the files";
    EXPECT_FALSE(r.Err.empty());
  }
  if (c.Code == 1) {
    // An error is exactly one line that starts with "kqtool: ", so one newline in all.
    EXPECT_EQ(r.Err.rfind("kqtool: ", 0), 0u) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
  // The case's own check runs last, after the common ones.
  if (c.Then)
    c.Then(dir, scratch, r);
}

// Keeps letters and digits and turns every other character into _, e.g. "info of a folder" becomes
// info_of_a_folder.
std::string CaseName(const ::testing::TestParamInfo<Case> &info) {
  std::string name;
  for (char ch : info.param.Name)
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

// Cases() runs once, when the tests are registered; the pristine folder is only built when a case
// first runs.
INSTANTIATE_TEST_SUITE_P(Commands, Kqtool, ::testing::ValuesIn(Cases()), CaseName);

#ifndef _WIN32
// Progress shows on a terminal only; `script` gives the command one.
TEST(KqtoolProgress, ShownOnATerminalUnlessQuiet) {
  // Skips where there is no script program to give the command a terminal.
  if (std::system("command -v script > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no script(1) to run kqtool on a terminal";
  TempDir work;
  fs::copy_file(Pristine() / "sprite.kqf", work / "sprite.kqf");
  auto onTerminal = [&](const std::string &extra) {
    // Single quotes keep paths with spaces together inside the double-quoted text that script
    // runs.
    const std::string inner = std::string("'") + KQTOOL_PATH + "' export-png '" +
                              (work / "sprite.kqf").string() + "' '" + (work / "o0000.png").string() + "'" +
                              extra;
    // script runs inner on a terminal of its own and passes on its exit status; what that terminal
    // showed goes to tty.txt.
    const std::string command =
        "script -qec \"" + inner + "\" /dev/null > '" + (work / "tty.txt").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadText(work / "tty.txt");
  };
  // Three frames, so the last progress line reads "frame 3 of 3".
  EXPECT_NE(onTerminal("").find("frame 3 of 3"), std::string::npos);
  // With --quiet not one progress line appears.
  EXPECT_EQ(onTerminal(" --quiet").find("frame"), std::string::npos);
}
#endif

} // namespace

// File names beyond ASCII in a folder with a space, from the command line to the files
// and back into the output (JSON and messages are UTF-8).
TEST(KqtoolUnicode, ConvertsAndNamesFilesBeyondAscii) {
  TempDir work;
  const fs::path folder = work.path() / fs::path(u8"папка с пробелом");
  fs::create_directories(folder);
  const fs::path in = folder / fs::path(u8"Привет-λ.kqf");
  const fs::path out = folder / fs::path(u8"Привет-λ.kqz");
  fs::copy_file(Pristine() / "sprite.kqf", in);

  // Both paths are passed as UTF-8 text, and the palette written beside the output keeps the same
  // name.
  Result r = RunKqtool({"convert", kq::PathToUtf8(in), kq::PathToUtf8(out)}, work.path());
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(fs::is_regular_file(out));
  EXPECT_TRUE(fs::is_regular_file(folder / fs::path(u8"Привет-λ.p16")));

  r = RunKqtool({"info", kq::PathToUtf8(out), "--json"}, work.path());
  ASSERT_EQ(r.Code, 0) << r.Err;
  // The JSON names the file by its UTF-8 path, exactly as given.
  EXPECT_EQ(json::parse(r.Out)["file"], kq::PathToUtf8(out));

  const fs::path missing = folder / fs::path(u8"нет-λ.kqf");
  r = RunKqtool({"convert", kq::PathToUtf8(missing), kq::PathToUtf8(out)}, work.path());
  EXPECT_EQ(r.Code, 1);
  // The error message names the missing file in UTF-8.
  EXPECT_NE(r.Err.find(kq::PathToUtf8(missing)), std::string::npos) << r.Err;
}

namespace {

// Wine reads a path rooted at "/" as a path of the Unix file system, where Windows reads
// it as the current drive's root; only the second can be checked there.
bool RootedPathsNameTheCurrentDrive() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // True unless ntdll exports wine_get_version; a missing ntdll also counts as true.
  return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
#else
  return true;
#endif
}

} // namespace

// A path rooted at "/" is a file on every platform, never an option: scripts shared
// between Linux and Windows pass such paths, and on Windows they name the current drive's
// root. Here the current folder is the work folder, so that "/" leads to its drive.
TEST(KqtoolPaths, APathRootedAtSlashIsAFile) {
  TempDir work;
  // Taken for an option, the path would leave FILE missing (exit 2); taken for a file
  // that is not there, it is named in the error (exit 1).
  const Result missing = RunKqtool({"info", "/no-such-folder/sprite.kqf"}, work.path());
  // Exit 1 and the path in the message show that it was taken as a file and not as an option.
  EXPECT_EQ(missing.Code, 1) << missing.Err;
  EXPECT_NE(missing.Err.find("/no-such-folder/sprite.kqf"), std::string::npos) << missing.Err;
  // The rest needs "/" to lead to the current drive's root, so it stops here where that reading
  // does not hold.
  if (!RootedPathsNameTheCurrentDrive())
    return;

  fs::copy_file(Pristine() / "sprite.kqf", work / "sprite.kqf");
  // Sets the current folder for the rest of the test and restores it however the test ends.
  struct TCurrentFolder {
    fs::path Before = fs::current_path();
    explicit TCurrentFolder(const fs::path &folder) { fs::current_path(folder); }
    ~TCurrentFolder() { fs::current_path(Before); }
  } here(work.path());
  // Drops the root name and the first separator and puts "/" in front: on Windows C:\w\sprite.kqf
  // becomes /w/sprite.kqf, which names the current drive's root.
  auto rooted = [](const fs::path &path) {
    return "/" + kq::PathToUtf8(fs::path(path.relative_path().generic_u8string()));
  };
  const std::string in = rooted(work / "sprite.kqf");
  const std::string out = rooted(work / "copy.kqz");

  const Result info = RunKqtool({"info", in}, work.path());
  // --unit with a .kqz target; the palette written beside it shows that the output went to the
  // work folder.
  const Result convert = RunKqtool({"convert", in, out, "--unit"}, work.path());

  EXPECT_EQ(info.Code, 0) << in << ": " << info.Err;
  EXPECT_NE(info.Out.find("6 x 4, 3 frames"), std::string::npos) << info.Out;
  EXPECT_EQ(convert.Code, 0) << out << ": " << convert.Err;
  EXPECT_TRUE(fs::is_regular_file(work / "copy.kqz"));
  EXPECT_TRUE(fs::is_regular_file(work / "copy.p16"));
}
