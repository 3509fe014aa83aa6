#include "recovery/RecoveryStore.h"

#include "base/ByteReader.h"
#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"
#include "recovery/RecoveryFiles.h"

#include <algorithm>
#include <chrono>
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

void ReadInfo(TRecoveryCandidate &c) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(c.InfoFile(), 64 * 1024);
    c.Info = TRecoveryInfo::Parse(
        std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), c.InfoFile().string());
  } catch (const Error &) {
    // The copy is what counts: without its description it is offered as an unnamed
    // sprite from the time the copy was written.
    c.Info = TRecoveryInfo{};
    c.Info.Time = ModifiedTime(c.CopyFile());
  }
}

void ReadCopy(TRecoveryCandidate &c) {
  try {
    uint8_t header[10] = {};
    {
      FileReader in(c.CopyFile());
      in.read(header, std::min<uint64_t>(in.size(), sizeof header), "header");
    }
    c.Width = Le16(header + 4);
    c.Height = Le16(header + 6);
    c.FrameCount = Le16(header + 8);
    if (uint64_t{c.Width} * c.Height > TRecoveryStore::MaxThumbnailPixels)
      return; // read in full only when restored
    // A preview read checks that the file holds every plane its header announces.
    auto doc = TKQF::CreateFromFile(c.CopyFile(), true);
    if (doc->FrameCount() == 0)
      throw Error(c.CopyFile(), "is not a KQ sprite file or holds no frames");
    doc->CompositeToPNG(doc->GetFrame(0), c.Thumbnail);
  } catch (const std::exception &e) {
    c.Problem = e.what();
    c.Thumbnail = Image();
  }
}

} // namespace

fs::path TRecoveryCandidate::CopyFile() const {
  return Folder / RecoveryFiles::Copy;
}

fs::path TRecoveryCandidate::InfoFile() const {
  return Folder / RecoveryFiles::Info;
}

std::vector<TRecoveryCandidate> TRecoveryStore::LeftCopies() const {
  std::vector<TRecoveryCandidate> found;
  std::error_code ec;
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && it->path().filename() != RecoveryFiles::Damaged)
      folders.push_back(it->path());
  }
  for (const fs::path &folder : folders) {
    // A folder whose lock cannot be taken belongs to a running editor (or cannot be
    // told apart from one): it is left alone.
    auto lock = TRecoveryLock::TryAcquire(folder / RecoveryFiles::Lock);
    if (!lock)
      continue;
    TRecoveryCandidate c;
    c.Folder = folder;
    c.Lock = std::move(lock);
    if (!fs::exists(c.CopyFile(), ec)) {
      // Nothing to restore: an editor that ended before its first copy, or a
      // temporary file of a copy that was never completed.
      c.Lock.reset();
      fs::remove_all(folder, ec);
      continue;
    }
    ReadInfo(c);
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
    throw Error(candidate.Folder, "cannot remove the recovery copy: " + ec.message());
}

fs::path TRecoveryStore::SetAside(TRecoveryCandidate &candidate) const {
  const fs::path damaged = root_ / RecoveryFiles::Damaged;
  std::error_code ec;
  fs::create_directories(damaged, ec);
  if (ec)
    throw Error(damaged, "cannot create the folder: " + ec.message());
  fs::path target = damaged / candidate.Folder.filename();
  for (int n = 2; fs::exists(target, ec); ++n)
    target = damaged / (candidate.Folder.filename().string() + "-" + std::to_string(n));
  // Windows cannot move a folder while a file in it is open.
  candidate.Lock.reset();
  fs::rename(candidate.Folder, target, ec);
  if (ec)
    throw Error(candidate.Folder, "cannot move the damaged recovery copy aside: " + ec.message());
  fs::remove(target / RecoveryFiles::Lock, ec);
  candidate.Folder = target;
  return target;
}

} // namespace kq
