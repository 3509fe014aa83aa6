#pragma once

#include "document/Image.h"
#include "recovery/RecoveryInfo.h"
#include "recovery/RecoveryLock.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kq {

// A recovery copy left by an editor that is no longer running.
struct TRecoveryCandidate {
  std::filesystem::path Folder;
  TRecoveryInfo Info;
  uint16_t Width = 0;
  uint16_t Height = 0;
  int FrameCount = 0;
  Image Thumbnail;     // the first frame; empty for a damaged copy or a very large sprite
  std::string Problem; // why the copy cannot be read; empty when it can
  // Held while the copy is being decided on, so that no other editor offers it too.
  std::unique_ptr<TRecoveryLock> Lock;

  std::filesystem::path CopyFile() const;
  std::filesystem::path InfoFile() const;
  bool Damaged() const { return !Problem.empty(); }
};

// The copies under the recovery folder that no running editor owns.
class TRecoveryStore {
public:
  explicit TRecoveryStore(std::filesystem::path root) : root_(std::move(root)) {}

  // Copies left by editors that are no longer running, newest first, each with its
  // folder locked. Folders of such editors that hold no copy are removed on the way.
  std::vector<TRecoveryCandidate> LeftCopies() const;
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

} // namespace kq
