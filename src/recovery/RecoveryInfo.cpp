#include "recovery/RecoveryInfo.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"

#include <charconv>
#include <filesystem>

namespace kq {

namespace {

constexpr std::string_view kFirstLine = "KQ Workshop recovery copy";

// File names may hold any byte but a NUL; the line format needs "\n" and "\\" escaped.
std::string Escape(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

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
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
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
  std::string text(kFirstLine);
  text += "\nfile=" + Escape(FileName);
  text += "\nformat=" + Escape(Format);
  text += "\nframe=" + std::to_string(CurrentFrame);
  text += "\ntime=" + std::to_string(Time);
  text += "\n";
  return text;
}

TRecoveryInfo TRecoveryInfo::Parse(std::string_view text, const std::string &what) {
  TRecoveryInfo info;
  bool first = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (first) {
      if (line != kFirstLine)
        throw Error(what, "is not the description of a recovery copy");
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
  if (first)
    throw Error(what, "is empty");
  if (info.FileName.empty())
    info.FileName = UntitledFileName;
  return info;
}

} // namespace kq
