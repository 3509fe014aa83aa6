/*
 * Turns document names and typed names into the first file of a PNG series, the one ending in
 * "0000.png", and counts the files of a planned export that already exist. OfferedSeriesName
 * proposes a name, FirstFileOfSeries turns what the user typed into a first file, and
 * ExistingSeriesFiles takes that first file to find the series base.
 */
#include "document/PngSeriesNames.h"

#include "base/FileIO.h"
#include "document/PngSeries.h"

#include <string>
#include <system_error>

namespace kq {

namespace fs = std::filesystem;

namespace {

constexpr const char *kFirstNumber = "0000.png";

bool EndsInFirstNumber(const fs::path &name) {
  std::string text = name.filename().string();
  // A name shorter than the eight characters of "0000.png" cannot end in it.
  if (text.size() < 8)
    return false;
  text = text.substr(text.size() - 8);
  for (char &c : text)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text == kFirstNumber;
}

} // namespace

fs::path OfferedSeriesName(const fs::path &documentFile) {
  const fs::path offered = ChangeExtension(documentFile, kFirstNumber);
  const std::string stem = offered.filename().string();
  const size_t stemLength = stem.size() - 8;
  if (stemLength > 0 && stem[stemLength - 1] >= '0' && stem[stemLength - 1] <= '9')
    return ChangeExtension(documentFile, std::string("_") + kFirstNumber);
  return offered;
}

fs::path FirstFileOfSeries(const fs::path &typed) {
  if (EndsInFirstNumber(typed))
    return typed;
  if (LowerExtension(typed) == ".png")
    return ChangeExtension(typed, kFirstNumber);
  // Any other extension stays in the name: hero.bmp gives hero.bmp0000.png.
  return fs::path(typed.native() + fs::path(kFirstNumber).native());
}

int ExistingSeriesFiles(const fs::path &first, int frameCount) {
  const fs::path::string_type base = SeriesBase(first);
  int existing = 0;
  for (int n = 0; n < frameCount; ++n)
    for (const char *suffix : {"", "s", "z"}) {
      std::error_code ec;
      // A file whose existence cannot be checked counts as missing; the total is at most 3 ×
      // frameCount.
      if (fs::exists(SeriesFileName(base, n, suffix), ec))
        ++existing;
    }
  return existing;
}

} // namespace kq
