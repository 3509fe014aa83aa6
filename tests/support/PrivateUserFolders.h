#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <filesystem>

namespace kqtest {

// Every folder where the program keeps or looks for the user's files points into a
// private temporary folder, so that no test or benchmark reads or writes the real
// recent-files list, open dialog settings, backgrounds, palettes or recovery copies.
// Set before anything (Qt included) asks for them.
inline void UsePrivateUserFolders(const std::filesystem::path &root) {
  namespace fs = std::filesystem;
  // A run on a real X display still finds its authority file.
  if (qEnvironmentVariableIsEmpty("XAUTHORITY") && !qEnvironmentVariableIsEmpty("HOME"))
    qputenv("XAUTHORITY", qgetenv("HOME") + "/.Xauthority");
  const auto set = [&](const char *name, const char *folder) {
    const fs::path path = root / folder;
    fs::create_directories(path);
    qputenv(name, QByteArray::fromStdString(path.string()));
  };
  set("HOME", "home");
  set("XDG_CONFIG_HOME", "home/.config");
  set("XDG_DATA_HOME", "home/.local/share");
  set("XDG_CACHE_HOME", "home/.cache");
  set("XDG_STATE_HOME", "home/.local/state");
  set("APPDATA", "home/AppData/Roaming");
  set("LOCALAPPDATA", "home/AppData/Local");
  // Qt wants its runtime folder private to the user.
  set("XDG_RUNTIME_DIR", "runtime");
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

} // namespace kqtest
