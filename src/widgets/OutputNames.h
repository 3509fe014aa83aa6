#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>

namespace kq {

// Why a name typed for a file an export writes cannot be used; empty when it can. An
// export writes only what the user named: a name without a file part (a folder with
// "/" at its end, or only an extension such as ".webp") names nothing, a folder that
// does not exist is not made, and a folder is not a file.
QString OutputNameProblem(const QString &typed);

// "1.2 MB", "12.5 KB", "300 bytes".
QString FileSizeText(uint64_t bytes);

// "Wrote hero.webp: 64 frames, 1.2 MB" (frames left out when 0): what an export or
// import tells in the status bar once its file is on the disk.
QString WroteText(const std::filesystem::path &file, int frames);

} // namespace kq
