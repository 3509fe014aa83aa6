#pragma once

#include "document/KQF.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace kq {

// A frame copied from the document and where its planes go in the .kqf file.
struct TRecoveryFramePiece {
  TKQFFrame Frame;
  uint16_t Width = 0;
  uint16_t Height = 0;
  bool HasSide = false;
  bool HasZ = false;
  uint64_t SideAt = 0;
  uint64_t ZAt = 0;
  uint64_t ColourAt = 0;
  uint64_t AlphaAt = 0;

  // Memory the piece holds.
  uint64_t Bytes() const;
};

// Writes recovery copies on a thread of its own, so that the user-interface thread only
// copies what changed and hands it over. A copy is put together in a temporary file
// beside its target from frame pieces and byte ranges of the previous copy, and takes
// the target's name only when it is complete: a crash or a failure leaves the previous
// copy.
// Every method is called from one thread (the owner's); the work happens on the writer's.
class TRecoveryWriter {
public:
  enum class TState { Idle, Working, Written, Failed };

  TRecoveryWriter();
  ~TRecoveryWriter();
  TRecoveryWriter(const TRecoveryWriter &) = delete;
  TRecoveryWriter &operator=(const TRecoveryWriter &) = delete;

  // Starts a copy of target (dropping one in progress). source is the previous copy that
  // PutCopy reads from (empty for none); it must still be sourceSize bytes long.
  void Begin(std::filesystem::path target, std::filesystem::path source, uint64_t sourceSize);
  void PutFrame(TRecoveryFramePiece piece);
  // length bytes of the source at from go to the new copy at to.
  void PutCopy(uint64_t from, uint64_t to, uint64_t length);
  // head goes to offset 0 and tail to tailAt; then the copy takes the target's name and
  // infoText is written to infoTarget, each flushed to the disk; then the files of the
  // previous copy go.
  void Finish(std::vector<uint8_t> head, uint64_t tailAt, std::vector<uint8_t> tail,
              std::filesystem::path infoTarget, std::string infoText,
              std::vector<std::filesystem::path> previous);
  // Drops the copy in progress (its temporary file goes); the target stays as it was.
  // Returns at once; a write under way stops at its next step.
  void Cancel();
  // Blocks until the writer has nothing more to do.
  void WaitIdle();

  // Memory held by frame pieces that are not written yet.
  uint64_t QueuedBytes() const;
  TState State(std::string *error = nullptr) const;

private:
  struct TBegin {
    std::filesystem::path Target, Source;
    uint64_t SourceSize = 0;
  };
  struct TCopy {
    uint64_t From = 0, To = 0, Length = 0;
  };
  struct TFinish {
    std::vector<uint8_t> Head, Tail;
    uint64_t TailAt = 0;
    std::filesystem::path InfoTarget;
    std::string InfoText;
    std::vector<std::filesystem::path> Previous;
  };
  struct TCommand {
    uint64_t Job = 0;
    std::variant<TBegin, TRecoveryFramePiece, TCopy, TFinish> What;
    uint64_t Bytes = 0; // counted in QueuedBytes until the command is done
  };
  struct TActive;

  void Post(TCommand command, uint64_t bytes);
  void Run();
  void Execute(TCommand &command);
  void CopyRange(const TCopy &copy);
  bool Cancelled() const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<TCommand> queue_;
  uint64_t queued_ = 0;
  std::atomic<uint64_t> job_{0};
  TState state_ = TState::Idle;
  std::string error_;
  bool busy_ = false;
  bool quit_ = false;
  uint64_t activeJob_ = 0; // the copy the writer's thread holds a file for; 0: none
  // Used by the writer's thread only.
  std::unique_ptr<TActive> active_;
  std::thread thread_;
};

} // namespace kq
