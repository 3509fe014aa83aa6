#pragma once

#include <string>
#include <vector>

namespace kqcli {

// The command line as UTF-8 text on every platform. Windows hands main() its arguments
// in the system's code page, which cannot hold every file name, so there they are read
// again from the wide command line; the console shows UTF-8 output while kqtool runs.
class TUtf8CommandLine {
public:
  TUtf8CommandLine(int argc, char **argv);
  ~TUtf8CommandLine();
  TUtf8CommandLine(const TUtf8CommandLine &) = delete;
  TUtf8CommandLine &operator=(const TUtf8CommandLine &) = delete;

  int Count() const { return static_cast<int>(args_.size()); }
  char **Values() { return pointers_.data(); }

private:
  std::vector<std::string> args_;
  std::vector<char *> pointers_;
  [[maybe_unused]] unsigned consoleCodePage_ = 0; // Windows: the output code page to restore
};

} // namespace kqcli
