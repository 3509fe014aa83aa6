/*
 * Names temporary files beside a target so that a killed writer's leftovers can be found and
 * removed later. TempFileName appends a marker built from the cleaned machine name, then the
 * process id and a random number. FindStaleTempFiles reads each folder entry's name from its end
 * back to that marker and keeps only those of this machine whose process is neither this one nor
 * running. RemoveStaleTempFiles deletes the ones found for a single target. The machine name is
 * worked out once and cached by Machine().
 */
#include "base/TempFiles.h"

#include <atomic>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace kq {

namespace fs = std::filesystem;

namespace {

using NameString = fs::path::string_type;

// The machine's name as it may appear in a file name: letters, digits, '.', '_' and '-'.
std::string MachineName() {
  std::string name;
#ifdef _WIN32
  char buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // size goes in as the buffer's capacity; on success it comes back as the name's length without
  // the terminator.
  DWORD size = sizeof buffer;
  if (GetComputerNameA(buffer, &size))
    name.assign(buffer, size);
#else
  char buffer[256] = {};
  // Passing one byte less than the zero-filled buffer keeps the text terminated even if the name
  // was cut short.
  if (gethostname(buffer, sizeof buffer - 1) == 0)
    name = buffer;
#endif
  std::string safe;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    // Any other character becomes '_', so "my host" gives "my_host"; at most 32 characters are
    // kept.
    safe += plain ? c : '_';
    if (safe.size() == 32)
      break;
  }
  // A failed call or an empty name gives "host", so the marker is never ".tmp--".
  return safe.empty() ? std::string("host") : safe;
}

const std::string &Machine() {
  // A function-local static is initialised once, even when several threads call this first.
  static const std::string name = MachineName();
  return name;
}

NameString Native(const std::string &text) {
  // Converts to the path's native string type (wide on Windows), so names from the folder listing
  // are compared in the same type.
  return fs::path(text).native();
}

// "<target>.tmp-<machine>-" that every temporary file of this machine's writers carries.
NameString Marker() {
  return Native(".tmp-" + Machine() + "-");
}

bool AllDigits(const NameString &text) {
  // Eighteen digits at most stay below the int64_t limit in ToNumber; an empty text is not a
  // number.
  if (text.empty() || text.size() > 18)
    return false;
  for (const auto c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

int64_t ToNumber(const NameString &digits) {
  int64_t n = 0;
  for (const auto c : digits)
    n = n * 10 + (c - '0');
  return n;
}

} // namespace

int64_t CurrentProcessId() {
#ifdef _WIN32
  return static_cast<int64_t>(GetCurrentProcessId());
#else
  return static_cast<int64_t>(getpid());
#endif
}

bool IsProcessRunning(int64_t pid) {
  if (pid <= 0)
    return false;
  // This process is counted as running without asking the system.
  if (pid == CurrentProcessId())
    return true;
#ifdef _WIN32
  HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Only ERROR_INVALID_PARAMETER is taken to mean there is no such process; any other failure
  // counts as running.
  if (process == nullptr)
    return GetLastError() != ERROR_INVALID_PARAMETER; // access denied: it exists
  // A wait of zero only polls: WAIT_TIMEOUT means the process has not ended.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
#else
  // Larger ids are refused before the cast to pid_t, so none can wrap to another process's id.
  if (pid > INT32_MAX)
    return false;
  // EPERM: it exists, it only belongs to someone else.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

fs::path TempFileName(const fs::path &target) {
  static std::atomic<uint32_t> counter{0};
  std::random_device rd;
  // The counter changes the number on every call even if random_device repeats; the number lies in
  // 0..999999.
  const uint32_t number = (rd() + counter.fetch_add(1)) % 1000000;
  fs::path temp = target;
  // operator+= appends to the file name itself, so "a.kqf" becomes "a.kqf.tmp-box-1234-56789" in
  // the same folder.
  temp += ".tmp-" + Machine() + "-" + std::to_string(CurrentProcessId()) + "-" + std::to_string(number);
  return temp;
}

std::multimap<fs::path, fs::path> FindStaleTempFiles(const fs::path &folder) {
  std::multimap<fs::path, fs::path> stale;
  const NameString marker = Marker();
  const int64_t self = CurrentProcessId();
  std::error_code ec;
  // An empty folder means the current directory; any listing error stops the loop quietly through
  // ec.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const NameString name = it->path().filename().native();
    // Read from the end: <target><marker><pid>-<number>
    const size_t lastDash = name.rfind('-');
    if (lastDash == NameString::npos || !AllDigits(name.substr(lastDash + 1)))
      continue;
    // For "a.kqf.tmp-box-1234-56", lastDash is before "56" and pidDash before "1234"; the lastDash
    // == 0 test keeps lastDash - 1 from wrapping.
    const size_t pidDash = lastDash == 0 ? NameString::npos : name.rfind('-', lastDash - 1);
    if (pidDash == NameString::npos)
      continue;
    const NameString pidText = name.substr(pidDash + 1, lastDash - pidDash - 1);
    // The size test keeps markerAt below from wrapping when the name is shorter than the marker.
    if (!AllDigits(pidText) || pidDash + 1 < marker.size())
      continue;
    const size_t markerAt = pidDash + 1 - marker.size();
    // markerAt == 0 would mean an empty target name; the marker must end right before the pid, so
    // another machine's names fail here.
    if (markerAt == 0 || name.compare(markerAt, marker.size(), marker) != 0)
      continue;
    const int64_t pid = ToNumber(pidText);
    if (pid == self || IsProcessRunning(pid))
      continue;
    // The key is the target's file name only, which RemoveStaleTempFiles matches against.
    stale.emplace(fs::path(name.substr(0, markerAt)), it->path());
  }
  return stale;
}

void RemoveStaleTempFiles(const fs::path &target) {
  // A target without a folder part makes FindStaleTempFiles list the current directory.
  const auto stale = FindStaleTempFiles(target.parent_path());
  const auto [first, last] = stale.equal_range(target.filename());
  for (auto it = first; it != last; ++it) {
    std::error_code ec;
    // The error_code overload ignores a file already gone or one that cannot be removed.
    fs::remove(it->second, ec);
  }
}

} // namespace kq
