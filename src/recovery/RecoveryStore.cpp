#include "recovery/RecoveryStore.h"

#include "base/Error.h"
#include "base/FileFaults.h"
#include "base/FileIO.h"
#include "base/IntegerText.h"
#include "base/TempFiles.h"
#include "document/KQF.h"
#include "document/KQFLayout.h"
#include "recovery/RecoveryFiles.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <system_error>

namespace kq {

namespace fs = std::filesystem;

namespace {

int64_t ModifiedTime(const fs::path &file) {
  std::error_code ec;
  const auto written = fs::last_write_time(file, ec);
  if (ec)
    return 0;
  const auto system = std::chrono::file_clock::to_sys(written);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// The process that made an editor's folder: from its name ("session-<pid>-<n>"), else
// from the text of its lock; 0 when neither tells.
int64_t OwnerOf(const fs::path &folder) {
  // The digits a text starts with ("<pid>-<n>", "<pid>\n").
  auto number = [](std::string_view text) -> int64_t {
    return ParseDecimal<int64_t>(text.substr(0, text.find_first_not_of("0123456789"))).value_or(0);
  };
  const std::string name = PathToUtf8(folder.filename());
  constexpr std::string_view prefix = "session-";
  if (name.compare(0, prefix.size(), prefix) == 0)
    if (const int64_t pid = number(std::string_view(name).substr(prefix.size())))
      return pid;
  try {
    const std::vector<uint8_t> text = ReadFileBytes(folder / RecoveryFiles::Lock, 64);
    return number(std::string_view(reinterpret_cast<const char *>(text.data()), text.size()));
  } catch (const Error &) {
    return 0;
  }
}

void ReadInfo(TRecoveryCandidate &c) {
  std::error_code ec;
  const bool described = c.Number != 0 || fs::exists(c.InfoFile(), ec);
  try {
    if (!described)
      throw Error(c.InfoFile(), "is missing");
    const std::vector<uint8_t> bytes = ReadFileBytes(c.InfoFile(), 64 * 1024);
    c.Info =
        TRecoveryInfo::Parse(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
                             PathToUtf8(c.InfoFile()));
  } catch (const IoError &e) {
    c.NoteReadFailure(e);
  } catch (const Error &) {
    // The copy is what counts: without a description it is offered as an unnamed
    // sprite from the time the copy was written.
    c.Info = TRecoveryInfo{};
    c.Info.Time = ModifiedTime(c.CopyFile());
  }
}

void ReadCopy(TRecoveryCandidate &c) {
  try {
    {
      FileReader in(c.CopyFile());
      c.FileSize = in.size();
      // As the reader reads it, so that a header no file of this size can hold is found now.
      const std::optional<TKQFHeader> header = ReadKQFHeader(in);
      if (!header)
        ThrowNotKQF(c.CopyFile());
      c.Width = header->Width;
      c.Height = header->Height;
      c.FrameCount = header->FrameCount;
      if (c.FrameCount == 0)
        throw Error(c.CopyFile(), "holds no frames");
    }
    if (uint64_t{c.Width} * c.Height > TRecoveryStore::MaxThumbnailPixels)
      return; // read in full only when restored
    // A preview read checks that the file holds every plane its header announces.
    auto doc = TKQF::CreateFromFile(c.CopyFile(), true);
    doc->CompositeToPNG(doc->GetFrame(0), c.Thumbnail);
  } catch (const std::exception &e) {
    c.NoteReadFailure(e);
    c.Thumbnail = Image();
  }
}

// The editors' folders under root, without the damaged copies' one.
std::vector<fs::path> EditorFolders(const fs::path &root, std::vector<std::string> *unexamined) {
  std::vector<fs::path> folders;
  std::error_code ec;
  // No editor ever made a copy; or something else stands there, which the first
  // autosave reports.
  if (!fs::is_directory(root, ec) &&
      (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory))
    return folders;
  ec.clear();
  if (const int e = InjectedFault(TFileStep::List, root))
    ec.assign(e, std::generic_category());
  if (!ec)
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_directory(typeError) && it->path().filename() != RecoveryFiles::Damaged)
        folders.push_back(it->path());
    }
  if (ec && unexamined != nullptr)
    unexamined->push_back("The recovery folder " + PathToUtf8(root) + " cannot be read (" + ec.message() +
                          "): copies of editors that did not close properly may be in it.");
  return folders;
}

} // namespace

fs::path TRecoveryCandidate::CopyFile() const {
  return Folder / RecoveryFiles::CopyName(Number);
}

fs::path TRecoveryCandidate::InfoFile() const {
  return Folder / RecoveryFiles::InfoName(Number);
}

