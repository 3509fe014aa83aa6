/*
 * Gives tests a throwaway folder, whole-file byte reads and writes, and the game data folder when
 * the build names one.
 */
#include "support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kqtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    path_ = fs::temp_directory_path() / ("kqtest-" + std::to_string(rd()));
    // create_directory returns false for a name that is already taken, so up to 100 random names
    // are tried.
    if (fs::create_directory(path_))
      return;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::vector<uint8_t> ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot open " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

fs::path CorpusDir() {
#ifdef KQ_CORPUS_DIR
  fs::path dir = KQ_CORPUS_DIR;
  std::error_code ec;
  if (fs::is_directory(dir, ec))
    return dir;
#endif
  // Empty when KQ_CORPUS_DIR is undefined or does not name an existing folder.
  return {};
}

} // namespace kqtest
