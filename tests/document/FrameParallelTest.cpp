// The batch paths split their work by frame: the files they write must not depend on
// the number of threads, a stop must leave no file changed, and a faulty frame must be
// reported as one thread would report it.
#include "base/Error.h"
#include "base/FileIO.h"
#include "base/Parallel.h"
#include "document/ChannelFile.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "document/PngIO.h"
#include "document/PngSeries.h"
#include "document/SaveByExtension.h"
#include "shp/ShpImportFixtures.h"
#include "shp/core/ShpImport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace kq;
namespace fs = std::filesystem;
using kqtest::ReadAll;
using kqtest::TempDir;

namespace {

constexpr int kOne = 1;
constexpr int kMany = 4; // more than the cores of a small machine: frames finish out of order

// 23 frames of 37 x 29 in three layers, left dirty: colours from a pool larger than a
// palette holds (so the quantizer merges), holes of transparency, side colours and
// depths on some frames only, extra points on a few, an empty frame.
std::unique_ptr<TKQF> Sprite() {
  std::mt19937 rng(99);
  auto doc = std::make_unique<TKQF>(37, 29);
  doc->AddFrames(23);
  const size_t n = doc->PlaneSize();
  for (int f = 0; f < doc->FrameCount(); ++f) {
    TKQFFrame &frame = doc->GetFrame(f);
    if (f == 11)
      continue; // never drawn on
    doc->AddLayers(frame, 2);
    for (uint8_t j = 1; j <= 3; ++j) {
      TKQFLayer &layer = frame.Layers[j];
      doc->EnsureLayerPlanes(layer);
      for (size_t i = 0; i < n; ++i) {
        layer.Pixels[i] = static_cast<uint16_t>(0x0841 * (rng() % 700));
        layer.Alpha[i] = (rng() % 3) == 0 ? 0 : static_cast<uint8_t>(rng());
      }
    }
    frame.Layers[3].Visible = f % 4 != 0;
    if (f % 3 == 0) {
      frame.SideCols.resize(n);
      for (auto &s : frame.SideCols)
        s = (rng() % 5) == 0 ? 1 : 0;
    }
    if (f % 2 == 0) {
      frame.ZBuffer.resize(n);
      for (auto &z : frame.ZBuffer)
        z = static_cast<uint8_t>(rng());
    }
    if (f % 7 == 1)
      frame.SetExtraPoints({{static_cast<int16_t>(f), -3, 9}, {1, 2, 3}});
    frame.Dirty = true;
  }
  return doc;
}

// Every file of a folder with its bytes.
std::map<std::string, std::vector<uint8_t>> Files(const fs::path &dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto &entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadAll(entry.path());
  return files;
}

// The folder's files after write(dir) with the given number of threads, on a fresh
// sprite each time.
template <class Write> std::map<std::string, std::vector<uint8_t>> Written(int threads, Write write) {
  TThreadLimit limit(threads);
  TempDir dir;
  write(dir.path());
  return Files(dir.path());
}

TEST(FrameParallel, EveryBatchOutputIsTheSameForOneAndManyThreads) {
  struct Case {
    const char *name;
    std::function<void(const fs::path &)> write;
    size_t files;
  };
  const Case cases[] = {
      {"kqz",
       [](const fs::path &d) {
         SaveDocumentByExtension(*Sprite(), d / "s.kqz", {true, true, true});
       },
       2},
      {"kqz plain",
       [](const fs::path &d) {
         SaveDocumentByExtension(*Sprite(), d / "s.kqz", {false, false, false});
       },
       2},
      {"kqx",
       [](const fs::path &d) {
         SaveDocumentByExtension(*Sprite(), d / "s.kqx", {true, false, false});
       },
       2},
      {"kqs", [](const fs::path &d) { SaveDocumentByExtension(*Sprite(), d / "s.kqs"); }, 1},
      {"kqf", [](const fs::path &d) { SaveDocumentByExtension(*Sprite(), d / "s.kqf"); }, 1},
      {"png series", [](const fs::path &d) { ExportPngSeries(*Sprite(), d / "s0000.png"); }, 3 * 23},
  };
  for (const Case &c : cases) {
    const auto one = Written(kOne, c.write);
    const auto many = Written(kMany, c.write);
    EXPECT_EQ(one.size(), c.files) << c.name;
    EXPECT_TRUE(one == many) << c.name;
  }
}

TEST(FrameParallel, StreamedCompanionFileIsTheBuiltOne) {
  for (const char type : {'Z', 'X', 'S'}) {
    TThreadLimit limit(kMany);
    auto doc = Sprite();
    const TCompanionFile built = BuildCompanionFile(*doc, type, true, false, false);
    std::vector<uint8_t> streamed;
    int steps = 0;
    WriteCompanionFile(
        *doc, type, built.Palette, true,
        [&](const uint8_t *data, size_t n) { streamed.insert(streamed.end(), data, data + n); },
        [&](int done, int total) {
          EXPECT_EQ(done, ++steps);
          EXPECT_EQ(total, 23);
        });
    TKQ_File file = built.File;
    EXPECT_EQ(streamed, file.SaveToBytes()) << type;
    EXPECT_EQ(steps, 23);
  }
}

TEST(FrameParallel, ImportsAreTheSameForOneAndManyThreads) {
  TempDir series;
  ExportPngSeries(*Sprite(), series / "s0000.png");
  kqtest::WriteAll(series / "sprite.kqz", {});
  const auto importPng = [&](const fs::path &d) {
    ImportPngSeries(series / "s0000.png")->SaveToFile(d / "s.kqf");
  };
  EXPECT_TRUE(Written(kOne, importPng) == Written(kMany, importPng));

  // A companion file read back (frames decoded on every thread) and saved again.
  TempDir companion;
  SaveDocumentByExtension(*Sprite(), companion / "s.kqz");
  const auto reload = [&](const fs::path &d) {
    TKQ_File file('Z');
    file.LoadFromFile(companion / "s.kqz");
    file.SaveToFile(d / "s.kqz");
  };
  const auto one = Written(kOne, reload);
  EXPECT_TRUE(one == Written(kMany, reload));
  EXPECT_EQ(one.at("s.kqz"), ReadAll(companion / "s.kqz"));
}

TEST(FrameParallel, ShpImportIsTheSameForOneAndManyThreads) {
  TempDir dir;
  fs::create_directories(dir / "palette");
  kqtest::WriteSampleCompanion(dir / "sprite.kqz", 'Z', 16, 8, 14);
  kqtest::WriteSampleCompanion(dir / "sprite.kqs", 'S', 16, 8, 14);
  kqtest::WriteSamplePalette16(dir / "sprite.kqz");
  kqtest::WriteAll(dir / "unit.shp", kqtest::MakeSampleShp(16));
  kqtest::WriteAll(dir / "unit.import", {'0', ',', '8', ',', '2', ',', '1', '3', '\r', '\n', '3', ',', '2',
                                         ',', '0', ',', '1', '\r', '\n'});
  const auto import = [&](const fs::path &d) {
    TSHPImport importer;
    importer.PaletteFolder = dir / "palette";
    int steps = 0;
    int lastTotal = 0;
    // The 16 companion frames, then the 13 + 1 frames of the two mappings, once the list is read.
    importer.PrepareImport(dir / "unit.shp", dir / "sprite.kqz", TSHPImport::TListSource::ImportFile,
                           [&](int done, int total) {
                             EXPECT_EQ(done, ++steps);
                             EXPECT_EQ(total, done <= 16 ? 16 : 30);
                             lastTotal = total;
                           });
    EXPECT_EQ(steps, 30);
    EXPECT_EQ(lastTotal, 30);
    importer.Save(true); // unit.kqf, unit.import and unit_shadows.kqf beside the SHP
    for (const char *name : {"unit.kqf", "unit_shadows.kqf"})
      fs::copy_file(dir / name, d / name);
  };
  EXPECT_TRUE(Written(kOne, import) == Written(kMany, import));
}

// Progress that stops the work once frame `at` is done.
TFrameProgress StopAt(int at) {
  return [at](int done, int) {
    if (done >= at)
      throw std::runtime_error("stopped");
  };
}

TEST(FrameParallel, AStopLeavesEveryOldFileAndNoTemporaryFile) {
  struct Case {
    const char *name;
    std::function<void(TKQF &, const fs::path &, const TFrameProgress &)> write;
    std::vector<const char *> files; // what the save would replace
  };
  const Case cases[] = {
      {"kqz",
       [](TKQF &doc, const fs::path &d, const TFrameProgress &p) {
         SaveCompanionFile(doc, d / "s.kqz", true, false, false, p);
       },
       {"s.kqz", "s.p16"}},
      {"kqf",
       [](TKQF &doc, const fs::path &d, const TFrameProgress &p) { doc.SaveToFile(d / "s.kqf", p); },
       {"s.kqf"}},
      {"png series",
       [](TKQF &doc, const fs::path &d, const TFrameProgress &p) {
         ExportPngSeries(doc, d / "s0000.png", p);
       },
       {"s0000.png", "s0004z.png"}},
  };
  for (const int threads : {kOne, kMany}) {
    TThreadLimit limit(threads);
    for (const Case &c : cases) {
      TempDir dir;
      for (const char *name : c.files)
        kqtest::WriteAll(dir / name, {'o', 'l', 'd'});
      const auto before = Files(dir.path());
      auto doc = Sprite();
      EXPECT_THROW(c.write(*doc, dir.path(), StopAt(5)), std::runtime_error) << c.name;
      EXPECT_TRUE(Files(dir.path()) == before) << c.name << " with " << threads << " threads";
    }
  }
}

TEST(FrameParallel, AFaultyFrameOfASeriesIsReportedOnceAndFirstInOrder) {
  TempDir dir;
  ExportPngSeries(*Sprite(), dir / "s0000.png");
  kqtest::WriteAll(dir / "s0017.png", {'n', 'o', 't'});
  kqtest::WriteAll(dir / "s0006z.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  for (const int threads : {kOne, kMany}) {
    TThreadLimit limit(threads);
    int reported = 0;
    try {
      ImportPngSeries(dir / "s0000.png");
    } catch (const Error &e) {
      ++reported;
      EXPECT_NE(std::string(e.what()).find("s0006z.png"), std::string::npos) << e.what();
    }
    EXPECT_EQ(reported, 1) << threads;
  }
}

} // namespace
