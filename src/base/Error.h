#pragma once

#include "base/PathText.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kq {

// The one exception type of the core: a message a person can act on, naming the file
// and what is wrong with it. The gui shows it in a message box, kqtool prints it.
class Error : public std::runtime_error {
public:
  explicit Error(const std::string &message) : std::runtime_error(message) {}
  Error(const std::filesystem::path &file, const std::string &what)
      : std::runtime_error(PathToUtf8(file) + ": " + what) {}
  // A file named by UTF-8 text (a document's FileName): a string never passes through
  // a path, whose narrow strings are in the system code page on Windows.
  Error(const std::string &fileName, const std::string &what) : std::runtime_error(fileName + ": " + what) {}
};

// A failure of the system rather than of a file's bytes: a permission, the disk, the
// memory to hold what was read. The file itself may be perfectly good, and trying again
// later may succeed.
class IoError : public Error {
public:
  using Error::Error;
};

} // namespace kq
