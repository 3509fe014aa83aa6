#include "base/AppPaths.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kq {

namespace fs = std::filesystem;

namespace {

constexpr const char *kProgramFolder = "KQ Workshop";

fs::path EnvPath(const char *name) {
  const char *v = std::getenv(name);
  return v != nullptr && *v != '\0' ? fs::path(v) : fs::path();
}

bool FolderIsWritable(const fs::path &folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec))
    return false;
  std::random_device rd;
  const fs::path probe = folder / (".kq-write-test-" + std::to_string(rd()));
  {
    std::ofstream out(probe);
    if (!out)
      return false;
  }
  fs::remove(probe, ec);
  return true;
}

} // namespace

fs::path ExecutableDir() {
#ifdef _WIN32
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  if (n == 0 || n >= std::size(buffer))
    return {};
  return fs::path(std::wstring(buffer, n)).parent_path();
#else
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
#endif
}

fs::path UserDataDir() {
#ifdef _WIN32
  fs::path base = EnvPath("APPDATA");
#else
  fs::path base = EnvPath("XDG_DATA_HOME");
  if (base.empty() && !EnvPath("HOME").empty())
    base = EnvPath("HOME") / ".local" / "share";
#endif
  return base.empty() ? fs::path() : base / kProgramFolder;
}

fs::path UserConfigDir() {
#ifdef _WIN32
  fs::path base = EnvPath("APPDATA");
#else
  fs::path base = EnvPath("XDG_CONFIG_HOME");
  if (base.empty() && !EnvPath("HOME").empty())
    base = EnvPath("HOME") / ".config";
#endif
  return base.empty() ? fs::path() : base / kProgramFolder;
}

fs::path FindDataFolder(const std::string &name) {
  std::error_code ec;
  fs::path besideExe = ExecutableDir() / name;
  if (fs::is_directory(besideExe, ec))
    return besideExe;
  const fs::path user = UserDataDir();
  if (!user.empty() && fs::is_directory(user / name, ec))
    return user / name;
  return besideExe;
}

fs::path StateFilePath(const std::string &name) {
  const fs::path exeDir = ExecutableDir();
  if (FolderIsWritable(exeDir))
    return exeDir / name;
  const fs::path config = UserConfigDir();
  return config.empty() ? exeDir / name : config / name;
}

} // namespace kq
