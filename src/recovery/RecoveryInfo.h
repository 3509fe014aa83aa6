#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kq {

// What a recovery copy says about the document it holds, kept beside the copy as a small
// JSON object: the document's file name ("Untitled" for one never saved), its format
// (the extension in small letters without the dot, empty for "Untitled"), the frame
// that was shown and when the copy was made.
struct TRecoveryInfo {
  std::string FileName = "Untitled";
  std::string Format;
  int CurrentFrame = 0;
  int64_t Time = 0; // seconds since 1970-01-01 UTC

  static TRecoveryInfo For(const std::string &fileName, int currentFrame, int64_t time);

  std::string ToText() const;
  // Reads what ToText writes, and the lines of key=value that earlier versions wrote.
  // Throws kq::Error naming `what` when the text is not a recovery description.
  static TRecoveryInfo Parse(std::string_view text, const std::string &what);

  friend bool operator==(const TRecoveryInfo &, const TRecoveryInfo &) = default;
};

} // namespace kq
