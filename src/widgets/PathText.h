#pragma once

#include "base/PathText.h"

#include <QString>

#include <filesystem>
#include <string>

namespace kq {

// File names between Qt and std::filesystem without losing characters on any platform.
inline std::filesystem::path ToPath(const QString &text) {
#ifdef _WIN32
  return std::filesystem::path(text.toStdWString());
#else
  return std::filesystem::path(text.toStdString());
#endif
}

inline QString FromPath(const std::filesystem::path &path) {
#ifdef _WIN32
  return QString::fromStdWString(path.wstring());
#else
  return QString::fromStdString(path.string());
#endif
}

// The name of a file without its folder, for messages and captions.
inline QString FileNameText(const std::string &fileName) {
  return FromPath(PathFromUtf8(fileName).filename());
}

} // namespace kq
