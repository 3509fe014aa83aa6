#include "base/FileIO.h"
#include "base/ByteReader.h"
#include "base/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
  fs::create_directory(dir / "folder.kqf");
  EXPECT_THROW(WriteFileAtomic(dir / "folder.kqf", std::string("x")), Error);
}

TEST(ByteReader, RefusesReadsPastTheEnd) {
  const uint8_t data[] = {1, 2, 3};
  ByteReader r(data, "test.bin");
  EXPECT_EQ(r.u16("word"), 0x0201);
  EXPECT_THROW(r.u16("word"), Error);
  EXPECT_EQ(r.u8("byte"), 3);
  EXPECT_THROW(r.u8("byte"), Error);
  try {
    ByteReader r2(data, "test.bin");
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
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {".kqf", ".kqf"}, {"dir/.KQZ", ".kqz"}, {"dir.kqf/hero", ""}, {"hero.", "."},          {"dir/..", ""},
      {"dir/.", ""},    {"dir/", ""},         {"a.b.c", ".c"},      {"/x/.hero.kqs", ".kqs"}};
  for (const auto &[path, ext] : cases)
    EXPECT_EQ(LowerExtension(path), ext) << path;
  EXPECT_EQ(ChangeExtension("dir/.kqz", ".p16"), fs::path("dir/.p16"));
  EXPECT_EQ(ChangeExtension("hero.kqz", ".p16"), fs::path("hero.p16"));
  EXPECT_EQ(ChangeExtension("dir/tank.kqf", "0000.png"), fs::path("dir/tank0000.png"));
  EXPECT_EQ(ChangeExtension("dir/Untitled", "0000.png"), fs::path("dir/Untitled0000.png"));
  EXPECT_EQ(ChangeExtension("dir.x/hero", ".p16"), fs::path("dir.x/hero.p16"));
}
