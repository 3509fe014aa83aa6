// Recovery copies: what is written, how it follows changes, failures, and how copies
// left by an editor that died are found, restored, discarded or set aside.
#include "base/Error.h"
#include "document/KQF.h"
#include "recovery/RecoveryFiles.h"
#include "recovery/RecoveryInfo.h"
#include "recovery/RecoveryLock.h"
#include "recovery/RecoverySession.h"
#include "recovery/RecoveryStore.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace kq;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TProgress = TRecoverySession::TProgress;

namespace {

// Frames of several layers with odd values; side colours, depth and extra points on
// some frames only; frame 1 also has a layer without planes, as AddLayers leaves it.
std::unique_ptr<TKQF> Sprite(uint16_t w = 7, uint16_t h = 5, int frames = 6) {
  // Each frame gets i % 3 added layers, so frames 0, 1, 2 repeat as 0, 1, 2 extra; every layer's
  // planes are then made and filled.
  auto doc = std::make_unique<TKQF>(w, h);
  doc->AddFrames(frames);
  uint16_t seed = 3;
  for (int i = 0; i < frames; ++i) {
    TKQFFrame &f = doc->GetFrame(i);
    doc->AddLayers(f, static_cast<uint8_t>(i % 3));
    for (uint8_t j = 1; j <= f.LayerCount(); ++j) {
      TKQFLayer &l = f.Layers[j];
      doc->EnsureLayerPlanes(l);
      for (size_t k = 0; k < l.Pixels.size(); ++k) {
        // A 16-bit linear sequence gives varied values: from seed 3 the first pixel is 3 * 31 + 7
        // = 100, and its alpha is 100 >> 4 = 6.
        l.Pixels[k] = seed = static_cast<uint16_t>(seed * 31 + 7);
        l.Alpha[k] = static_cast<uint8_t>(seed >> 4);
      }
    }
    // Even frames are marked Dirty and odd ones are not, so both states are present in the sprite.
    f.Dirty = i % 2 == 0;
    f.CurrentLayer = f.LayerCount();
  }
  // These guards keep small sprites, such as Sprite(4, 4, 2), from reaching frames they lack.
  if (frames > 1)
    doc->AddLayers(doc->GetFrame(1), 1);
  if (frames > 2)
    doc->GetFrame(2).SideCols.assign(doc->PlaneSize(), 9);
  if (frames > 3) {
    doc->GetFrame(3).ZBuffer.assign(doc->PlaneSize(), 200);
    doc->GetFrame(3).SetExtraPoints({{1, -2, 3}, {4, 5, -6}});
  }
  doc->GetFrame(0).Layers[1].Visible = false;
  return doc;
}

// Copies the width, height, file name and each frame by value; SavedBytes saves the clone, so the
// tested document stays untouched.
std::unique_ptr<TKQF> Clone(const TKQF &doc) {
  auto copy = std::make_unique<TKQF>(doc.Width, doc.Height);
  copy->FileName = doc.FileName;
  for (const auto &frame : doc.Frames)
    copy->Frames.push_back(std::make_unique<TKQFFrame>(*frame));
  return copy;
}

// What the editor's own Save writes for the document (on a copy: saving changes it).
std::vector<uint8_t> SavedBytes(const TKQF &doc, const fs::path &file) {
  Clone(doc)->SaveToFile(file);
  // The reference file is written anew on each call, so the bytes read back are those of this
  // call.
  return kqtest::ReadAll(file);
}

// Only marks the frame Dirty; a test that wants the session to know reports the frame with
// FrameChanged itself.
void Paint(TKQF &doc, int frame, uint16_t colour) {
  TKQFFrame &f = doc.GetFrame(frame);
  std::fill(f.Layers[1].Pixels.begin(), f.Layers[1].Pixels.end(), colour);
  f.Dirty = true;
}

// A fixed name and time, so a parsed description compares equal to Info() in any test.
TRecoveryInfo Info(int frame = 0) {
  return TRecoveryInfo::For("/sprites/hero.kqz", frame, 1700000000);
}

// Runs a copy to its end; between(step) runs between the slices, as the user's edits do.
TProgress WriteCopy(TRecoverySession &s, TKQF &doc, std::chrono::nanoseconds budget = 1s,
                    const std::function<void(int)> &between = {}, std::string *error = nullptr) {
  // Begin starts a copy, and each Step takes a slice within the budget; Written or Failed ends the
  // copy. Waiting means the writer is busy with what was taken, so WaitForWriter blocks before the
  // next Step. between runs before that wait, so edits arrive while writing is pending. After
  // 10000 steps Idle is returned, and the test fails rather than hangs.
  s.Begin(doc);
  for (int step = 0; step < 10000; ++step) {
    const TProgress p = s.Step(doc, Info(), budget, error);
    if (p == TProgress::Written || p == TProgress::Failed)
      return p;
    if (between)
      between(step);
    if (p == TProgress::Waiting)
      s.WaitForWriter();
  }
  return TProgress::Idle;
}

// Each test gets its own temporary folder: root holds the session folders, and reference receives
// what SavedBytes saves.
struct RecoveryTest : ::testing::Test {
  kqtest::TempDir dir;
  fs::path root = dir / "recovery";
  fs::path reference = dir / "reference.kqf";
};

TEST_F(RecoveryTest, CopyIsTheSavedFileAndReadsBackAsTheDocument) {
  auto doc = Sprite();
  const std::vector<uint8_t> expected = SavedBytes(*doc, reference);
  TRecoverySession s(root, 0);
  s.FrameChanged(doc->Frames[0].get());
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  EXPECT_TRUE(s.HasCopy());
  // Once Written, nothing is pending; HasChanges stays false until the next FrameChanged.
  EXPECT_FALSE(s.HasChanges());
  EXPECT_EQ(s.Folder().parent_path(), root);
  // The copy is byte for byte what Save writes; it is then loaded back and checked plane by plane,
  // extra points and side colours included.
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), expected);
  const auto back = TKQF::CreateFromFile(s.CopyFile(), false);
  EXPECT_EQ(back->FrameCount(), 6);
  EXPECT_EQ(back->GetFrame(3).ExtraPointCount(), 2u);
  EXPECT_EQ(back->GetFrame(2).SideCols, doc->GetFrame(2).SideCols);
  EXPECT_EQ(back->GetFrame(5).Layers[3].Pixels, doc->GetFrame(5).Layers[3].Pixels);
  // The description file parses back to the same TRecoveryInfo that Step was given.
  const std::vector<uint8_t> info = kqtest::ReadAll(s.InfoFile());
  EXPECT_EQ(
      TRecoveryInfo::Parse(std::string_view(reinterpret_cast<const char *>(info.data()), info.size()), "x"),
      Info());
}

