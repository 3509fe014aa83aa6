#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kq {

// Folder of the running executable (empty when it cannot be told).
std::filesystem::path ExecutableDir();
// The user's data and config folders for this program ("KQ Workshop" under the
// platform's usual places).
std::filesystem::path UserDataDir();
std::filesystem::path UserConfigDir();

// The installed program's read-only data (<prefix>/share/kq-workshop beside
// <prefix>/bin), found from the executable's folder so that an installed tree can be
// moved; it need not exist.
std::filesystem::path InstalledDataDir();

// Where a read-only data folder such as "Backgrounds" or "palette" may be, in the
// order it is looked up: beside the executable, in the user's data folder, in the
// installed data folder.
std::vector<std::filesystem::path> DataFolderCandidates(const std::string &name);

// The first of DataFolderCandidates that exists. Returns the executable-side path when
// none does, so callers still have a sensible place to name in messages.
std::filesystem::path FindDataFolder(const std::string &name);

// Where a small state file ("recentfiles", "opendialog.ini") lives: beside the
// editor's executable when that folder is writable and not an installed bin folder,
// else in the user's config folder. Any other program using this code (a test, a
// tool) keeps its state in the user's config folder.
std::filesystem::path StateFilePath(const std::string &name);
// The same for a program in exeDir.
std::filesystem::path StateFilePathFor(const std::filesystem::path &exeDir, const std::string &name);

} // namespace kq
