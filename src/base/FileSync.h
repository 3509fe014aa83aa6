#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kq {

// The system calls that make a save durable, each with its test seam (FileFaults.h).
// They return the failure rather than throwing, so that callers word the error.

// Creates path for writing; fails when it exists. errno is set on failure.
std::FILE *CreateNewFile(const std::filesystem::path &path);
// Pushes everything written to f so far down to the disk (fsync; FlushFileBuffers on
// Windows). Call after fflush.
std::error_code SyncFile(std::FILE *f, const std::filesystem::path &path);
// Makes the names created or replaced in folder durable (fsync of the folder). Windows
// has no such call: its renames are written through instead (RenameOver). A file system
// that cannot flush folders is not an error.
std::error_code SyncFolder(const std::filesystem::path &folder);
// Renames from over to, replacing it in one step.
std::error_code RenameOver(const std::filesystem::path &from, const std::filesystem::path &to);
// Gives the file `existing` the further name `copy` (a hard link; a copy of the file
// flushed to the disk, where the file system has no links).
std::error_code KeepCopy(const std::filesystem::path &existing, const std::filesystem::path &copy);

} // namespace kq