TEST_F(RecoveryTest, LaterCopiesTakeOnlyChangedFramesAndStayExact) {
  auto doc = Sprite(9, 4, 8);
  TRecoverySession s(root, 0);
  s.FrameChanged(nullptr);
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  // The first copy takes all 8 frames; each case below reports only what it changed and checks how
  // many frames were taken.
  EXPECT_EQ(s.FramesTaken(), 8u);

  struct Case {
    const char *what;
    std::function<void(TKQF &)> change;
    std::vector<int> reported;
    size_t taken;
  };
  // Adding two layers to frame 1 moves every later frame in the file, yet only frame 1 is taken
  // again, and the result must still equal Save.
  const std::vector<Case> cases = {
      {"pixels of one frame", [](TKQF &d) { Paint(d, 4, 0x1234); }, {4}, 1},
      {"a layer added: later frames move", [](TKQF &d) { d.AddLayers(d.GetFrame(1), 2); }, {1}, 1},
      {"a side-colour plane", [](TKQF &d) { d.GetFrame(6).SideCols.assign(d.PlaneSize(), 1); }, {6}, 1},
      {"extra points and a layer deleted",
       [](TKQF &d) {
         d.GetFrame(7).SetExtraPoints({{9, 9, 9}});
         d.DeleteLayer(d.GetFrame(5), 2);
       },
       {7, 5},
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*doc);
    for (int f : c.reported)
      s.FrameChanged(doc->Frames[static_cast<size_t>(f)].get());
    EXPECT_TRUE(s.HasChanges());
    ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
    EXPECT_EQ(s.FramesTaken(), c.taken);
    // Each round compares the whole copy with a fresh Save of the document as it now is.
    EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), SavedBytes(*doc, reference));
  }
}

// Giving frame 1 the sprite's first depth plane makes FramesTaken 2, which is every frame,
// although only frame 1 was reported.
TEST_F(RecoveryTest, TheFirstDepthPlaneMovesEveryFrame) {
  auto doc = Sprite(4, 4, 2); // neither side colours nor depth
  TRecoverySession s(root, 0);
  s.FrameChanged(nullptr);
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  doc->GetFrame(1).ZBuffer.assign(doc->PlaneSize(), 5);
  s.FrameChanged(doc->Frames[1].get());
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  EXPECT_EQ(s.FramesTaken(), 2u);
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), SavedBytes(*doc, reference));
}

