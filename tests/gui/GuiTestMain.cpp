#include "support/TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Every folder where the program keeps or looks for the user's files points into a
// private temporary folder, so that no test reads or writes the real recent-files list,
// open dialog settings, backgrounds, palettes or recovery copies. Set before anything
// (Qt included) asks for them.
void UsePrivateUserFolders(const std::filesystem::path &root) {
  namespace fs = std::filesystem;
  // A test run on a real X display still finds its authority file.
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

} // namespace

// One QApplication for every GUI test. Without a display the widgets still work on
// Qt's offscreen platform, also when the test list is read at build time.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const kqtest::TempDir userFolders;
  UsePrivateUserFolders(userFolders.path());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
