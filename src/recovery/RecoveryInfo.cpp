#include "recovery/RecoveryInfo.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "base/IntegerText.h"
#include "document/KQF.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace kq {

namespace {

// What a description says it is.
constexpr const char *kKind = "KQ Workshop recovery copy";
// The first line of the descriptions written before they were JSON, which were lines of
// key=value with "\n", "\r" and "\\" escaped in the values.
constexpr std::string_view kFirstLine = kKind;

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

template <class T> bool ParseNumber(std::string_view text, T &value) {
  const std::optional<T> number = ParseDecimal<T>(text);
  if (number)
    value = *number;
  return number.has_value();
}

// JSON holds UTF-8 text, while a file name may hold any byte but a NUL (on Linux a name
// in another encoding): such text is kept byte for byte, as the numbers of its bytes
// under key + "-bytes".
void PutText(nlohmann::json &j, const std::string &key, const std::string &text) {
  try {
    (void)nlohmann::json(text).dump();
    j[key] = text;
  } catch (const nlohmann::json::type_error &) {
    j[key + "-bytes"] = std::vector<uint8_t>(text.begin(), text.end());
  }
}

// The text under key (or key + "-bytes"), left as it is when neither is there; false
// for a value of the wrong kind.
bool GetText(const nlohmann::json &j, const std::string &key, std::string &text) {
  if (const auto it = j.find(key); it != j.end()) {
    if (!it->is_string())
      return false;
    text = it->get<std::string>();
  } else if (const auto bytes = j.find(key + "-bytes"); bytes != j.end()) {
    if (!bytes->is_array())
      return false;
    text.clear();
    for (const nlohmann::json &b : *bytes) {
      if (!b.is_number_unsigned() || b.get<uint64_t>() > 255 || b.get<uint64_t>() == 0)
        return false;
      text += static_cast<char>(b.get<uint64_t>());
    }
  }
  return true;
}

// The whole number under key, left as it is when the key is not there; false for a value
// of the wrong kind or out of T's range.
template <class T> bool GetNumber(const nlohmann::json &j, const char *key, T &value) {
  const auto it = j.find(key);
  if (it == j.end())
    return true;
  if (it->is_number_unsigned()) {
    const uint64_t n = it->get<uint64_t>();
    if (!std::in_range<T>(n))
      return false;
    value = static_cast<T>(n);
    return true;
  }
  if (!it->is_number_integer())
    return false;
  const int64_t n = it->get<int64_t>();
  if (!std::in_range<T>(n))
    return false;
  value = static_cast<T>(n);
  return true;
}

// A description in the form of lines.
TRecoveryInfo ParseLines(std::string_view text, const std::string &what) {
  TRecoveryInfo info;
  bool first = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (first) {
      first = false;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    bool ok = true;
    if (key == "file")
      info.FileName = Unescape(value);
    else if (key == "format")
      info.Format = Unescape(value);
    else if (key == "frame")
      ok = ParseNumber(value, info.CurrentFrame) && info.CurrentFrame >= 0;
    else if (key == "time")
      ok = ParseNumber(value, info.Time);
    if (!ok)
      throw Error(what, "has a bad " + std::string(key) + " line");
  }
  return info;
}

} // namespace

TRecoveryInfo TRecoveryInfo::For(const std::string &fileName, int currentFrame, int64_t time) {
  TRecoveryInfo info;
  info.FileName = fileName.empty() ? std::string(UntitledFileName) : fileName;
  if (info.FileName != UntitledFileName) {
    info.Format = LowerExtension(std::filesystem::path(info.FileName));
    if (!info.Format.empty() && info.Format.front() == '.')
      info.Format.erase(0, 1);
  }
  info.CurrentFrame = currentFrame < 0 ? 0 : currentFrame;
  info.Time = time;
  return info;
}

std::string TRecoveryInfo::ToText() const {
  nlohmann::json j;
  j["kind"] = kKind;
  PutText(j, "file", FileName);
  PutText(j, "format", Format);
  j["frame"] = CurrentFrame;
  j["time"] = Time;
  return j.dump(2) + "\n";
}

TRecoveryInfo TRecoveryInfo::Parse(std::string_view text, const std::string &what) {
  if (text.empty())
    throw Error(what, "is empty");
  TRecoveryInfo info;
  const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
  if (firstLine == kFirstLine) {
    info = ParseLines(text, what);
  } else {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    const auto kind = j.is_object() ? j.find("kind") : j.end();
    if (kind == j.end() || !kind->is_string() || kind->get<std::string>() != kKind)
      throw Error(what, "is not the description of a recovery copy");
    for (const char *key : {"file", "format"})
      if (!GetText(j, key, key == std::string_view("file") ? info.FileName : info.Format))
        throw Error(what, "has a bad " + std::string(key) + " value");
    if (!GetNumber(j, "frame", info.CurrentFrame) || info.CurrentFrame < 0)
      throw Error(what, "has a bad frame value");
    if (!GetNumber(j, "time", info.Time))
      throw Error(what, "has a bad time value");
  }
  if (info.FileName.empty())
    info.FileName = UntitledFileName;
  return info;
}

} // namespace kq
