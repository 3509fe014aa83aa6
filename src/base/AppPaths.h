#pragma once

#include <filesystem>
#include <string>

namespace kq {

// Folder of the running executable (empty when it cannot be told).
std::filesystem::path ExecutableDir();
// The user's data and config folders for this program ("KQ Workshop" under the
// platform's usual places).
std::filesystem::path UserDataDir();
std::filesystem::path UserConfigDir();

// A read-only data folder such as "Backgrounds" or "palette": beside the executable
// first, then in the user's data folder. Returns the executable-side path when neither
// exists, so callers still have a sensible place to name in messages.
std::filesystem::path FindDataFolder(const std::string &name);

// Where a small state file ("recentfiles", "opendialog.ini") lives: beside the
// executable when that folder is writable, else in the user's config folder.
std::filesystem::path StateFilePath(const std::string &name);

} // namespace kq
