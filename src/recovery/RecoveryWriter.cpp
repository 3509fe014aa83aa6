/*
 * Builds a recovery copy on a background thread from commands the owner's thread posts: a begin
 * that opens the temporary output and names the previous copy as the source, frame pieces written
 * at their offsets, ranges copied unchanged from the previous copy, and a finish that writes the
 * head and tail, commits the file and then its description. Each command carries the job number
 * current when it was posted. Begin, Cancel and the destructor raise that number, so commands of
 * an older job are dropped, and a write under way stops at its next check. The state, the error
 * text and the queued byte count are shared with the owner under mutex_.
 */
#include "recovery/RecoveryWriter.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQFLayout.h"

#include <algorithm>
#include <optional>

namespace kq {

namespace {

// CopyRange moves at most this much per read and write through one reused buffer, and checks for
// cancellation between chunks: a 10 MiB range takes three passes (4, 4 and 2 MiB).
constexpr size_t kCopyChunk = size_t{4} << 20;

// Thrown inside the writer's thread when the owner cancelled the copy under way.
struct TCancelled {};

// Counts the bytes the elements take, not the capacity: 1000 uint16_t values give 2000.
template <class T> uint64_t VectorBytes(const std::vector<T> &v) {
  return uint64_t{v.size()} * sizeof(T);
}

// Every plane must hold exactly plane elements, because writeAt is always given the plane's length
// rather than the vector's.
void CheckPlane(size_t size, size_t plane, const char *what) {
  if (size != plane)
    throw Error(std::string("a ") + what + " plane does not match the sprite's size");
}

// The owner chooses the offsets. Colour planes of all layers lie back to back at 2 bytes a pixel,
// then the alpha planes at 1 byte. With 100-pixel planes and two layers, colour goes to ColourAt
// and ColourAt+200, alpha to AlphaAt and AlphaAt+100.
void WritePiece(AtomicFileWriter &out, TRecoveryFramePiece &piece) {
  TKQF shape(piece.Width, piece.Height);
  TKQFFrame &frame = piece.Frame;
  // As the .kqf writer does; absent side-colour and z-buffer planes are zeros.
  shape.PrepareForWrite(frame);
  const size_t plane = shape.PlaneSize();
  std::vector<uint8_t> zeros;
  auto writeOptional = [&](bool present, uint64_t at, const std::vector<uint8_t> &bytes, const char *what) {
    if (!present)
      return;
    // A plane the piece announces but does not hold is written as zeros, from one buffer sized
    // only when first needed.
    if (bytes.empty()) {
      zeros.resize(plane);
      out.writeAt(at, zeros.data(), plane);
      return;
    }
    CheckPlane(bytes.size(), plane, what);
    out.writeAt(at, bytes.data(), plane);
  };
  writeOptional(piece.HasSide, piece.SideAt, frame.SideCols, "side-colour");
  writeOptional(piece.HasZ, piece.ZAt, frame.ZBuffer, "z-buffer");
  uint64_t at = piece.ColourAt;
  for (auto &layer : frame.Layers) {
    CheckPlane(layer.Pixels.size(), plane, "colour");
    // The piece is taken by non-const reference, so its pixels may be swapped in place; they are
    // released once the command ends.
    SwapWordsIfBigEndian(layer.Pixels);
    out.writeAt(at, layer.Pixels.data(), plane * 2);
    at += plane * 2;
  }
  at = piece.AlphaAt;
  for (auto &layer : frame.Layers) {
    CheckPlane(layer.Alpha.size(), plane, "alpha");
    out.writeAt(at, layer.Alpha.data(), plane);
    at += plane;
  }
}

} // namespace

// Post adds this to queued_ and Run subtracts it when the command is done, so QueuedBytes follows
// the memory held by posted pieces.
uint64_t TRecoveryFramePiece::Bytes() const {
  uint64_t bytes = VectorBytes(Frame.SideCols) + VectorBytes(Frame.ZBuffer) + VectorBytes(Frame.ExtraData);
  for (const auto &layer : Frame.Layers)
    bytes += VectorBytes(layer.Pixels) + VectorBytes(layer.Alpha);
  return bytes;
}

// The copy being written: its job, the temporary output, and the previous copy, opened only when
// the first range is copied.
struct TRecoveryWriter::TActive {
  uint64_t Job = 0;
  std::unique_ptr<AtomicFileWriter> Out;
  std::filesystem::path Source;
  uint64_t SourceSize = 0;
  std::unique_ptr<FileReader> In;
  std::vector<uint8_t> Buffer;
};

TRecoveryWriter::TRecoveryWriter() = default;

// quit_ ends Run's loop. The raised job_ makes Cancelled true, so an Execute under way throws
// TCancelled at its next check before join waits for it.
TRecoveryWriter::~TRecoveryWriter() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    ++job_; // a write under way stops at its next step
  }
  wake_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