TEST_F(RecoveryTest, EditsWhileACopyIsTakenInSlicesEndUpInIt) {
  auto doc = Sprite(8, 8, 6);
  TRecoverySession s(root, 0);
  s.FrameChanged(nullptr);
  // A zero budget takes one frame a slice; the user edits between the slices.
  ASSERT_EQ(WriteCopy(s, *doc, 0ns,
                      [&](int step) {
                        if (step == 2) { // frame 0 was taken already
                          Paint(*doc, 0, 0xBEEF);
                          s.FrameChanged(doc->Frames[0].get());
                        }
                        if (step == 3) { // a new layer moves the others: the copy starts over
                          doc->AddLayers(doc->GetFrame(2), 1);
                          s.FrameChanged(doc->Frames[2].get());
                        }
                      }),
            TProgress::Written);
  // Both edits are in the final bytes: the one made after frame 0 was taken, and the layer that
  // restarted the copy. Nothing stays pending.
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), SavedBytes(*doc, reference));
  EXPECT_FALSE(s.HasChanges());
}

TEST_F(RecoveryTest, AChangeAfterTheLastFrameWasTakenWaitsForTheNextCopy) {
  auto doc = Sprite();
  TRecoverySession s(root, 0);
  s.FrameChanged(nullptr);
  s.Begin(*doc);
  // With a 1s budget the first Step takes every frame and hands them to the writer, which is what
  // Waiting reports here.
  ASSERT_EQ(s.Step(*doc, Info(), 1s), TProgress::Waiting); // everything taken, being written
  // These are the Save bytes from before the edit; the copy being written must match them, not the
  // painted frame.
  const std::vector<uint8_t> asTaken = SavedBytes(*doc, reference);
  Paint(*doc, 2, 0x7777);
  s.FrameChanged(doc->Frames[2].get());
  s.WaitForWriter();
  // The edit came after taking, so this copy lacks it and HasChanges stays true; the next copy
  // takes just frame 2.
  ASSERT_EQ(s.Step(*doc, Info(), 1s), TProgress::Written);
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), asTaken);
  EXPECT_TRUE(s.HasChanges());
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  EXPECT_EQ(s.FramesTaken(), 1u);
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), SavedBytes(*doc, reference));
}

TEST_F(RecoveryTest, EveryTenthCopyTakesAllFramesSoUnreportedChangesArriveToo) {
  auto doc = Sprite();
  TRecoverySession s(root, 0);
  s.FrameChanged(nullptr);
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  // Frame 5 changes without FrameChanged, and each round reports only frame 1, so frame 5 can only
  // arrive with a full copy.
  Paint(*doc, 5, 0x4321); // never reported
  size_t copies = 0;
  // Counts copies until the file matches Save, with 20 bounding the loop; the count must equal
  // FullCopyEvery, and that copy takes all 6 frames.
  while (kqtest::ReadAll(s.CopyFile()) != SavedBytes(*doc, reference) && copies < 20) {
    s.FrameChanged(doc->Frames[1].get());
    ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
    ++copies;
  }
  EXPECT_EQ(copies, size_t(TRecoverySession::FullCopyEvery));
  EXPECT_EQ(s.FramesTaken(), 6u);
}

TEST_F(RecoveryTest, AFailedCopyKeepsTheLastGoodOneAndTheChanges) {
  auto doc = Sprite();
  TRecoverySession s(root, 0);
  s.FrameChanged(nullptr);
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);

  struct Case {
    const char *what;
    std::function<void(TKQF &)> breakIt, mend;
  };
  // An Alpha plane of 3 bytes does not match the plane size, and 70000 bytes of ExtraData cannot
  // be held in the file; each mend undoes its break.
  const std::vector<Case> cases = {
      {"a plane the writer cannot write", [](TKQF &d) { d.GetFrame(1).Layers[1].Alpha.resize(3); },
       [](TKQF &d) { d.GetFrame(1).Layers[1].Alpha.assign(d.PlaneSize(), 1); }},
      {"extra data no file can hold", [](TKQF &d) { d.GetFrame(4).ExtraData.assign(70000, 1); },
       [](TKQF &d) { d.GetFrame(4).ExtraData.clear(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> good = kqtest::ReadAll(s.CopyFile());
    c.breakIt(*doc);
    // Frames 1 and 4 are changed and reported, so the failing copy has real changes that must not
    // be lost.
    Paint(*doc, 4, 0x0F0F);
    s.FrameChanged(doc->Frames[1].get());
    s.FrameChanged(doc->Frames[4].get());
    std::string error;
    // The failure fills error, leaves the last good copy untouched and keeps the changes pending
    // for the next try.
    EXPECT_EQ(WriteCopy(s, *doc, 1s, {}, &error), TProgress::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), good);
    EXPECT_TRUE(s.HasChanges());
    // The writer is waited for before the folder is checked for leftover .tmp files.
    s.WaitForWriter();
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(s.Folder(), ec)) // no temporary file left
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    // After the mend, the next copy succeeds and equals Save again.
    c.mend(*doc);
    ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
    EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), SavedBytes(*doc, reference));
  }
}

