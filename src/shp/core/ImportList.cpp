/*
 * Reads and writes the mapping list as text lines and turns each line into four numbers.
 * ReadImportFile splits a file's bytes into lines. CheckMappingLines then parses every non-blank
 * line and sorts it against a sprite's frame count. DescribeSkippedLines and DescribeIdleLines
 * turn the notes it gathers into messages, and WriteImportFile joins lines back with CR LF.
 */
#include "shp/core/ImportList.h"

#include "base/FileIO.h"
#include "base/IntegerText.h"

#include <cstdint>

namespace kq {

namespace fs = std::filesystem;

namespace {

// More than any list of mappings holds: a larger file is refused unread.
constexpr uint64_t kMaxImportFileBytes = uint64_t{16} << 20;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// A missing or malformed number reads as 0: lists written by other tools rely on it.
int32_t ParseNumber(std::string_view s) {
  return ParseInteger(s).value_or(0);
}

template <typename TDescribe>
std::string JoinNotes(const std::vector<TMappingLineNote> &notes, const std::string &separator,
                      const TDescribe &describe) {
  std::string text;
  for (const TMappingLineNote &note : notes) {
    // The separator goes only between notes, so one note gives its text alone and no notes give an
    // empty string.
    if (!text.empty())
      text += separator;
    text += describe(note);
  }
  return text;
}

} // namespace

TSHPMapping ParseMapping(std::string_view line) {
  int32_t values[4] = {0, 0, 0, 0};
  size_t piece = 0;
  // At most four pieces are read, and text after a fourth comma is ignored: "1,2" gives {1,2,0,0},
  // "1,2,3,4,5" gives {1,2,3,4}, and an empty line gives all zeros.
  while (piece < 4) {
    const size_t comma = line.find(',');
    values[piece++] = ParseNumber(line.substr(0, comma));
    if (comma == std::string_view::npos)
      break;
    line.remove_prefix(comma + 1);
  }
  return {values[0], values[1], values[2], values[3]};
}

std::vector<TSHPMapping> ParseMappings(const std::vector<std::string> &lines) {
  std::vector<TSHPMapping> mappings;
  mappings.reserve(lines.size());
  for (const auto &line : lines)
    mappings.push_back(ParseMapping(line));
  return mappings;
}

std::string FormatMapping(const TSHPMapping &m) {
  return std::to_string(m.SourceStart) + "," + std::to_string(m.SourceCount) + "," +
         std::to_string(m.DestStart) + "," + std::to_string(m.DestCount);
}

std::vector<std::string> SplitImportLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A CR followed by LF ends one line, while a lone CR or LF each ends a line: "a\r\n\nb" gives
  // "a", "" and "b".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < text.size())
    lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinImportLines(const std::vector<std::string> &lines) {
  std::string text;
  for (const auto &line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> ReadImportFile(const fs::path &fileName) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName, kMaxImportFileBytes);
  return SplitImportLines(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

void WriteImportFile(const fs::path &fileName, const std::vector<std::string> &lines) {
  WriteFileAtomic(fileName, JoinImportLines(lines));
}

int64_t MappingSourceFrame(const TSHPMapping &m, int64_t i) {
  // Equal counts map one to one. Otherwise the integer ceiling spreads the source over the
  // destination: source count 2 and destination count 4 give numerators 2, 4, 6, 8, ceilings 1, 1,
  // 2, 2, and so source frames SourceStart + 0, 0, 1, 1.
  if (m.SourceCount == m.DestCount)
    return m.SourceStart + i;
  // ceil((i + 1) * SourceCount / DestCount) - 1, exactly; both counts are positive here.
  const int64_t numerator = (i + 1) * m.SourceCount;
  return m.SourceStart + (numerator + m.DestCount - 1) / m.DestCount - 1;
}

bool MappingImportsNothing(const TSHPMapping &m) {
  return m.SourceCount <= 0 || m.DestCount <= 0;
}

std::string MappingProblem(const TSHPMapping &m, int spriteFrames, std::string_view what) {
  if (MappingImportsNothing(m))
    return {};
  // The end is summed in 64 bits so a DestStart near the 32-bit limit cannot wrap. Start 16 with
  // count 1 on a 16-frame sprite ends at 17 > 16 and is reported as frames 16 to 16.
  if (m.DestStart < 0 || int64_t{m.DestStart} + m.DestCount > spriteFrames)
    return "destination frames " + std::to_string(m.DestStart) + " to " +
           std::to_string(int64_t{m.DestStart} + m.DestCount - 1) + " lie outside the " +
           std::to_string(spriteFrames) + " frames of the " + std::string(what);
  return {};
}

TCheckedMappingList CheckMappingLines(const std::vector<std::string> &lines, int spriteFrames) {
  TCheckedMappingList checked;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    // Only spaces and tabs count as blank; the number below still counts blank lines, so notes
    // point at the file's own lines.
    if (TrimBlanks(line).empty())
      continue;
    const int number = static_cast<int>(i + 1);
    const TSHPMapping m = ParseMapping(line);
    if (MappingImportsNothing(m)) {
      checked.Lines.push_back(line);
      // The reason names the source count when it is not positive, else the destination count:
      // "5,0,2,-1" reads "count 0".
      const int32_t count = m.SourceCount <= 0 ? m.SourceCount : m.DestCount;
      checked.Idle.push_back({number, line, "count " + std::to_string(count)});
    } else if (std::string problem = MappingProblem(m, spriteFrames); !problem.empty()) {
      checked.Skipped.push_back({number, line, std::move(problem)});
    } else {
      checked.Lines.push_back(line);
    }
  }
  return checked;
}

std::string DescribeSkippedLines(const std::vector<TMappingLineNote> &skipped, const std::string &separator) {
  return JoinNotes(skipped, separator, [](const TMappingLineNote &s) {
    return "line " + std::to_string(s.LineNumber) + " (" + s.Line + "): " + s.Reason;
  });
}

std::string DescribeIdleLines(const std::vector<TMappingLineNote> &idle, const std::string &separator) {
  return JoinNotes(idle, separator, [](const TMappingLineNote &s) {
    return "line " + std::to_string(s.LineNumber) + " imports nothing: " + s.Reason;
  });
}

} // namespace kq
