// Replacing a file that another program holds open. On Windows the system refuses to
// replace a file open without delete sharing (as the C runtime opens files): the save
// fails with a clear message, the old file keeps its bytes and no temporary file is left.
// Elsewhere the reader keeps the old file's contents and the name gets the new ones.
#include "base/Error.h"
#include "base/FileIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

size_t FilesIn(const fs::path &folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder))
    ++n;
  return n;
}

TEST(AtomicReplace, ATargetHeldOpenElsewhere) {
  kqtest::TempDir dir;
  const fs::path target = dir / "held.kqf";
  kq::WriteFileAtomic(target, std::string("old"));
#ifdef _WIN32
  std::FILE *reader = _wfopen(target.c_str(), L"rb");
#else
  std::FILE *reader = std::fopen(target.c_str(), "rb");
#endif
  ASSERT_NE(reader, nullptr);
#ifdef _WIN32
  try {
    kq::WriteFileAtomic(target, std::string("new"));
    ADD_FAILURE() << "a file held open was replaced";
  } catch (const kq::Error &e) {
    EXPECT_NE(std::string(e.what()).find("the old file is unchanged"), std::string::npos) << e.what();
  }
  std::fclose(reader);
  EXPECT_EQ(kqtest::ReadAll(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
#else
  kq::WriteFileAtomic(target, std::string("new"));
  char held[4] = {};
  EXPECT_EQ(std::fread(held, 1, 3, reader), 3u);
  EXPECT_EQ(std::string(held), "old");
  std::fclose(reader);
  EXPECT_EQ(kqtest::ReadAll(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
#endif
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "no temporary file is left beside the target";
}

} // namespace