TEST_F(RecoveryTest, NoFolderForCopiesIsAnErrorNotACrash) {
  auto doc = Sprite();
  kqtest::WriteAll(dir / "file", {1});
  // For an empty path and for a path below a regular file, Begin throws Error and leaves the
  // session not Busy.
  for (const fs::path &bad : {fs::path(), dir / "file" / "recovery"}) {
    TRecoverySession s(bad);
    s.FrameChanged(nullptr);
    EXPECT_THROW(s.Begin(*doc), Error);
    EXPECT_FALSE(s.Busy());
  }
}

TEST_F(RecoveryTest, ASpriteNoKqfFileCanHoldIsRefusedBeforeAnythingIsMade) {
  TKQF big(1, 1);
  // With one frame past MaxFrames, Begin throws before root is created.
  big.AddFrames(TKQF::MaxFrames + 1);
  TRecoverySession s(root);
  s.FrameChanged(nullptr);
  EXPECT_THROW(s.Begin(big), Error);
  EXPECT_FALSE(s.Busy());
  EXPECT_FALSE(fs::exists(root));
}

TEST_F(RecoveryTest, DiscardAndEndRemoveTheCopy) {
  auto doc = Sprite();
  TRecoverySession s(root, 0);
  s.FrameChanged(nullptr);
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  const fs::path folder = s.Folder();
  const fs::path copy = s.CopyFile(), info = s.InfoFile();
  // Discard removes the copy and its description and clears HasCopy, so the store finds nothing
  // under root.
  s.Discard(); // a save
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(info));
  EXPECT_FALSE(RecoveryFiles::List(folder).Newest);
  EXPECT_FALSE(s.HasCopy());
  EXPECT_FALSE(s.HasChanges());
  EXPECT_TRUE(TRecoveryStore(root).LeftCopies().empty());
  s.FrameChanged(doc->Frames[0].get());
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  EXPECT_EQ(s.FramesTaken(), 6u); // nothing to take bytes from after a save
  // End removes the session's folder as well.
  s.End();                        // a clean exit
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(RecoveryTest, ACopyAndItsDescriptionArriveTogetherFlushedOnTheWritersThread) {
  auto doc = Sprite();
  TRecoverySession s(root, 0);
  s.FrameChanged(nullptr);
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  const fs::path copy = s.CopyFile(), info = s.InfoFile();

  // The next copy: each file flushed before it takes its name, the description last.
  Paint(*doc, 2, 0x2222);
  s.FrameChanged(doc->Frames[2].get());
  {
    // StepLog records file operations; only the Sync and Rename steps are kept, each cut at its
    // .tmp- suffix so the names do not vary.
    kqtest::StepLog log;
    ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
    std::vector<std::string> order;
    for (const std::string &step : log.Steps())
      if (step.rfind("Sync", 0) == 0 || step.rfind("Rename", 0) == 0)
        order.push_back(step.substr(0, step.find(".tmp-")));
    const std::string folder = "SyncFolder " + s.Folder().filename().string();
    // This session's second copy is pair 2: the copy is synced, renamed and its folder synced, and
    // then the description goes through the same steps.
    EXPECT_EQ(order, (std::vector<std::string>{"Sync copy-2.kqf", "Rename copy-2.kqf", folder,
                                               "Sync copy-2.info", "Rename copy-2.info", folder}));
  }
  // The previous pair went once the new one was in place.
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(info));

  // A description that cannot take its place: the copy before stays the copy, with its
  // own description, and the changes stay pending.
  const std::vector<uint8_t> secondCopy = kqtest::ReadAll(s.CopyFile()),
                             secondInfo = kqtest::ReadAll(s.InfoFile());
  Paint(*doc, 3, 0x3333);
  s.FrameChanged(doc->Frames[3].get());
  {
    // Renaming the description of pair 3 fails with EIO, so the copy fails; pair 2 stays Newest
    // with its own files, the changes stay pending, and the next copy succeeds.
    kqtest::FailStep fail(TFileStep::Rename, RecoveryFiles::InfoName(3), EIO);
    EXPECT_EQ(WriteCopy(s, *doc), TProgress::Failed);
    s.WaitForWriter();
  }
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), secondCopy);
  EXPECT_EQ(kqtest::ReadAll(s.InfoFile()), secondInfo);
  EXPECT_TRUE(s.HasChanges());
  EXPECT_EQ(RecoveryFiles::List(s.Folder()).Newest, 2u);
  ASSERT_EQ(WriteCopy(s, *doc), TProgress::Written);
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), SavedBytes(*doc, reference));
}

