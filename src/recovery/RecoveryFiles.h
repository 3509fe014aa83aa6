#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kq::RecoveryFiles {

// Under the recovery folder every running editor has a folder of its own holding its
// lock and its copy; copies that could not be read are moved to Damaged.
inline constexpr const char *Lock = "lock";
inline constexpr const char *Damaged = "damaged";

// A copy and its description form a pair of one number n: copy-<n>.kqf, then
// copy-<n>.info. The description is written last, and its arrival is what makes the
// pair count, so a folder always holds a complete pair (the new one or the previous
// one), never a copy with another copy's description. The previous pair is removed once
// the new one is in place. Editors before numbered pairs wrote one pair, copy.kqf with
// an optional copy.info: it counts as number 0.
std::string CopyName(uint64_t number);
std::string InfoName(uint64_t number);
inline constexpr const char *UnnumberedCopy = "copy.kqf";
inline constexpr const char *UnnumberedInfo = "copy.info";

// What an editor's folder holds.
struct TFolderFiles {
  std::optional<uint64_t> Newest;            // the number of its newest complete pair
  std::vector<std::filesystem::path> Others; // everything else but the lock
};
// Throws kq::IoError when the folder cannot be listed.
TFolderFiles List(const std::filesystem::path &folder);

} // namespace kq::RecoveryFiles
