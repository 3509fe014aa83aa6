// The GUI tests run the real forms, which read and write the user's state files: every
// place they use must lie in the test run's private folder, never the user's own.
#include "base/AppPaths.h"
#include "dialogs/FormOpen.h"
#include "mainwindow/AppForms.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/StartupOptions.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

bool InsideTemp(const fs::path &path) {
  const std::string temp = fs::weakly_canonical(fs::temp_directory_path()).string();
  const std::string p = fs::weakly_canonical(path).string();
  return !p.empty() && p.rfind(temp, 0) == 0;
}

} // namespace

TEST(TestEnvironment, EveryUserFolderIsPrivateToTheRun) {
  kq::TAppForms forms;
  // Written: the state files, the settings and the user's data folder (recovery copies).
  for (const fs::path &path :
       {forms.Main->RecentFilesPath, forms.Open->IniPath(), kq::SettingsFilePath(), kq::UserDataDir()})
    EXPECT_TRUE(InsideTemp(path)) << path.string();
  // Read: no data folder of the user's or of an installed copy is found.
  for (const char *name : {"Backgrounds", "palette"})
    for (const fs::path &folder : kq::DataFolderCandidates(name))
      EXPECT_TRUE(InsideTemp(folder) || !fs::exists(folder)) << folder.string();
  for (auto location : {QStandardPaths::HomeLocation, QStandardPaths::GenericConfigLocation,
                        QStandardPaths::GenericDataLocation, QStandardPaths::GenericCacheLocation,
                        QStandardPaths::RuntimeLocation}) {
    const QString path = QStandardPaths::writableLocation(location);
    EXPECT_TRUE(InsideTemp(path.toStdString())) << path.toStdString();
  }
}
