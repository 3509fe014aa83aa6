#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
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

// How long a handshake between the test and its child waits: generous, since a loaded
// machine (and Wine's process start) can take long, but never for ever.
inline constexpr std::chrono::seconds HandshakeBound{180};

// Waits (polling, at most HandshakeBound) until the file exists; false on timeout.
bool WaitForFile(const std::filesystem::path &file);

// A message from the other process: its text and the end mark, in one file.
void WriteMessage(const std::filesystem::path &file, const std::string &text);
// Waits (polling, at most HandshakeBound) until the file holds a whole message and
// returns its text; nullopt on timeout. Until then the file may be missing, still being
// written, or impossible to open (Windows refuses to open a file another process still
// holds, as Wine's rename does for a moment): all of these are waited out.
std::optional<std::string> WaitForMessage(const std::filesystem::path &file);

} // namespace kqtest
