#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

namespace kq {

// This process's id, and whether a process of that id runs on this machine now. A
// process id may be reused once its owner ended, so "running" means "cannot be ruled
// out": a writer is only taken for dead when no process of its id exists.
int64_t CurrentProcessId();
bool IsProcessRunning(int64_t pid);

// Temporary files beside a target carry their writer's identity:
//   <target's name>.tmp-<host>-<process id>-<number>
// so that one left by a writer that was killed can be told from one still being written,
// by this process or another (on this machine or, in a shared folder, another one).
std::filesystem::path TempFileName(const std::filesystem::path &target);

// Temporary files in folder whose writer ran on this machine and is no longer running,
// keyed by the name of the target they were written for. Names of other machines'
// writers, of this process and of running processes never appear; nor does anything that
// cannot be listed.
std::multimap<std::filesystem::path, std::filesystem::path>
FindStaleTempFiles(const std::filesystem::path &folder);

// Removes the stale temporary files of target (best effort).
void RemoveStaleTempFiles(const std::filesystem::path &target);

} // namespace kq
