/*
 * Builds a UTF-8 argument list and a null-terminated, argv-style pointer array for main(). On
 * Windows the arguments come from the wide command line, and the console output code page is
 * switched to UTF-8 until the object is destroyed.
 */
#include "cli/Utf8CommandLine.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

namespace kqcli {

namespace {

#ifdef _WIN32
std::string ToUtf8(const wchar_t *text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // A size of 1 is only the terminator and 0 means the call failed; both give an empty string.
  if (size <= 1)
    return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  // Drops the terminating NUL that the conversion counted.
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}
#endif

} // namespace

TUtf8CommandLine::TUtf8CommandLine(int argc, char **argv) {
#ifdef _WIN32
  int count = 0;
  if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count); wide != nullptr) {
    for (int i = 0; i < count; ++i)
      args_.push_back(ToUtf8(wide[i]));
    LocalFree(wide);
  }
  // A code page of 0 is treated as none: then nothing is switched, and the destructor restores
  // nothing.
  if (GetConsoleOutputCP() != 0) {
    consoleCodePage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
  }
#endif
  // With no wide arguments, or on other platforms, argv is copied as it is.
  if (args_.empty())
    args_.assign(argv, argv + argc);
  for (std::string &arg : args_)
    pointers_.push_back(arg.data());
  // Like argv, the array ends in a null pointer.
  pointers_.push_back(nullptr);
}

TUtf8CommandLine::~TUtf8CommandLine() {
#ifdef _WIN32
  if (consoleCodePage_ != 0)
    SetConsoleOutputCP(consoleCodePage_);
#endif
}

} // namespace kqcli
