#pragma once

#include "raster/Image.h"
#include "recovery/RecoveryInfo.h"
#include "recovery/RecoveryLock.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kq {

// A recovery copy left by an editor that is no longer running.
struct TRecoveryCandidate {
  std::filesystem::path Folder;
  uint64_t Number = 0; // of its pair of files (see RecoveryFiles.h)
  TRecoveryInfo Info;
  uint64_t FileSize = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  int FrameCount = 0;
  Image Thumbnail;     // the first frame; empty for a damaged copy or a very large sprite
  std::string Problem; // why the copy cannot be read; empty when it can
  // The problem lies with the system (memory, permissions, the disk), not with the copy's
  // bytes: the copy stays where it is and is offered again at the next start.
  bool ProblemPasses = false;
  // Held while the copy is being decided on, so that no other editor offers it too.
  std::unique_ptr<TRecoveryLock> Lock;

  std::filesystem::path CopyFile() const;
  std::filesystem::path InfoFile() const;
  // Its bytes are wrong: it can never be read.
  bool Damaged() const { return !Problem.empty() && !ProblemPasses; }
  // It cannot be read now, for a reason that may pass.
  bool Unavailable() const { return !Problem.empty() && ProblemPasses; }
  // Notes why reading the copy failed: called with the exception that ended the read.
  void NoteReadFailure(const std::exception &e);
};

// The copies under the recovery folder that no running editor owns.
class TRecoveryStore {
public:
  explicit TRecoveryStore(std::filesystem::path root) : root_(std::move(root)) {}

  // Copies left by editors that are no longer running, newest first, each with its
  // folder locked. Folders of such editors that hold no copy are removed on the way, and
  // so are files that are not part of a folder's newest copy. What could not be examined
  // at all (the recovery folder or an editor's folder that cannot be read, a lock that
  // cannot be opened while its editor is not running) is described in unexamined, one
  // text per folder.
  std::vector<TRecoveryCandidate> LeftCopies(std::vector<std::string> *unexamined = nullptr) const;
  // Deletes a copy for good. Throws kq::Error when its folder cannot be removed.
  static void Discard(TRecoveryCandidate &candidate);
  // Moves a copy that cannot be read out of the way, to the "damaged" folder, where
  // nothing deletes it; returns where it went. Throws kq::Error when it cannot be moved.
  std::filesystem::path SetAside(TRecoveryCandidate &candidate) const;

  // Sprites larger than this many pixels get no thumbnail.
  static constexpr uint64_t MaxThumbnailPixels = uint64_t{4096} * 4096;

private:
  std::filesystem::path root_;
};

// "222 MB", "14 KB", "512 bytes": a file size in words.
std::string SizeText(uint64_t bytes);

} // namespace kq
