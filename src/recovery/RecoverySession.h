#pragma once

#include "document/KQF.h"
#include "document/KQFLayout.h"
#include "recovery/RecoveryInfo.h"
#include "recovery/RecoveryLock.h"
#include "recovery/RecoveryWriter.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kq {

// This editor's recovery copy: a .kqf of the whole document in a folder of its own under
// the recovery folder, locked while the editor runs.
//
// A copy costs the user-interface thread only the frames that changed since the last
// copy: those are copied (in slices of bounded time and memory) and handed to a
// TRecoveryWriter, which takes every other frame's bytes from the previous copy on disk.
// Each frame is copied whole after its last change, so the finished copy shows the
// document as it was when its last frame was taken; a frame changed after it was taken
// is taken again, and a change to the frames' structure starts the copy over.
//
// The owner reports every change through FrameChanged (the frame that changed); changes
// it does not report are still caught, because every tenth copy takes all frames.
class TRecoverySession {
public:
  enum class TProgress {
    Idle,      // no copy in progress
    Capturing, // frames are left to take: call Step again soon
    Waiting,   // the writer is busy: call Step again a little later
    Written,   // the copy is complete and on disk
    Failed,    // the copy failed; the previous copy (if any) is kept
  };

  static constexpr int FullCopyEvery = 10;
  // Longest the owner's thread should spend on one Step.
  static constexpr std::chrono::milliseconds SliceBudget{8};
  // A sprite this small is taken whole every time: copying it in memory is quicker than
  // reading the previous copy back.
  static constexpr uint64_t DefaultWholeCopyBytes = uint64_t{4} << 20;
  // Frames handed to the writer but not yet written stay under this (plus one frame).
  static constexpr uint64_t MaxQueuedBytes = uint64_t{32} << 20;

  // root: the recovery folder. Nothing is created until the first copy is written.
  explicit TRecoverySession(std::filesystem::path root, uint64_t wholeCopyBytes = DefaultWholeCopyBytes);
  // Stops a copy in progress. A written copy stays (an editor that did not close
  // cleanly leaves its copy to be offered at the next start); a folder without one goes.
  ~TRecoverySession();
  TRecoverySession(const TRecoverySession &) = delete;
  TRecoverySession &operator=(const TRecoverySession &) = delete;

  const std::filesystem::path &Root() const { return root_; }
  // This editor's folder; empty until the first copy is written.
  const std::filesystem::path &Folder() const { return folder_; }
  // The copy on disk and its description; empty paths when there is none.
  std::filesystem::path CopyFile() const;
  std::filesystem::path InfoFile() const;
  // A copy of the current document is on disk.
  bool HasCopy() const { return hasCopy_; }

  // A frame of the document changed (nullptr: any or all of them may have).
  void FrameChanged(const TKQFFrame *frame);
  // Changes that no copy on disk holds yet.
  bool HasChanges() const { return allChanged_ || !changed_.empty(); }

  bool Busy() const { return job_ != nullptr; }
  // Starts a copy of doc. Throws kq::Error when the folder cannot be made, or (before
  // anything changes) for a sprite of more than 65535 frames.
  void Begin(const TKQF &doc);
  // Takes frames for about budget of time, or finishes the copy. info describes the
  // document as it is now. On Failed, error says why.
  TProgress Step(const TKQF &doc, const TRecoveryInfo &info, std::chrono::nanoseconds budget,
                 std::string *error = nullptr);
  // Stops a copy in progress; its changes stay pending.
  void Cancel();

  // The document was closed or saved: the copy goes, and changes count from now.
  void Discard();
  // A clean exit: the copy, the lock and the folder go.
  void End();
  // Takes over a copy left by an earlier editor that restored was just read from: it
  // becomes this editor's copy, described by info, and the base of the next copy. The
  // left copy stays where it was (the caller removes it). Throws kq::Error when it
  // cannot be taken over.
  void Adopt(const std::filesystem::path &leftCopy, const TRecoveryInfo &info, const TKQF &restored);

  // For tests and measurements.
  void WaitForWriter() { writer_.WaitIdle(); }
  uint64_t QueuedBytes() const { return writer_.QueuedBytes(); }
  // Frames the last copy took from the document (the others came from the previous copy).
  size_t FramesTaken() const { return framesTaken_; }

private:
  struct TShape {
    uint8_t Layers = 0;
    bool Side = false;
    bool Z = false;
    friend bool operator==(const TShape &, const TShape &) = default;
  };
  static TShape ShapeOf(const TKQFFrame &frame);
  // The copy on disk, or the one being made.
  struct TBase {
    uint16_t Width = 0, Height = 0;
    TKQFLayout Layout;
    std::vector<const TKQFFrame *> Frames;
    std::vector<TShape> Shapes;
    uint64_t FileSize = 0; // known once the copy is finished

    // Throws kq::Error for more than 65535 frames.
    static TBase Of(const TKQF &doc);
  };
  struct TJob {
    TBase Copy;
    std::unordered_map<const TKQFFrame *, size_t> Index;
    std::vector<bool> Done;
    size_t Pending = 0;
    size_t Cursor = 0; // no pending frame lies before it
    bool Full = false;
    bool Finished = false;
    uint64_t Number = 0; // of the pair it writes
  };

  void EnsureFolder();
  bool SameStructure(const TKQF &doc);
  void MarkPending(size_t index);
  void ReuseFromBase();
  void Commit();
  TProgress Fail(const std::string &why, std::string *error);

  std::filesystem::path root_;
  uint64_t wholeCopyBytes_;
  std::filesystem::path folder_;
  std::unique_ptr<TRecoveryLock> lock_;
  bool hasCopy_ = false;
  uint64_t number_ = 0; // of the pair on disk (see RecoveryFiles.h)
  std::unique_ptr<TBase> base_;
  std::unique_ptr<TJob> job_;
  // Changes since the copy on disk, and since the copy being finished was taken.
  std::unordered_set<const TKQFFrame *> changed_, changedAfterFinish_;
  bool allChanged_ = false, allChangedAfterFinish_ = false;
  // The frame reported last, so that a stroke's pixels cost one comparison each. Cleared
  // whenever a report could mean something new (a frame was taken, a copy finished).
  const TKQFFrame *lastReported_ = nullptr;
  int copiesSinceFull_ = 0;
  size_t framesTaken_ = 0;
  TRecoveryWriter writer_;
};

} // namespace kq
