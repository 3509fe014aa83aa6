/*
 * Exercises the file helpers: AtomicFileWriter and WriteFileAtomic write into a temporary file
 * beside the target and replace the target only on commit, ByteReader and FileReader refuse reads
 * past the end, and the extension helpers split names at the last dot. The durable-write tests use
 * StepLog and FailStep to record or fail each system step (create, write, sync, rename, folder
 * sync). This lets them check the order of those steps and what is left on disk after each
 * failure.
 */
#include "base/FileIO.h"
#include "base/ByteReader.h"
#include "base/Error.h"
#include "base/TempFiles.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

using namespace kq;
namespace fs = std::filesystem;

TEST(AtomicFileWriter, ReplacesOnlyAfterCommitAndCreatesFolders) {
  kqtest::TempDir dir;
  const fs::path target = dir / "a" / "b" / "file.bin";
  WriteFileAtomic(target, std::string("old"));
  EXPECT_EQ(kqtest::ReadAll(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  {
    // The destructor of an uncommitted writer must remove its temporary file and leave the target
    // alone.
    AtomicFileWriter w(target);
    w.write(std::string("new contents"));
    // Abandoned without commit (as when an exception ends a save).
  }
  EXPECT_EQ(kqtest::ReadAll(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  int files = 0;
  for ([[maybe_unused]] auto &e : fs::directory_iterator(target.parent_path()))
    ++files;
  EXPECT_EQ(files, 1) << "the temporary file must not be left behind";
  WriteFileAtomic(target, std::string("new"));
  EXPECT_EQ(kqtest::ReadAll(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

TEST(AtomicFileWriter, FailsClearlyOnAFolderTarget) {
  kqtest::TempDir dir;
  // A folder already at the target name makes the write throw instead of replacing the folder.
  fs::create_directory(dir / "folder.kqf");
  EXPECT_THROW(WriteFileAtomic(dir / "folder.kqf", std::string("x")), Error);
}

TEST(ByteReader, RefusesReadsPastTheEnd) {
  const uint8_t data[] = {1, 2, 3};
  ByteReader r(data, "test.bin");
  // Bytes are little-endian: 1 then 2 read as 0x0201.
  EXPECT_EQ(r.u16("word"), 0x0201);
  EXPECT_THROW(r.u16("word"), Error);
  // The refused u16 consumed nothing, so the last byte is still there to read.
  EXPECT_EQ(r.u8("byte"), 3);
  EXPECT_THROW(r.u8("byte"), Error);
  try {
    ByteReader r2(data, "test.bin");
    // The message names both the file and the field being read.
    r2.u32("frame count");
    FAIL();
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("test.bin"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("frame count"), std::string::npos);
  }
}

TEST(FileIO, ExtensionsCompareInSmallLetters) {
  EXPECT_EQ(LowerExtension("a/hero.KQF"), ".kqf");
  EXPECT_EQ(LowerExtension("hero.kqf.bak"), ".bak");
  EXPECT_EQ(LowerExtension("hero"), "");
  EXPECT_EQ(ChangeExtension("dir/hero.kqz", ".p16"), fs::path("dir/hero.p16"));
}

TEST(FileIO, TheExtensionIsEverythingFromTheLastDotOfTheName) {
  // Dots in folder names never count, "." and ".." have no extension, a name such as ".kqf" that
  // is only a dot-suffix counts as one, and a trailing dot gives ".".
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {".kqf", ".kqf"}, {"dir/.KQZ", ".kqz"}, {"dir.kqf/hero", ""}, {"hero.", "."},          {"dir/..", ""},
      {"dir/.", ""},    {"dir/", ""},         {"a.b.c", ".c"},      {"/x/.hero.kqs", ".kqs"}};
  for (const auto &[path, ext] : cases)
    EXPECT_EQ(LowerExtension(path), ext) << path;
  EXPECT_EQ(ChangeExtension("dir/.kqz", ".p16"), fs::path("dir/.p16"));
  EXPECT_EQ(ChangeExtension("hero.kqz", ".p16"), fs::path("hero.p16"));
  // The replacement text is appended after the stem, so it need not start with a dot: tank.kqf
  // with "0000.png" gives tank0000.png.
  EXPECT_EQ(ChangeExtension("dir/tank.kqf", "0000.png"), fs::path("dir/tank0000.png"));
  EXPECT_EQ(ChangeExtension("dir/Untitled", "0000.png"), fs::path("dir/Untitled0000.png"));
  EXPECT_EQ(ChangeExtension("dir.x/hero", ".p16"), fs::path("dir.x/hero.p16"));
}

// Durable writes ---------------------------------------------------------------------

namespace {

std::vector<std::string> FileNames(const fs::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// "Sync hero.kqf.tmp-..." becomes "Sync hero.kqf.tmp": writer ids differ between runs.
std::vector<std::string> WithoutIds(std::vector<std::string> steps) {
  for (std::string &s : steps)
    if (const size_t at = s.find(".tmp-"); at != std::string::npos)
      s.resize(at + 4);
  return steps;
}

} // namespace

TEST(AtomicFileWriter, FlushesTheFileBeforeTheRenameAndTheFolderAfterIt) {
  kqtest::TempDir dir;
  const fs::path target = dir / "hero.kqf";
  kqtest::StepLog log;
  WriteFileAtomic(target, std::string("new"));
  // The file is synced before the rename and the folder after it; the write step is logged under
  // the target's name.
  EXPECT_EQ(WithoutIds(log.Steps()),
            (std::vector<std::string>{"Create hero.kqf.tmp", "Write hero.kqf", "Sync hero.kqf.tmp",
                                      "Rename hero.kqf", "SyncFolder " + dir.path().filename().string()}));
}

TEST(AtomicFileWriter, AFailingStepLeavesTheOldFileAndNoTemporaryFile) {
  const std::vector<std::pair<TFileStep, int>> cases = {{TFileStep::Create, EACCES},
                                                        {TFileStep::Write, ENOSPC},
                                                        {TFileStep::Sync, EIO},
                                                        {TFileStep::Rename, EROFS}};
  // Each failure is injected with its own errno so the message can be checked for that error's
  // text.
  for (const auto &[step, error] : cases) {
    SCOPED_TRACE(kqtest::StepLog::Name(step));
    kqtest::TempDir dir;
    const fs::path target = dir / "hero.kqf";
    kqtest::WriteAll(target, {'o', 'l', 'd'});
    {
      kqtest::FailStep fail(step, "", error);
      try {
        WriteFileAtomic(target, std::string("new"));
        ADD_FAILURE() << "no error";
      } catch (const IoError &e) {
        EXPECT_NE(std::string(e.what()).find(std::strerror(error)), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("hero.kqf"), std::string::npos) << e.what();
      }
    }
    // Whatever step failed, the old bytes stay and the temporary file is gone.
    EXPECT_EQ(kqtest::ReadAll(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"hero.kqf"});
  }
  // A folder that cannot be flushed: the file is in place, but the save is not reported
  // as safe.
  kqtest::TempDir dir;
  // The folder sync comes after the rename, so here the new file is already in place but an
  // IoError is still raised.
  kqtest::FailStep fail(TFileStep::SyncFolder, "", EIO);
  try {
    WriteFileAtomic(dir / "hero.kqf", std::string("new"));
    ADD_FAILURE() << "no error";
  } catch (const IoError &e) {
    EXPECT_NE(std::string(e.what()).find("power cut"), std::string::npos) << e.what();
  }
}

TEST(AtomicFileWriter, TemporaryFilesNameTheirWriterAndStaleOnesOfTheTargetGo) {
  kqtest::TempDir dir;
  const fs::path target = dir / "big.kqf";
  // This machine's prefix, as this process names its own temporary files.
  const std::string own = TempFileName(target).filename().string();
  const std::string pid = std::to_string(CurrentProcessId());
  ASSERT_NE(own.find(".tmp-"), std::string::npos) << own;
  ASSERT_NE(own.find("-" + pid + "-"), std::string::npos) << own;
  // Cut just before the pid, leaving "big.kqf.tmp-<host>-"; other drops the target name so the
  // same host part can be put on another target.
  const std::string machine = own.substr(0, own.rfind("-" + pid + "-") + 1); // "big.kqf.tmp-<host>-"
  const std::string other = machine.substr(std::string("big.kqf").size());   // ".tmp-<host>-"

  const std::string dead = "999999999"; // no process has this id
  ASSERT_FALSE(IsProcessRunning(999999999));
  ASSERT_TRUE(IsProcessRunning(CurrentProcessId()));
  // Same target, same machine and a process id that is not running: only these two are stale and
  // must be removed.
  const std::vector<std::string> stale = {machine + dead + "-1", machine + dead + "-22"};
  const std::vector<std::string> kept = {
      machine + pid + "-3",                     // this process: maybe being written
      "big.kqf.tmp-elsewhere-" + dead + "-4",   // another machine's writer, in a shared folder
      "big.kqf.tmp123456",                      // no writer named: not ours to judge
      "small.kqf" + other + dead + "-5",        // another target's
      "big.kqf.tmp-" + std::string("x") + "-6", // no process id
  };
  for (const auto &names : {stale, kept})
    for (const std::string &name : names)
      kqtest::WriteAll(dir / name, {1});
  // Writing the target sweeps its stale temporaries; everything in kept plus the new file remains.
  WriteFileAtomic(target, std::string("new"));
  std::vector<std::string> expected = kept;
  expected.push_back("big.kqf");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FileNames(dir.path()), expected);
}

TEST(FileReader, SystemFailuresAreToldApartFromBadBytes) {
  kqtest::TempDir dir;
  const fs::path file = dir / "a.kqf";
  kqtest::WriteAll(file, {1, 2, 3});
  {
    kqtest::FailStep fail(TFileStep::Open, "a.kqf", EACCES);
    // A failed open is a system failure, reported as IoError.
    EXPECT_THROW(FileReader{file}, IoError);
  }
  {
    kqtest::FailStep fail(TFileStep::Read, "a.kqf", ENOMEM);
    FileReader in(file);
    uint8_t bytes[3];
    // An out-of-memory read surfaces as std::bad_alloc, not as an I/O or format error.
    EXPECT_THROW(in.read(bytes, 3, "bytes"), std::bad_alloc);
  }
  FileReader in(file);
  uint8_t bytes[4];
  // Asking for 4 bytes of a 3-byte file must raise a plain Error; IoError is caught first so that
  // a system-failure report is told apart from it.
  try {
    in.read(bytes, 4, "bytes");
    ADD_FAILURE() << "read past the end";
  } catch (const IoError &) {
    ADD_FAILURE() << "a short file is bad bytes, not a failure of the system";
  } catch (const Error &) {
  }
}
