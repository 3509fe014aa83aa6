#include "cli/KqtoolRun.h"

#include "base/PathText.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace kqtest {

std::string ReadText(const std::filesystem::path &path) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  return {bytes.begin(), bytes.end()};
}

TKqtoolResult RunKqtool(const std::vector<std::string> &args, const std::filesystem::path &scratch) {
  std::string command = std::string("\"") + KQTOOL_PATH + "\"";
  for (const std::string &arg : args)
    command += " \"" + arg + "\"";
  const std::filesystem::path out = scratch / "stdout.txt";
  const std::filesystem::path err = scratch / "stderr.txt";
  command += " > \"" + kq::PathToUtf8(out) + "\" 2> \"" + kq::PathToUtf8(err) + "\"";
#ifdef _WIN32
  // cmd.exe takes the whole line in quotes; it goes as wide text, since a narrow command
  // line is read in the system code page, which cannot hold every file name.
  command = "\"" + command + "\"";
  const int status = _wsystem(kq::PathFromUtf8(command).c_str());
#else
  const int status = std::system(command.c_str());
#endif
  TKqtoolResult r;
#ifdef _WIN32
  r.Code = status;
#else
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  r.Out = ReadText(out);
  r.Err = ReadText(err);
#ifdef _WIN32
  // A Windows program's console streams end their lines with CR LF.
  std::erase(r.Out, '\r');
  std::erase(r.Err, '\r');
#endif
  return r;
}

} // namespace kqtest