TEST(RecoveryFilesTest, OnlyACompletePairCountsAndTheNewestWins) {
  kqtest::TempDir dir;
  struct Case {
    std::vector<std::string> files;
    std::optional<uint64_t> newest;
    size_t others;
  };
  // Newest is the highest number with both .kqf and .info present; Others counts the remaining
  // files but not the lock. 10 beats 9 by number; copy-01, copy-0 and copy-x never count; a lone
  // copy.kqf counts as 0.
  const std::vector<Case> cases = {
      {{"lock"}, std::nullopt, 0},
      // Killed between the first copy and its description: nothing to offer.
      {{"lock", "copy-1.kqf"}, std::nullopt, 1},
      // Killed between a later copy and its description: the previous pair.
      {{"lock", "copy-1.kqf", "copy-1.info", "copy-2.kqf"}, 1, 1},
      // Killed before the previous pair was removed.
      {{"copy-1.kqf", "copy-1.info", "copy-2.kqf", "copy-2.info", "copy-3.kqf.tmp-h-1-2"}, 2, 3},
      {{"copy-9.kqf", "copy-9.info", "copy-10.kqf", "copy-10.info"}, 10, 2},
      // An editor before numbered pairs; a description is not needed there.
      {{"copy.kqf"}, 0, 0},
      {{"copy.kqf", "copy.info", "copy-1.kqf", "copy-1.info"}, 1, 2},
      {{"copy-01.kqf", "copy-01.info", "copy-0.kqf", "copy-0.info", "copy-x.kqf"}, std::nullopt, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.files));
    const fs::path folder = dir / "f";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string &name : c.files)
      kqtest::WriteAll(folder / name, {1});
    const RecoveryFiles::TFolderFiles files = RecoveryFiles::List(folder);
    EXPECT_EQ(files.Newest, c.newest);
    EXPECT_EQ(files.Others.size(), c.others);
  }
  // A folder that cannot be listed throws IoError rather than reading as empty.
  kqtest::FailStep fail(TFileStep::List, "f", EACCES);
  EXPECT_THROW(RecoveryFiles::List(dir / "f"), IoError);
}

TEST(RecoveryInfoTest, TextRoundTripAndBadDescriptions) {
  // For lowers the extension into Format, kqx here; backslashes and line breaks in the name
  // survive ToText and Parse.
  const TRecoveryInfo odd = TRecoveryInfo::For("/a\\b/new\nline\r.KQX", 12, -5);
  EXPECT_EQ(odd.Format, "kqx");
  EXPECT_EQ(TRecoveryInfo::Parse(odd.ToText(), "x"), odd);
  // Untitled gets no format, and frame -1 is stored as 0.
  const TRecoveryInfo untitled = TRecoveryInfo::For("Untitled", -1, 0);
  EXPECT_EQ(untitled.Format, "");
  EXPECT_EQ(untitled.CurrentFrame, 0);
  EXPECT_EQ(TRecoveryInfo::Parse(untitled.ToText(), "x"), untitled);
  // Empty text, a wrong first line, a negative frame and a time that is not a number each throw
  // Error.
  for (const char *bad : {"", "hello\nfile=x\n", "KQ Workshop recovery copy\nframe=-1\n",
                          "KQ Workshop recovery copy\ntime=soon\n"})
    EXPECT_THROW(TRecoveryInfo::Parse(bad, "x"), Error) << bad;
}

TEST(RecoveryInfoTest, JsonKeepsEveryNameAndTheOldLinesStillRead) {
  // A name in another encoding than UTF-8 (Latin-1 here), as Linux allows.
  const TRecoveryInfo latin1 = TRecoveryInfo::For("/sprites/h\xE9ros.kqz", 3, 1700000000);
  // ToText writes JSON: the Latin-1 byte survives the round trip, and a UTF-8 name appears in the
  // text unchanged.
  const std::string text = latin1.ToText();
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(TRecoveryInfo::Parse(text, "x"), latin1);
  const TRecoveryInfo plain = TRecoveryInfo::For("/sprites/Привет-λ.kqf", 1, 2);
  EXPECT_NE(plain.ToText().find("Привет-λ.kqf"), std::string::npos) << plain.ToText();

  // The lines earlier versions wrote beside their copies.
  const TRecoveryInfo old = TRecoveryInfo::Parse(
      "KQ Workshop recovery copy\r\nfile=/a\\\\b/new\\nline.KQX\r\nformat=kqx\nframe=12\ntime=-5\nlater=1\n",
      "x");
  EXPECT_EQ(old, TRecoveryInfo::For("/a\\b/new\nline.KQX", 12, -5));

  // Each of these throws: an empty object, an array, a kind that is not a string, a negative
  // frame, a frame of 3000000000, a time given as text, a file given as a number, file-bytes
  // holding 0, and unfinished JSON.
  for (const char *bad :
       {"{}", "[1]", "{\"kind\": 7}", "{\"kind\": \"KQ Workshop recovery copy\", \"frame\": -1}",
        "{\"kind\": \"KQ Workshop recovery copy\", \"frame\": 3000000000}",
        "{\"kind\": \"KQ Workshop recovery copy\", \"time\": \"soon\"}",
        "{\"kind\": \"KQ Workshop recovery copy\", \"file\": 1}",
        "{\"kind\": \"KQ Workshop recovery copy\", \"file-bytes\": [104, 0]}",
        "{\"kind\": \"KQ Workshop recovery copy\", \"file\": \"a\""})
    EXPECT_THROW(TRecoveryInfo::Parse(bad, "x"), Error) << bad;
}

