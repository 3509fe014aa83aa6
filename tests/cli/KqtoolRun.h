#pragma once

// kqtool as a subprocess for the command tests: its exit status and what it printed.
#include <filesystem>
#include <string>
#include <vector>

namespace kqtest {

struct TKqtoolResult {
  int Code = -1;
  std::string Out;
  std::string Err;
};

// A file's bytes as text.
std::string ReadText(const std::filesystem::path &path);

// Runs kqtool with the arguments (UTF-8); stdout and stderr are caught in files in
// scratch, so that they never land among the files a test compares.
TKqtoolResult RunKqtool(const std::vector<std::string> &args, const std::filesystem::path &scratch);

} // namespace kqtest
