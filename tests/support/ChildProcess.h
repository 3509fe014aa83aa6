#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace kqtest {

// This test program started again as a separate process, with one environment variable
// set for it (a test's static initialiser recognises it and plays its part instead of
// running the tests). The destructor waits for the child to end.
class TChildProcess {
public:
  TChildProcess(const std::string &variable, const std::filesystem::path &value);
  ~TChildProcess();
  TChildProcess(const TChildProcess &) = delete;
  TChildProcess &operator=(const TChildProcess &) = delete;

  // Waits for the child to end; its exit status.
  int Wait();

private:
  struct THandle;
  std::unique_ptr<THandle> handle_;
  bool waited_ = false;
  int status_ = -1;
};

// The value of an environment variable as a path (empty when it is not set).
std::filesystem::path PathFromEnvironment(const char *variable);

// Waits (polling, at most about two minutes) until the file exists; false on timeout.
bool WaitForFile(const std::filesystem::path &file);

} // namespace kqtest
