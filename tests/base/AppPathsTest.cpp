/*
 * Checks where the program looks for data folders and keeps its state files, with the user's
 * folders pointed at a temporary home through environment variables. ScopedEnv and ScopedPathEnv
 * set a variable for one test and, when they go out of scope, put back its old value or remove it.
 * The path version passes the value as the native path string (wide on Windows), so a folder name
 * the code page cannot hold keeps every character.
 */
#include "base/AppPaths.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace kq;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the scope of a test, then restores it.
class ScopedEnv {
public:
  ScopedEnv(const char *name, const std::string &value) : name_(name) {
    if (const char *old = std::getenv(name))
      old_ = old;
    Set(value.c_str());
  }
  // A variable that was unset before is removed again rather than left empty; on Windows,
  // _putenv_s with an empty value removes it.
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
  void Set(const char *value) {
#ifdef _WIN32
    _putenv_s(name_, value ? value : "");
#else
    if (value)
      setenv(name_, value, 1);
    else
      unsetenv(name_);
#endif
  }
  // Only the pointer is kept, so the name must outlive the object, as the string literals used
  // here do.
  const char *name_;
  std::optional<std::string> old_;
};

// The same for a folder, set with every character of its name (wide on Windows).
class ScopedPathEnv {
public:
  // The name is widened one char at a time, which carries ASCII names such as the ones below
  // unchanged.
  ScopedPathEnv(const char *name, const fs::path &value) : name_(name, name + std::strlen(name)) {
#ifdef _WIN32
    if (const wchar_t *old = _wgetenv(name_.c_str()))
      old_ = old;
    _wputenv_s(name_.c_str(), value.c_str());
#else
    if (const char *old = std::getenv(name))
      old_ = old;
    setenv(name, value.c_str(), 1);
#endif
  }
  ~ScopedPathEnv() {
#ifdef _WIN32
    _wputenv_s(name_.c_str(), old_ ? old_->c_str() : L"");
#else
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
#endif
  }
  ScopedPathEnv(const ScopedPathEnv &) = delete;
  ScopedPathEnv &operator=(const ScopedPathEnv &) = delete;

private:
  fs::path::string_type name_;
  std::optional<fs::path::string_type> old_;
};

#ifdef _WIN32
// On Windows data and config share one variable, which is why the last test cannot set them apart.
constexpr const char *kDataVariable = "APPDATA";
constexpr const char *kConfigVariable = "APPDATA";
#else
constexpr const char *kDataVariable = "XDG_DATA_HOME";
constexpr const char *kConfigVariable = "XDG_CONFIG_HOME";
#endif

} // namespace

TEST(AppPaths, DataFoldersBesideTheProgramThenTheUsersThenTheInstalled) {
  kqtest::TempDir home;
  const ScopedEnv data(kDataVariable, (home / "data").string());
  const std::vector<fs::path> folders = DataFolderCandidates("Backgrounds");
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], ExecutableDir() / "Backgrounds");
  EXPECT_EQ(folders[1], home / "data" / "KQ Workshop" / "Backgrounds");
  // <prefix>/bin/program finds <prefix>/share/kq-workshop.
  EXPECT_EQ(folders[2],
            (ExecutableDir().parent_path() / "share" / "kq-workshop" / "Backgrounds").lexically_normal());

  // The first that exists wins; none existing names the one beside the program.
  EXPECT_EQ(FindDataFolder("Backgrounds"), folders[0]);
  // With folders[0] absent, creating the user's folder makes it the first that exists.
  fs::create_directories(folders[1]);
  EXPECT_EQ(FindDataFolder("Backgrounds"), folders[1]);
}

TEST(AppPaths, StateFilesOfAnyProgramButTheEditorGoToTheConfigFolder) {
  kqtest::TempDir home;
  const ScopedEnv config(kConfigVariable, (home / "config").string());
  EXPECT_EQ(StateFilePath("recentfiles"), home / "config" / "KQ Workshop" / "recentfiles");

  // The editor keeps them beside itself, unless its folder is an installed bin folder.
  const fs::path bin = home / "prefix" / "bin";
  fs::create_directories(bin);
  // With no editor program in bin, the folder is not treated as the editor's, so the config folder
  // is used.
  EXPECT_EQ(StateFilePathFor(bin, "recentfiles"), home / "config" / "KQ Workshop" / "recentfiles");
#ifdef _WIN32
  kqtest::WriteAll(bin / "KQ_Workshop.exe", {});
#else
  kqtest::WriteAll(bin / "KQ_Workshop", {});
#endif
  // With the editor there and no share/kq-workshop beside bin, state files stay beside the
  // program.
  EXPECT_EQ(StateFilePathFor(bin, "recentfiles"), bin / "recentfiles");
  fs::create_directories(home / "prefix" / "share" / "kq-workshop");
  // A sibling share/kq-workshop marks bin as an installed prefix, sending state files back to the
  // config folder.
  EXPECT_EQ(StateFilePathFor(bin, "recentfiles"), home / "config" / "KQ Workshop" / "recentfiles");
}

// A user whose name the system code page cannot hold: the folders keep every character.
TEST(AppPaths, UserFoldersKeepEveryCharacterOfTheirNames) {
  kqtest::TempDir home;
  const fs::path data = home.path() / fs::path(u8"Пётр λ") / "data";
  const fs::path config = home.path() / fs::path(u8"Пётр λ") / "config";
  const ScopedPathEnv setData(kDataVariable, data);
  EXPECT_EQ(UserDataDir(), data / "KQ Workshop");
  // Compared as strings, not pointers: when both names are the same variable, setting config would
  // overwrite data, so config must then follow data.
  if (std::string(kConfigVariable) != kDataVariable) {
    const ScopedPathEnv setConfig(kConfigVariable, config);
    EXPECT_EQ(UserConfigDir(), config / "KQ Workshop");
  } else {
    EXPECT_EQ(UserConfigDir(), data / "KQ Workshop");
  }
}
