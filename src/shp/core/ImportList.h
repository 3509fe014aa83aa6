#pragma once

// The mapping list of an SHP import: the .import file beside an imported SHP file, one
// mapping per line, four decimal numbers separated by commas (source start, source
// count, destination start, destination count), lines ending in CR LF. A missing or
// malformed number reads as 0; a mapping with a count of 0 or less imports nothing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kq {

// Source start, source count, destination start, destination count.
struct TSHPMapping {
  int32_t SourceStart = 0;
  int32_t SourceCount = 0;
  int32_t DestStart = 0;
  int32_t DestCount = 0;
  friend bool operator==(const TSHPMapping &, const TSHPMapping &) = default;
};

// One list line: pieces split at every comma and trimmed of blanks, each an optional
// sign and decimal digits that fit 32 bits; anything else, and a missing piece, is 0.
TSHPMapping ParseMapping(std::string_view line);
std::vector<TSHPMapping> ParseMappings(const std::vector<std::string> &lines);
std::string FormatMapping(const TSHPMapping &mapping);

// Index of the source frame for destination frame i of a mapping, before clamping.
int64_t MappingSourceFrame(const TSHPMapping &mapping, int64_t i);
// A mapping with a count of 0 or less, which imports nothing.
bool MappingImportsNothing(const TSHPMapping &mapping);

// The .import text: lines end at CR LF, LF or CR (a final line end adds no empty line).
std::vector<std::string> SplitImportLines(std::string_view text);
// Every line followed by CR LF; an empty list gives an empty text.
std::string JoinImportLines(const std::vector<std::string> &lines);
std::vector<std::string> ReadImportFile(const std::filesystem::path &fileName);
void WriteImportFile(const std::filesystem::path &fileName, const std::vector<std::string> &lines);

// Why a mapping that imports something cannot be used with a sprite of spriteFrames
// frames (destination frames outside it; what names the sprite in the text); empty
// when it can, and for a mapping that imports nothing, wherever it points.
std::string MappingProblem(const TSHPMapping &mapping, int spriteFrames, std::string_view what = "sprite");

// A line of a mapping list worth a word, with its place in the list (from 1).
struct TMappingLineNote {
  int LineNumber = 0;
  std::string Line;
  std::string Reason;
};
// A list read for a sprite. Lines holds every mapping line in its order, those that
// import nothing (a count of 0 or less, a missing or malformed number) included, as the
// list shows and writes them; those are named in Idle. Lines whose destination lies
// outside the sprite cannot be applied: they are left out of Lines and named in
// Skipped. Blank lines are no mappings and are dropped without a word.
struct TCheckedMappingList {
  std::vector<std::string> Lines;
  std::vector<TMappingLineNote> Idle;
  std::vector<TMappingLineNote> Skipped;
};
TCheckedMappingList CheckMappingLines(const std::vector<std::string> &lines, int spriteFrames);
// "line 2 (0,1,16,1): destination frames 16 to 16 lie outside the 16 frames of the
// sprite", one per skipped line, joined by separator.
std::string DescribeSkippedLines(const std::vector<TMappingLineNote> &skipped,
                                 const std::string &separator = "\n");
// "line 6 imports nothing: count 0", one per line, joined by separator.
std::string DescribeIdleLines(const std::vector<TMappingLineNote> &idle, const std::string &separator = "\n");

} // namespace kq