// Copies left behind --------------------------------------------------------------

struct LeftCopiesTest : RecoveryTest {
  // A copy as an editor leaves it when it dies: written, folder unlocked.
  fs::path LeaveCopy(TKQF &doc) {
    // The session is destroyed on return while its folder and copy stay, and that is how the tests
    // below find them.
    TRecoverySession s(root, 0);
    s.FrameChanged(nullptr);
    EXPECT_EQ(WriteCopy(s, doc), TProgress::Written);
    return s.Folder();
  }
};

TEST_F(LeftCopiesTest, OnlyCopiesOfEditorsThatNoLongerRunAreOffered) {
  auto dead = Sprite(7, 5, 6);
  const fs::path left = LeaveCopy(*dead);
  // One whose lock file names a process that is gone (here: a made-up id).
  auto other = Sprite(3, 2, 2);
  // The folder is named after process id 999999999.
  const fs::path byHand = root / "session-999999999-1";
  fs::create_directories(byHand);
  // As editors before numbered pairs left it: a copy without its description.
  fs::copy_file(LeaveCopy(*other) / RecoveryFiles::CopyName(1), byHand / RecoveryFiles::UnnumberedCopy);
  // The lock file holds the same id followed by a newline.
  kqtest::WriteAll(byHand / RecoveryFiles::Lock, {'9', '9', '9', '9', '9', '9', '9', '9', '9', '\n'});
  // A running editor's copy, and a folder that never got one.
  auto live = Sprite(4, 4, 1);
  TRecoverySession running(root, 0);
  running.FrameChanged(nullptr);
  ASSERT_EQ(WriteCopy(running, *live), TProgress::Written);
  // A running session in this process is not offered, and a folder without a copy is removed by
  // LeftCopies.
  fs::create_directories(root / "session-empty");

  TRecoveryStore store(root);
  std::vector<TRecoveryCandidate> found = store.LeftCopies();
  ASSERT_EQ(found.size(), 3u); // left, byHand, and the one the second LeaveCopy left
  std::vector<fs::path> folders;
  for (const auto &c : found)
    folders.push_back(c.Folder);
  EXPECT_NE(std::find(folders.begin(), folders.end(), left), folders.end());
  EXPECT_NE(std::find(folders.begin(), folders.end(), byHand), folders.end());
  EXPECT_EQ(std::find(folders.begin(), folders.end(), running.Folder()), folders.end());
  EXPECT_FALSE(fs::exists(root / "session-empty"));

  const TRecoveryCandidate &c =
      *std::find_if(found.begin(), found.end(), [&](auto &x) { return x.Folder == left; });
  EXPECT_FALSE(c.Damaged());
  EXPECT_EQ(c.Info, Info());
  EXPECT_EQ(c.Width, 7);
  EXPECT_EQ(c.Height, 5);
  EXPECT_EQ(c.FrameCount, 6);
  EXPECT_EQ(c.Thumbnail.width(), 7);
  const TRecoveryCandidate &h =
      *std::find_if(found.begin(), found.end(), [&](auto &x) { return x.Folder == byHand; });
  // With no description, the name is Untitled and the time is still a positive number.
  EXPECT_EQ(h.Info.FileName, "Untitled"); // no description beside it
  EXPECT_GT(h.Info.Time, 0);

  // While this editor decides, another one starting now is not offered them.
  EXPECT_TRUE(store.LeftCopies().empty());
  // Clearing the held candidates lets the next LeftCopies offer the same 3 again; while they were
  // held, a second listing found none.
  found.clear();
  EXPECT_EQ(store.LeftCopies().size(), 3u);
}