void TRecoveryCandidate::NoteReadFailure(const std::exception &e) {
  if (dynamic_cast<const std::bad_alloc *>(&e) != nullptr) {
    std::error_code ec;
    const uint64_t size = FileSize != 0 ? FileSize : fs::file_size(CopyFile(), ec);
    Problem =
        "there is not enough memory to read the " + (ec ? std::string() : SizeText(size) + " ") + "copy";
    ProblemPasses = true;
  } else {
    Problem = e.what();
    ProblemPasses = dynamic_cast<const IoError *>(&e) != nullptr;
  }
}

std::vector<TRecoveryCandidate> TRecoveryStore::LeftCopies(std::vector<std::string> *unexamined) const {
  std::vector<TRecoveryCandidate> found;
  for (const fs::path &folder : EditorFolders(root_, unexamined)) {
    TRecoveryLock::TResult result{};
    std::error_code lockError;
    auto lock = TRecoveryLock::TryAcquire(folder / RecoveryFiles::Lock, &result, &lockError);
    if (!lock) {
      // A lock held elsewhere is a running editor's. One that cannot be opened is only
      // taken for a running editor's when the process that made the folder still runs.
      const int64_t owner = result == TRecoveryLock::TResult::Failed ? OwnerOf(folder) : 0;
      if (result == TRecoveryLock::TResult::Failed && !IsProcessRunning(owner) && unexamined != nullptr)
        unexamined->push_back("The recovery folder " + PathToUtf8(folder) +
                              " cannot be examined: its lock cannot be opened (" + lockError.message() +
                              "). A copy in it is neither offered nor removed.");
      continue;
    }
    RecoveryFiles::TFolderFiles files;
    try {
      files = RecoveryFiles::List(folder);
    } catch (const Error &e) {
      if (unexamined != nullptr)
        unexamined->push_back("The recovery folder " + PathToUtf8(folder) + " cannot be examined: " +
                              e.what() + ". A copy in it is neither offered nor removed.");
      continue;
    }
    std::error_code ec;
    if (!files.Newest) {
      // Nothing to restore: an editor that ended before its first copy was complete.
      lock.reset();
      fs::remove_all(folder, ec);
      continue;
    }
    // Older pairs, a copy whose description never arrived, temporary files.
    for (const fs::path &other : files.Others)
      fs::remove_all(other, ec);
    TRecoveryCandidate c;
    c.Folder = folder;
    c.Number = *files.Newest;
    c.Lock = std::move(lock);
    ReadInfo(c);
    if (c.Problem.empty())
      ReadCopy(c);
    found.push_back(std::move(c));
  }
  std::stable_sort(found.begin(), found.end(), [](const TRecoveryCandidate &a, const TRecoveryCandidate &b) {
    return a.Info.Time > b.Info.Time;
  });
  return found;
}

void TRecoveryStore::Discard(TRecoveryCandidate &candidate) {
  candidate.Lock.reset();
  std::error_code ec;
  fs::remove_all(candidate.Folder, ec);
  if (ec)
    throw IoError(candidate.Folder, "cannot remove the recovery copy: " + ec.message());
}

fs::path TRecoveryStore::SetAside(TRecoveryCandidate &candidate) const {
  const fs::path damaged = root_ / RecoveryFiles::Damaged;
  std::error_code ec;
  fs::create_directories(damaged, ec);
  if (ec)
    throw IoError(damaged, "cannot create the folder: " + ec.message());
  fs::path target = damaged / candidate.Folder.filename();
  for (int n = 2; fs::exists(target, ec); ++n) {
    target = damaged / candidate.Folder.filename();
    // Two appends: GCC 12 at -O3 takes "-" + to_string() for an overlapping copy.
    target += "-";
    target += std::to_string(n);
  }
  // Windows cannot move a folder while a file in it is open.
  candidate.Lock.reset();
  fs::rename(candidate.Folder, target, ec);
  if (ec)
    throw IoError(candidate.Folder, "cannot move the damaged recovery copy aside: " + ec.message());
  fs::remove(target / RecoveryFiles::Lock, ec);
  candidate.Folder = target;
  return target;
}

std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kKB = 1000, kMB = 1000 * 1000, kGB = kMB * 1000;
  auto whole = [](uint64_t n, uint64_t unit) { return std::to_string(n / unit); };
  if (bytes >= 10 * kGB)
    return whole(bytes, kGB) + " GB";
  if (bytes >= kMB)
    return whole(bytes, kMB) + " MB";
  if (bytes >= kKB)
    return whole(bytes, kKB) + " KB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace kq
