#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kq {

// File names as UTF-8 text and back. std::filesystem's own narrow strings are in the
// system's code page on Windows (where a name such as "Привет-λ.kqf" does not fit in
// it, and a narrow string given to a path is read byte by byte); these two keep every
// character on every platform and are plain copies elsewhere.
inline std::string PathToUtf8(const std::filesystem::path &path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace kq