TEST_F(LeftCopiesTest, DamagedCopiesAreReportedAndKeptAside) {
  auto doc = Sprite();
  const fs::path left = LeaveCopy(*doc);
  std::vector<uint8_t> bytes = kqtest::ReadAll(left / RecoveryFiles::CopyName(1));
  // Half of the copy is cut away, while the description beside it stays intact.
  bytes.resize(bytes.size() / 2);
  kqtest::WriteAll(left / RecoveryFiles::CopyName(1), bytes);

  TRecoveryStore store(root);
  std::vector<TRecoveryCandidate> found = store.LeftCopies();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].Damaged());
  // The problem says truncated, while Info still comes from the description.
  EXPECT_NE(found[0].Problem.find("truncated"), std::string::npos) << found[0].Problem;
  EXPECT_EQ(found[0].Info.FileName, "/sprites/hero.kqz");
  // SetAside moves the folder under Damaged with its bytes unchanged, and LeftCopies no longer
  // lists it.
  const fs::path aside = store.SetAside(found[0]);
  EXPECT_EQ(aside.parent_path(), root / RecoveryFiles::Damaged);
  EXPECT_EQ(kqtest::ReadAll(aside / RecoveryFiles::CopyName(1)), bytes);
  EXPECT_TRUE(store.LeftCopies().empty());
  EXPECT_TRUE(fs::exists(aside / RecoveryFiles::CopyName(1)));
}

TEST_F(LeftCopiesTest, WhatCannotBeExaminedIsSaidAndAPassingFailureBrandsNothing) {
  auto doc = Sprite();
  // Named as an editor names its folder, after a process that is gone.
  const fs::path left = root / "session-999999999-1";
  // The left folder is renamed to a dead process's name, so a lock that cannot be opened is
  // reported rather than passed over.
  fs::rename(LeaveCopy(*doc), left);
  const std::string copyName = RecoveryFiles::CopyName(1);
  struct Case {
    const char *what;
    TFileStep step;
    std::string name;
    int error;
    bool listed;      // offered (or reported as unreadable) rather than left unexamined
    std::string said; // in the problem or the text about the folder
  };
  const std::vector<Case> cases = {
      {"the recovery folder cannot be listed", TFileStep::List, "recovery", EACCES, false,
       "The recovery folder " + root.string() + " cannot be read (Permission denied)"},
      {"an editor's folder cannot be listed", TFileStep::List, left.filename().string(), EACCES, false,
       left.string() + " cannot be examined"},
      {"a lock that cannot be opened, its editor gone", TFileStep::LockOpen, "lock", EACCES, false,
       "its lock cannot be opened (Permission denied)"},
      {"a copy that cannot be opened", TFileStep::Open, copyName, EACCES, true, "Permission denied"},
      {"memory runs out", TFileStep::Read, copyName, ENOMEM, true, "not enough memory to read the"},
      {"a description that cannot be opened", TFileStep::Open, RecoveryFiles::InfoName(1), EIO, true,
       "Input/output error"},
  };
  TRecoveryStore store(root);
  // Each case fails one file step while LeftCopies runs. A failure in listing or at the lock
  // leaves the folder in unexamined with the given text. A failure at the copy or its description
  // offers the folder as Unavailable, not Damaged.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> unexamined;
    std::vector<TRecoveryCandidate> found;
    {
      kqtest::FailStep fail(c.step, c.name, c.error);
      found = store.LeftCopies(&unexamined);
    }
    if (c.listed) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_TRUE(unexamined.empty());
      EXPECT_TRUE(found[0].Unavailable());
      EXPECT_FALSE(found[0].Damaged());
      EXPECT_NE(found[0].Problem.find(c.said), std::string::npos) << found[0].Problem;
    } else {
      EXPECT_TRUE(found.empty());
      ASSERT_EQ(unexamined.size(), 1u);
      EXPECT_NE(unexamined[0].find(c.said), std::string::npos) << unexamined[0];
    }
    // Once the fault ends, the folder is offered again, undamaged and with its description, so the
    // failure left no mark.
    found.clear();
    // Nothing was moved or removed: the copy is offered as it was once the trouble passed.
    std::vector<TRecoveryCandidate> again = store.LeftCopies();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].Damaged());
    EXPECT_EQ(again[0].Info, Info());
  }

  // A lock that cannot be opened while the editor that made the folder still runs (here,
  // this process) is that editor's: it is passed over without a word.
  TRecoverySession running(root, 0);
  running.FrameChanged(nullptr);
  ASSERT_EQ(WriteCopy(running, *doc), TProgress::Written);
  std::vector<std::string> unexamined;
  {
    // The locks of both folders fail here, yet only the dead editor's folder is reported.
    kqtest::FailStep fail(TFileStep::LockOpen, "lock", EACCES);
    EXPECT_TRUE(store.LeftCopies(&unexamined).empty());
  }
  ASSERT_EQ(unexamined.size(), 1u); // only the dead editor's folder
  EXPECT_NE(unexamined[0].find(left.string()), std::string::npos) << unexamined[0];
}