// The job is stamped under the lock, so a Cancel or Begin that comes later makes this command
// stale.
void TRecoveryWriter::Post(TCommand command, uint64_t bytes) {
  // The thread starts with the first copy: an editor that never changes a sprite has none.
  if (!thread_.joinable())
    thread_ = std::thread([this] { Run(); });
  {
    std::lock_guard lock(mutex_);
    command.Job = job_;
    command.Bytes = bytes;
    queued_ += bytes;
    queue_.push_back(std::move(command));
  }
  wake_.notify_all();
}

// job_ is raised before the TBegin is posted, so every command still queued from an earlier job is
// skipped.
void TRecoveryWriter::Begin(std::filesystem::path target, std::filesystem::path source, uint64_t sourceSize) {
  {
    std::lock_guard lock(mutex_);
    ++job_;
    state_ = TState::Working;
    error_.clear();
  }
  Post({0, TBegin{std::move(target), std::move(source), sourceSize}}, 0);
}

void TRecoveryWriter::PutFrame(TRecoveryFramePiece piece) {
  const uint64_t bytes = piece.Bytes();
  Post({0, std::move(piece)}, bytes);
}

void TRecoveryWriter::PutCopy(uint64_t from, uint64_t to, uint64_t length) {
  Post({0, TCopy{from, to, length}}, 0);
}

void TRecoveryWriter::Finish(std::vector<uint8_t> head, uint64_t tailAt, std::vector<uint8_t> tail,
                             std::filesystem::path infoTarget, std::string infoText,
                             std::vector<std::filesystem::path> previous) {
  Post({0, TFinish{std::move(head), std::move(tail), tailAt, std::move(infoTarget), std::move(infoText),
                   std::move(previous)}},
       0);
}

void TRecoveryWriter::Cancel() {
  {
    std::lock_guard lock(mutex_);
    ++job_;
    state_ = TState::Idle;
    error_.clear();
  }
  wake_.notify_all();
}

void TRecoveryWriter::WaitIdle() {
  std::unique_lock lock(mutex_);
  // Returns when no command is queued or running and no cancelled copy is still open.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_ && (activeJob_ == 0 || activeJob_ == job_); });
}

uint64_t TRecoveryWriter::QueuedBytes() const {
  std::lock_guard lock(mutex_);
  return queued_;
}

TRecoveryWriter::TState TRecoveryWriter::State(std::string *error) const {
  std::lock_guard lock(mutex_);
  if (error != nullptr)
    *error = error_;
  return state_;
}

// True when no copy is open or the open one belongs to an older job.
bool TRecoveryWriter::Cancelled() const {
  return active_ == nullptr || active_->Job != job_;
}

