/*
 * Starts this test program again as a child process with one extra environment variable, waits for
 * it to end, and passes short messages between the two processes through files. On Windows the
 * variable is set in this process only around CreateProcessW, so the child inherits it. Elsewhere
 * posix_spawn gets a copy of environ with the variable appended. Wait keeps the status from its
 * first call, so the destructor's call never waits twice. Each message ends in a newline mark that
 * tells the reader the file is whole.
 */
#include "support/ChildProcess.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
// The process's own environment, copied entry by entry below so the child gets all of it plus the
// one variable.
extern char **environ;
#endif

namespace kqtest {

namespace fs = std::filesystem;

#ifdef _WIN32

struct TChildProcess::THandle {
  PROCESS_INFORMATION Info{};
};

TChildProcess::TChildProcess(const std::string &variable, const fs::path &value) {
  wchar_t self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  // A return equal to the buffer size means the path was cut short, so it is refused like a
  // failure.
  if (n == 0 || n >= MAX_PATH * 4)
    throw std::runtime_error("cannot find this program's file");
  const std::wstring name(variable.begin(), variable.end());
  SetEnvironmentVariableW(name.c_str(), value.c_str());
  // The filter excludes every test, so the child runs no test of its own.
  std::wstring commandLine = L"\"" + std::wstring(self, n) + L"\" --gtest_filter=-*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  auto handle = std::make_unique<THandle>();
  // The environment argument is null, so the child gets this process's environment as it is now,
  // with the variable included.
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &handle->Info);
  // Cleared whether or not the start worked, so neither this process nor later children keep it.
  SetEnvironmentVariableW(name.c_str(), nullptr);
  if (!started)
    throw std::runtime_error("cannot start the child process");
  // Set only after a successful start; a constructor that throws never reaches the destructor,
  // which uses handle_.
  handle_ = std::move(handle);
}

int TChildProcess::Wait() {
  if (!waited_) {
    WaitForSingleObject(handle_->Info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(handle_->Info.hProcess, &code);
    status_ = static_cast<int>(code);
    waited_ = true;
  }
  return status_;
}

TChildProcess::~TChildProcess() {
  Wait();
  CloseHandle(handle_->Info.hThread);
  CloseHandle(handle_->Info.hProcess);
}

#else

struct TChildProcess::THandle {
  pid_t Pid = -1;
};

TChildProcess::TChildProcess(const std::string &variable, const fs::path &value) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    throw std::runtime_error("cannot find this program's file");
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e)
    env.emplace_back(*e);
  // Appended after the inherited entries, so a variable that is already set appears twice in the
  // child's list.
  env.push_back(variable + "=" + value.string());
  std::vector<char *> envp;
  for (std::string &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = self.string();
  std::string filter = "--gtest_filter=-*";
  char *argv[] = {program.data(), filter.data(), nullptr};
  auto handle = std::make_unique<THandle>();
  if (posix_spawn(&handle->Pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    throw std::runtime_error("cannot start the child process");
  handle_ = std::move(handle);
}

int TChildProcess::Wait() {
  if (!waited_) {
    int status = 0;
    while (waitpid(handle_->Pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and gives -1.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    waited_ = true;
  }
  return status_;
}

TChildProcess::~TChildProcess() {
  Wait();
}

#endif

fs::path PathFromEnvironment(const char *variable) {
#ifdef _WIN32
  const std::string narrow(variable);
  const wchar_t *value = _wgetenv(std::wstring(narrow.begin(), narrow.end()).c_str());
#else
  const char *value = std::getenv(variable);
#endif
  return value != nullptr ? fs::path(value) : fs::path();
}

namespace {

// Polls ready() until it holds or HandshakeBound has passed; the bound is measured on the
// clock, not counted in polls, since a loaded machine oversleeps every poll.
template <class Ready> bool PollUntil(Ready &&ready) {
  const auto deadline = std::chrono::steady_clock::now() + HandshakeBound;
  while (true) {
    if (ready())
      return true;
    // ready() runs once more after the last sleep, so a message that arrives right at the deadline
    // still counts.
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Ends every message, so that a reader never takes a part for the whole.
constexpr char kMessageEnd = '\n';

} // namespace

bool WaitForFile(const fs::path &file) {
  return PollUntil([&] {
    std::error_code ec;
    // The error_code form makes an unreadable path count as absent instead of throwing.
    return fs::exists(file, ec);
  });
}

void WriteMessage(const fs::path &file, const std::string &text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text << kMessageEnd;
  out.close();
  if (!out)
    throw std::runtime_error("cannot write " + file.string());
}

std::optional<std::string> WaitForMessage(const fs::path &file) {
  std::string text;
  const bool whole = PollUntil([&] {
    // Opened afresh on every poll, so a file that appears or grows later is read from its start.
    std::ifstream in(file, std::ios::binary);
    if (!in)
      return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only text that ends in the mark counts: "ready" is still being written, while "ready\n" is
    // whole.
    return !text.empty() && text.back() == kMessageEnd;
  });
  if (!whole)
    return std::nullopt;
  text.pop_back();
  return text;
}

} // namespace kqtest
