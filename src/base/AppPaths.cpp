/*
 * Finds the program's folders. It gives the executable's folder, the per-user data and config
 * folders from environment variables, and the installed data folder relative to the executable.
 * Read-only data folders are looked up in a fixed order. State files go beside the executable only
 * for a writable, not-installed copy of the editor; otherwise they go into the user's config
 * folder, and when that cannot be told, back beside the executable.
 */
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
#ifdef _WIN32
constexpr const char *kEditorExecutable = "KQ_Workshop.exe";
#else
constexpr const char *kEditorExecutable = "KQ_Workshop";
#endif

// A variable that is set but empty gives the same empty path as one that is unset, so callers fall
// back in both cases.
fs::path EnvPath(const char *name) {
#ifdef _WIN32
  // The wide environment: narrow values are in the system code page, which may not hold
  // every character of the user's folder names.
  const std::string narrow(name);
  // Widening char by char holds only for ASCII names, and every name passed in this file is ASCII.
  const wchar_t *v = _wgetenv(std::wstring(narrow.begin(), narrow.end()).c_str());
  return v != nullptr && *v != L'\0' ? fs::path(v) : fs::path();
#else
  const char *v = std::getenv(name);
  return v != nullptr && *v != '\0' ? fs::path(v) : fs::path();
#endif
}

bool FolderIsWritable(const fs::path &folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec))
    return false;
  // A random suffix keeps two programs probing at once from meeting on one file.
  std::random_device rd;
  const fs::path probe = folder / (".kq-write-test-" + std::to_string(rd()));
  {
    // A real file is created and removed: only an actual write shows that the folder takes files.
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
  // A count equal to the buffer size means the path was cut short, so it is treated as unknown.
  if (n == 0 || n >= std::size(buffer))
    return {};
  return fs::path(std::wstring(buffer, n)).parent_path();
#else
  std::error_code ec;
  // Where /proc/self/exe cannot be read, the error yields an empty path.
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

fs::path InstalledDataDir() {
  const fs::path exeDir = ExecutableDir();
  // lexically_normal folds "bin/../share" pieces as text, without touching the disk.
  return exeDir.empty() ? fs::path() : (exeDir / KQ_DATA_DIR_FROM_BIN).lexically_normal();
}

std::vector<fs::path> DataFolderCandidates(const std::string &name) {
  // The executable-side candidate always comes first. With an unknown executable folder it is just
  // name, relative to the working directory.
  std::vector<fs::path> folders{ExecutableDir() / name};
  for (const fs::path &base : {UserDataDir(), InstalledDataDir()})
    if (!base.empty())
      folders.push_back(base / name);
  return folders;
}

fs::path FindDataFolder(const std::string &name) {
  const std::vector<fs::path> folders = DataFolderCandidates(name);
  std::error_code ec;
  for (const fs::path &folder : folders)
    if (fs::is_directory(folder, ec))
      return folder;
  // front() always exists: the list starts with one entry.
  return folders.front();
}

fs::path StateFilePath(const std::string &name) {
  return StateFilePathFor(ExecutableDir(), name);
}

fs::path StateFilePathFor(const fs::path &exeDir, const std::string &name) {
  // An installed program must not write into its bin folder, even when it may (run
  // as root, or installed under the user's home); the installed data folder tells.
  std::error_code ec;
  const bool installed = !exeDir.empty() && fs::is_directory(exeDir / KQ_DATA_DIR_FROM_BIN, ec);
  // Requiring the editor's own executable sends tests and tools sharing this code to the config
  // folder.
  const bool editorFolder = fs::is_regular_file(exeDir / kEditorExecutable, ec) && !installed;
  if (editorFolder && FolderIsWritable(exeDir))
    return exeDir / name;
  const fs::path config = UserConfigDir();
  // With no config folder (no APPDATA, XDG_CONFIG_HOME or HOME), the file falls back beside the
  // executable even when that folder is not writable.
  return config.empty() ? exeDir / name : config / name;
}

} // namespace kq