void TRecoveryWriter::Run() {
  std::unique_lock lock(mutex_);
  // A cancelled copy's temporary file goes at once, not when the next copy begins.
  auto stale = [this] { return activeJob_ != 0 && activeJob_ != job_; };
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || !queue_.empty() || stale(); });
    if (quit_)
      break;
    busy_ = true;
    uint64_t bytes = 0;
    std::string failure;
    uint64_t job = 0;
    {
      std::optional<TCommand> command;
      if (!queue_.empty()) {
        command = std::move(queue_.front());
        queue_.pop_front();
        job = command->Job;
        bytes = command->Bytes;
      }
      // Commands run only while their job is current and still Working. After a failure the rest
      // of that job's commands are dropped, and so are those left after a Cancel.
      const bool current = command && job == job_ && state_ == TState::Working;
      lock.unlock();
      if (current) {
        try {
          Execute(*command);
        } catch (const TCancelled &) {
          active_.reset();
        } catch (const std::exception &e) {
          failure = e.what();
          active_.reset(); // its temporary file goes with it
        }
      } else if (active_ && active_->Job != job_) {
        active_.reset();
      }
    } // the piece's memory is released here, outside the lock
    lock.lock();
    // Published under the lock for WaitIdle and for the stale check that wakes this loop.
    activeJob_ = active_ ? active_->Job : 0;
    // A failure of a job that has since been cancelled or replaced leaves the new job's state
    // alone.
    if (!failure.empty() && job == job_) {
      state_ = TState::Failed;
      error_ = failure;
    }
    queued_ -= bytes;
    busy_ = false;
    idle_.notify_all();
  }
  lock.unlock();
  active_.reset();
}

void TRecoveryWriter::Execute(TCommand &command) {
  // A begin is handled before the Cancelled check, since it is what opens active_.
  if (auto *begin = std::get_if<TBegin>(&command.What)) {
    active_.reset();
    auto active = std::make_unique<TActive>();
    active->Job = command.Job;
    active->Source = std::move(begin->Source);
    active->SourceSize = begin->SourceSize;
    active->Out = std::make_unique<AtomicFileWriter>(begin->Target);
    active_ = std::move(active);
    return;
  }
  if (Cancelled())
    throw TCancelled{};
  if (auto *piece = std::get_if<TRecoveryFramePiece>(&command.What)) {
    WritePiece(*active_->Out, *piece);
  } else if (auto *copy = std::get_if<TCopy>(&command.What)) {
    CopyRange(*copy);
  } else if (auto *finish = std::get_if<TFinish>(&command.What)) {
    AtomicFileWriter &out = *active_->Out;
    // The head goes to offset 0 last of all, after every piece and range has been written.
    out.writeAt(0, finish->Head.data(), finish->Head.size());
    if (!finish->Tail.empty())
      out.writeAt(finish->TailAt, finish->Tail.data(), finish->Tail.size());
    // The previous copy is closed before the new one takes its name.
    active_->In.reset();
    if (Cancelled())
      throw TCancelled{};
    // The copy goes to the disk under its own new name, then its description: the
    // description's arrival is what replaces the previous pair, in one step. Both flushes
    // happen here, on the writer's thread.
    out.commit();
    WriteFileAtomic(finish->InfoTarget, finish->InfoText);
    active_.reset();
    {
      std::lock_guard lock(mutex_);
      if (command.Job == job_)
        state_ = TState::Written;
    }
    // Freeing the previous copy's blocks may be slow (online discard): after the state.
    std::error_code ec;
    for (const std::filesystem::path &old : finish->Previous)
      std::filesystem::remove(old, ec);
  }
}

void TRecoveryWriter::CopyRange(const TCopy &copy) {
  TActive &active = *active_;
  if (!active.In) {
    active.In = std::make_unique<FileReader>(active.Source);
    // The offsets of the unchanged ranges were taken from a source of this size, so a file of any
    // other size cannot supply them.
    if (active.In->size() != active.SourceSize)
      throw Error(active.Source, "the previous recovery copy changed on disk");
    active.Buffer.resize(kCopyChunk);
  }
  active.In->seek(copy.From);
  uint64_t to = copy.To;
  uint64_t left = copy.Length;
  while (left > 0) {
    if (Cancelled())
      throw TCancelled{};
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kCopyChunk));
    active.In->read(active.Buffer.data(), n, "previous recovery copy");
    active.Out->writeAt(to, active.Buffer.data(), n);
    to += n;
    left -= n;
  }
}

} // namespace kq
