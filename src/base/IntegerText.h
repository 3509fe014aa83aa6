#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kq {

// A whole number as the user types it into an edit box or as a list line holds it:
// blanks around it are ignored, then an optional sign and decimal digits that fit a
// signed 32-bit integer. Anything else (empty text included) is no number.
inline std::optional<int32_t> ParseInteger(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty())
    return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{INT32_MAX} + 1)
      return std::nullopt;
  }
  if (negative)
    value = -value;
  if (value > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(value);
}

} // namespace kq
