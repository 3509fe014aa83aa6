#pragma once

namespace kq::RecoveryFiles {

// Under the recovery folder every running editor has a folder of its own holding these;
// copies that could not be read are moved to Damaged.
inline constexpr const char *Copy = "copy.kqf";
inline constexpr const char *Info = "copy.info";
inline constexpr const char *Lock = "lock";
inline constexpr const char *Damaged = "damaged";

} // namespace kq::RecoveryFiles
