/*
 * Names the files of a recovery pair and sorts out what an editor's folder holds. List reads the
 * folder's names once and pairs copy-<n>.kqf with copy-<n>.info by number. It picks the highest
 * number that has both, or else the unnumbered copy as number 0. Every other name except the lock
 * is returned as Others.
 */
#include "recovery/RecoveryFiles.h"

#include "base/Error.h"
#include "base/FileFaults.h"
#include "base/IntegerText.h"

#include <map>
#include <system_error>

namespace kq::RecoveryFiles {

namespace fs = std::filesystem;

namespace {

// n from "copy-<n><ext>", or nothing.
std::optional<uint64_t> NumberOf(const std::string &name, std::string_view ext) {
  constexpr std::string_view prefix = "copy-";
  // At least one character must lie between the prefix and the extension.
  if (name.size() <= prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
    return std::nullopt;
  const std::string_view digits =
      std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - ext.size());
  const std::optional<uint64_t> n = ParseDecimal<uint64_t>(digits);
  // Zero and leading zeros are refused, so that each number has one spelling and 0 stays reserved
  // for the unnumbered pair. For example, "copy-07.kqf" is not counted.
  if (!n || *n == 0 || digits.front() == '0')
    return std::nullopt;
  return n;
}

} // namespace

std::string CopyName(uint64_t number) {
  return number == 0 ? UnnumberedCopy : "copy-" + std::to_string(number) + ".kqf";
}

std::string InfoName(uint64_t number) {
  return number == 0 ? UnnumberedInfo : "copy-" + std::to_string(number) + ".info";
}

TFolderFiles List(const fs::path &folder) {
  std::error_code ec;
  // An injected fault takes the same path as a real listing error.
  if (const int e = InjectedFault(TFileStep::List, folder))
    ec.assign(e, std::generic_category());
  std::vector<fs::path> names;
  if (!ec)
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      names.push_back(it->path().filename());
  if (ec)
    throw IoError(folder, "cannot be read: " + ec.message());

  std::map<uint64_t, int> parts; // 1: the copy, 2: the description
  bool unnumbered = false;
  for (const fs::path &name : names) {
    const std::string text = PathToUtf8(name);
    if (const auto n = NumberOf(text, ".kqf"))
      parts[*n] |= 1;
    else if (const auto m = NumberOf(text, ".info"))
      parts[*m] |= 2;
    else if (text == UnnumberedCopy)
      unnumbered = true;
  }
  TFolderFiles files;
  // Searches from the highest number down. A copy without its description, or a description
  // without its copy, is passed over.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it)
    if (it->second == 3) {
      files.Newest = it->first;
      break;
    }
  // The unnumbered copy counts even without copy.info.
  if (!files.Newest && unnumbered)
    files.Newest = 0;
  for (const fs::path &name : names) {
    const std::string text = PathToUtf8(name);
    const bool kept =
        text == Lock ||
        (files.Newest && (text == CopyName(*files.Newest) || (text == InfoName(*files.Newest))));
    if (!kept)
      files.Others.push_back(folder / name);
  }
  return files;
}

} // namespace kq::RecoveryFiles
