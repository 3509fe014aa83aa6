#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace kq {

// The whole of text as a decimal number of type T: an optional '-' (signed types only)
// and digits, nothing before or after them, within T's range. Anything else (empty
// text included) is no number. Every number the program reads from text goes through
// here.
template <class T> std::optional<T> ParseDecimal(std::string_view text) {
  T value{};
  const char *end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end)
    return std::nullopt;
  return value;
}

// A whole number as the user types it into an edit box or as a list line holds it:
// blanks around it are ignored, then an optional sign and decimal digits that fit a
// signed 32-bit integer. Anything else (empty text included) is no number.
inline std::optional<int32_t> ParseInteger(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-')
      return std::nullopt;
  }
  return ParseDecimal<int32_t>(text);
}

} // namespace kq