TEST_F(LeftCopiesTest, AHeaderNoFileOfItsSizeCanHoldIsDamagedAtOnce) {
  auto doc = Sprite();
  const fs::path left = LeaveCopy(*doc);
  // 65535 x 65535 pixels, 65535 frames, in 20 bytes: too large for a thumbnail, so only
  // the header is read at listing time.
  const std::vector<uint8_t> header = {'K', 'Q', 'F',  0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0,   0,   0xFF, 0xFF, 0x01, 0,    0,    0,    0,    0};
  // The copy file is only these 20 bytes while its header states a far larger sprite, so the copy
  // is Damaged with truncated as the problem.
  kqtest::WriteAll(left / RecoveryFiles::CopyName(1), header);
  std::vector<TRecoveryCandidate> found = TRecoveryStore(root).LeftCopies();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].Damaged());
  EXPECT_NE(found[0].Problem.find("truncated"), std::string::npos) << found[0].Problem;
}

TEST_F(LeftCopiesTest, ACopyWithoutTheKqfMagicIsDamaged) {
  auto doc = Sprite();
  const fs::path left = LeaveCopy(*doc);
  std::vector<uint8_t> bytes = kqtest::ReadAll(left / RecoveryFiles::CopyName(1));
  // Changing byte 2 breaks the K, Q, F magic at the start of the file.
  bytes[2] = 'X';
  kqtest::WriteAll(left / RecoveryFiles::CopyName(1), bytes);
  std::vector<TRecoveryCandidate> found = TRecoveryStore(root).LeftCopies();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].Damaged());
  EXPECT_NE(found[0].Problem.find("not a KQ sprite file"), std::string::npos) << found[0].Problem;
}

TEST_F(LeftCopiesTest, DiscardDeletesAndRestoreAdoptsTheCopy) {
  auto first = Sprite(5, 5, 4);
  auto second = Sprite(6, 3, 5);
  const fs::path a = LeaveCopy(*first);
  const fs::path b = LeaveCopy(*second);
  TRecoveryStore store(root);
  std::vector<TRecoveryCandidate> found = store.LeftCopies();
  ASSERT_EQ(found.size(), 2u);
  // Each candidate is picked by its folder rather than by its position in found.
  TRecoveryCandidate &toDiscard = found[0].Folder == a ? found[0] : found[1];
  TRecoveryCandidate &toRestore = found[0].Folder == a ? found[1] : found[0];
  TRecoveryStore::Discard(toDiscard);
  EXPECT_FALSE(fs::exists(a));

  auto restored = TKQF::CreateFromFile(toRestore.CopyFile(), false);
  TRecoverySession s(root, 0);
  // Adopt makes the restored copy this session's own: after b's folder is discarded, the session's
  // copy and description still exist and match Save of the second sprite.
  s.Adopt(toRestore.CopyFile(), toRestore.Info, *restored);
  TRecoveryStore::Discard(toRestore);
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(s.HasCopy());
  EXPECT_FALSE(s.HasChanges());
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), SavedBytes(*second, reference));
  EXPECT_TRUE(fs::exists(s.InfoFile()));
  // The adopted copy is the base of the next one.
  Paint(*restored, 3, 0x5555);
  s.FrameChanged(restored->Frames[3].get());
  ASSERT_EQ(WriteCopy(s, *restored), TProgress::Written);
  // Only frame 3 is taken, so the adopted file supplies the rest.
  EXPECT_EQ(s.FramesTaken(), 1u);
  EXPECT_EQ(kqtest::ReadAll(s.CopyFile()), SavedBytes(*restored, reference));
}

TEST_F(LeftCopiesTest, ALockIsExclusiveUntilItsOwnerGoes) {
  fs::create_directories(root);
  TRecoveryLock::TResult result{};
  // The lock is exclusive even within one process: a second TryAcquire reports HeldElsewhere until
  // held is reset, and a lock in a missing folder reports Failed.
  auto held = TRecoveryLock::TryAcquire(root / "lock", &result);
  ASSERT_TRUE(held);
  EXPECT_EQ(result, TRecoveryLock::TResult::Acquired);
  EXPECT_FALSE(TRecoveryLock::TryAcquire(root / "lock", &result));
  EXPECT_EQ(result, TRecoveryLock::TResult::HeldElsewhere);
  held.reset();
  EXPECT_TRUE(TRecoveryLock::TryAcquire(root / "lock", &result));
  EXPECT_FALSE(TRecoveryLock::TryAcquire(dir / "no" / "such" / "lock", &result));
  EXPECT_EQ(result, TRecoveryLock::TResult::Failed);
}

} // namespace
