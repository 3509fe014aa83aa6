// A set of files replaced as one: every file flushed before the first replacement, and
// the files already replaced put back when a later one cannot be.
#include "base/FileBatch.h"
#include "base/Error.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kq;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string &text) {
  return {text.begin(), text.end()};
}

std::vector<std::string> FileNames(const fs::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// a.bin and c.bin exist before; b.bin is new.
struct Batch : ::testing::Test {
  kqtest::TempDir dir;
  Batch() {
    kqtest::WriteAll(dir / "a.bin", B("old a"));
    kqtest::WriteAll(dir / "c.bin", B("old c"));
  }
  void Write() {
    FileBatch batch;
    batch.Add(dir / "a.bin", B("new a"));
    batch.Open(dir / "b.bin").write(std::string("new b"));
    batch.Add(dir / "c.bin", B("new c"));
    batch.Commit();
  }
  void ExpectOld() {
    EXPECT_EQ(kqtest::ReadAll(dir / "a.bin"), B("old a"));
    EXPECT_EQ(kqtest::ReadAll(dir / "c.bin"), B("old c"));
    EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"a.bin", "c.bin"})); // nothing left over
  }
};

TEST_F(Batch, EveryFileIsOnTheDiskBeforeTheFirstReplacesItsTarget) {
  kqtest::StepLog log;
  Write();
  std::vector<std::string> order;
  for (const std::string &step : log.Steps())
    if (step.rfind("Sync ", 0) == 0 || step.rfind("Rename ", 0) == 0 || step.rfind("SyncFolder", 0) == 0)
      order.push_back(step.substr(0, step.find(".tmp-")));
  // Added bytes are flushed at once, an opened file when the batch is committed.
  EXPECT_EQ(order, (std::vector<std::string>{"Sync a.bin", "Sync c.bin", "Sync b.bin", "Rename a.bin",
                                             "Rename b.bin", "Rename c.bin",
                                             "SyncFolder " + dir.path().filename().string()}));
  EXPECT_EQ(kqtest::ReadAll(dir / "a.bin"), B("new a"));
  EXPECT_EQ(kqtest::ReadAll(dir / "b.bin"), B("new b"));
  EXPECT_EQ(kqtest::ReadAll(dir / "c.bin"), B("new c"));
  EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));
}

TEST_F(Batch, AFailureAnywhereLeavesEveryOldFile) {
  struct Case {
    TFileStep step;
    std::string name;
    const char *said;
  };
  const std::vector<Case> cases = {
      {TFileStep::Write, "c.bin", "the old file is unchanged"},
      {TFileStep::Sync, "", "the old file is unchanged"},
      // The last replacement fails: the two before it are put back (b.bin was new: it goes).
      {TFileStep::Rename, "c.bin", "the 2 files replaced before it were put back"},
      {TFileStep::Link, "c.bin", "the 2 files replaced before it were put back"},
      {TFileStep::Rename, "a.bin", "no file was changed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(kqtest::StepLog::Name(c.step) + std::string(" ") + c.name);
    try {
      kqtest::FailStep fail(c.step, c.name, EIO);
      Write();
      ADD_FAILURE() << "no error";
    } catch (const IoError &e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
    ExpectOld();
  }
}

TEST_F(Batch, AFileThatCannotBePutBackIsNamedWithWhereItsOldVersionIs) {
  // c.bin cannot replace its old file, and putting a.bin back (its second rename) fails too.
  int renamesOfA = 0;
  try {
    TFileFaultScope fail([&](TFileStep step, const fs::path &path) {
      if (step != TFileStep::Rename)
        return 0;
      if (path.filename() == "a.bin")
        return ++renamesOfA == 2 ? EIO : 0;
      return path.filename() == "c.bin" ? EIO : 0;
    });
    FileBatch batch;
    batch.Add(dir / "a.bin", B("new a"));
    batch.Add(dir / "c.bin", B("new c"));
    batch.Commit();
    ADD_FAILURE() << "no error";
  } catch (const IoError &e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("a.bin could not be put back"), std::string::npos) << what;
    EXPECT_NE(what.find("its old version is"), std::string::npos) << what;
  }
  EXPECT_EQ(kqtest::ReadAll(dir / "a.bin"), B("new a"));
  EXPECT_EQ(kqtest::ReadAll(dir / "c.bin"), B("old c"));
  std::vector<std::string> names = FileNames(dir.path());
  ASSERT_EQ(names.size(), 3u); // a.bin, its old version beside it, c.bin
  EXPECT_EQ(kqtest::ReadAll(dir / names[1]), B("old a"));
}

TEST_F(Batch, ATargetIsWrittenOnceAndNothingIsAddedAfterTheCommit) {
  FileBatch batch;
  batch.Add(dir / "a.bin", B("1"));
  EXPECT_THROW(batch.Add(dir / "a.bin", B("2")), Error);
  batch.Commit();
  EXPECT_THROW(batch.Add(dir / "d.bin", B("3")), Error);
  EXPECT_EQ(kqtest::ReadAll(dir / "a.bin"), B("1"));
}

} // namespace
