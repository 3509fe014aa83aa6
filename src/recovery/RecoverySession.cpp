/*
 * Writes crash-recovery copies of a document into a locked folder of its own, one numbered pair at
 * a time, through a TRecoveryWriter. Begin starts a job listing every frame. Each call of Step
 * hands frames to the writer within a time budget, then the head, tail and description. Once the
 * writer reports Written, Commit turns the job into the base for the next copy. FrameChanged
 * records changed frames, so that a copy that is not full copies unchanged frames' byte ranges
 * from the previous copy file. Changes reported after a job finishes are kept apart: they become
 * the pending changes at Commit, or are merged back by Fail.
 */
#include "recovery/RecoverySession.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "base/FileSync.h"
#include "base/TempFiles.h"
#include "recovery/RecoveryFiles.h"

#include <algorithm>
#include <random>
#include <system_error>

namespace kq {

namespace fs = std::filesystem;

namespace {

// Adjacent ranges of the previous copy merge into one, so that a copy in which few
// frames changed moves the rest in a handful of long reads and writes.
class TRangeList {
public:
  // Merges when the new range continues the last one at both ends. For example, (100, 200, 50)
  // followed by (150, 250, 30) becomes (100, 200, 80).
  void Add(uint64_t from, uint64_t to, uint64_t length) {
    if (!ranges_.empty()) {
      TRange &last = ranges_.back();
      if (last.From + last.Length == from && last.To + last.Length == to) {
        last.Length += length;
        return;
      }
    }
    ranges_.push_back({from, to, length});
  }
  void PostTo(TRecoveryWriter &writer) const {
    for (const TRange &r : ranges_)
      writer.PutCopy(r.From, r.To, r.Length);
  }

private:
  struct TRange {
    uint64_t From, To, Length;
  };
  std::vector<TRange> ranges_;
};

} // namespace

TRecoverySession::TRecoverySession(fs::path root, uint64_t wholeCopyBytes)
    : root_(std::move(root)), wholeCopyBytes_(wholeCopyBytes) {}

// The writer is stopped first so that nothing touches the folder afterwards. The folder is removed
// only when it holds no complete pair, so a session that ends without End leaves its copy for
// recovery.
TRecoverySession::~TRecoverySession() {
  writer_.Cancel();
  writer_.WaitIdle();
  if (folder_.empty())
    return;
  lock_.reset();
  bool holdsCopy = true;
  try {
    // If listing fails, holdsCopy stays true.
    holdsCopy = RecoveryFiles::List(folder_).Newest.has_value();
  } catch (const Error &) {
    // Cannot tell: the folder stays.
  }
  std::error_code ec;
  if (!holdsCopy)
    fs::remove_all(folder_, ec);
}

// Both paths are empty until the first Commit or Adopt.
fs::path TRecoverySession::CopyFile() const {
  return hasCopy_ ? folder_ / RecoveryFiles::CopyName(number_) : fs::path();
}

fs::path TRecoverySession::InfoFile() const {
  return hasCopy_ ? folder_ / RecoveryFiles::InfoName(number_) : fs::path();
}

// A frame's bytes can be reused only when this triple matches the base's.
TRecoverySession::TShape TRecoverySession::ShapeOf(const TKQFFrame &frame) {
  return {frame.LayerCount(), !frame.SideCols.empty(), !frame.ZBuffer.empty()};
}

// Frames are recorded by address, so the comparisons elsewhere test identity, not contents.
TRecoverySession::TBase TRecoverySession::TBase::Of(const TKQF &doc) {
  TBase base;
  base.Width = doc.Width;
  base.Height = doc.Height;
  base.Layout = TKQFLayout::Of(doc);
  base.Frames.reserve(doc.Frames.size());
  base.Shapes.reserve(doc.Frames.size());
  for (const auto &frame : doc.Frames) {
    base.Frames.push_back(frame.get());
    base.Shapes.push_back(ShapeOf(*frame));
  }
  return base;
}

// Runs once per folder. Each of up to 16 names is "session-<pid>-<random>". A name already in use,
// where create_directory returns false without an error, simply moves on to the next try.
void TRecoverySession::EnsureFolder() {
  if (!folder_.empty())
    return;
  if (root_.empty())
    throw Error("there is no folder for recovery copies (the user's data folder is unknown)");
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec)
    throw Error(root_, "cannot create the folder: " + ec.message());
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path folder =
        root_ / ("session-" + std::to_string(CurrentProcessId()) + "-" + std::to_string(rd() % 1000000));
    if (!fs::create_directory(folder, ec)) {
      if (ec)
        throw Error(folder, "cannot create the folder: " + ec.message());
      continue; // the name is taken
    }
    // Another editor that lists the folders may lock a fresh one first; take another.
    lock_ = TRecoveryLock::TryAcquire(folder / RecoveryFiles::Lock);
    if (lock_) {
      folder_ = folder;
      return;
    }
    // The lock could not be taken, so the fresh folder is dropped and another name is tried.
    fs::remove_all(folder, ec);
  }
  throw Error(root_, "cannot create a recovery folder there");
}

// A null frame means the whole document changed. A repeated report of the same frame is skipped
// until lastReported_ is cleared.
void TRecoverySession::FrameChanged(const TKQFFrame *frame) {
  if (frame != nullptr && frame == lastReported_)
    return;
  lastReported_ = frame;
  // A finished job has already handed out every frame. Changes made now must count against the
  // copy being committed, so they go to the after-finish sets.
  const bool afterFinish = job_ && job_->Finished;
  if (frame == nullptr) {
    allChanged_ = true;
    if (afterFinish)
      allChangedAfterFinish_ = true;
    else if (job_)
      for (size_t i = 0; i < job_->Done.size(); ++i)
        MarkPending(i);
    return;
  }
  // Also added while a job is running, so that a failed or cancelled job still leaves the frame
  // marked for the next copy.
  changed_.insert(frame);
  if (!job_)
    return;
  if (afterFinish) {
    changedAfterFinish_.insert(frame);
    return;
  }
  // A frame outside the job's list gets only the changed_ entry.
  const auto it = job_->Index.find(frame);
  if (it != job_->Index.end())
    MarkPending(it->second);
}

// Only a frame already taken becomes pending again. Moving Cursor back lets Step's forward scan
// find it.
void TRecoverySession::MarkPending(size_t index) {
  if (!job_->Done[index])
    return;
  job_->Done[index] = false;
  ++job_->Pending;
  job_->Cursor = std::min(job_->Cursor, index);
}

void TRecoverySession::Begin(const TKQF &doc) {
  auto job = std::make_unique<TJob>();
  // First, so that a sprite no .kqf file can hold changes nothing.
  job->Copy = TBase::Of(doc);
  // Cancel may Commit a finished job, which moves base_, number_ and the change sets. Full and
  // Number are therefore computed after it.
  Cancel();
  EnsureFolder();
  const TBase &copy = job->Copy;
  const size_t count = copy.Frames.size();
  job->Index.reserve(count);
  for (size_t i = 0; i < count; ++i)
    job->Index.emplace(copy.Frames[i], i);
  job->Done.assign(count, false);
  job->Pending = count;
  // A full copy takes every frame afresh. That happens with no base, after a whole-document
  // change, for small files, once every FullCopyEvery copies, or when the size, frame list or
  // planes differ from the base.
  job->Full = !base_ || allChanged_ || copy.Layout.DataEnd() <= wholeCopyBytes_ ||
              copiesSinceFull_ + 1 >= FullCopyEvery || base_->Width != copy.Width ||
              base_->Height != copy.Height || base_->Frames != copy.Frames ||
              base_->Layout.HasSide != copy.Layout.HasSide || base_->Layout.HasZ != copy.Layout.HasZ;
  // Numbers only grow, so the new pair never shares a name with the pair it replaces.
  job->Number = number_ + 1;
  job_ = std::move(job);
  lastReported_ = nullptr;
  framesTaken_ = 0;
  // A full copy gets no source file. A partial one reads from the current copy, which is
  // base_->FileSize bytes long.
  writer_.Begin(folder_ / RecoveryFiles::CopyName(job_->Number), job_->Full ? fs::path() : CopyFile(),
                job_->Full ? 0 : base_->FileSize);
  if (!job_->Full)
    ReuseFromBase();
}

void TRecoverySession::ReuseFromBase() {
  TJob &job = *job_;
  const TKQFLayout &was = base_->Layout;
  const TKQFLayout &now = job.Copy.Layout;
  std::vector<size_t> reused;
  for (size_t i = 0; i < job.Copy.Frames.size(); ++i)
    if (!changed_.contains(job.Copy.Frames[i]) && job.Copy.Shapes[i] == base_->Shapes[i]) {
      reused.push_back(i);
      job.Done[i] = true;
      --job.Pending;
    }
  // Section by section, so that runs of unchanged frames merge into long ranges.
  TRangeList ranges;
  const uint64_t p = now.PlaneSize;
  if (now.HasSide)
    for (size_t i : reused)
      ranges.Add(was.SideAt(i), now.SideAt(i), p);
  if (now.HasZ)
    for (size_t i : reused)
      ranges.Add(was.ZAt(i), now.ZAt(i), p);
  // Colour data takes 2 * PlaneSize bytes per record and alpha takes PlaneSize, as sized here for
  // both files.
  for (size_t i : reused)
    ranges.Add(was.ColourAt(i), now.ColourAt(i), now.Records(i) * 2 * p);
  for (size_t i : reused)
    ranges.Add(was.AlphaAt(i), now.AlphaAt(i), now.Records(i) * p);
  ranges.PostTo(writer_);
}

// Returns false when the size, the frames or a frame's layer count differ, or when a plane appears
// that the layout has no room for; Step then restarts the job.
bool TRecoverySession::SameStructure(const TKQF &doc) {
  const TBase &copy = job_->Copy;
  if (doc.Width != copy.Width || doc.Height != copy.Height || doc.Frames.size() != copy.Frames.size())
    return false;
  for (size_t i = 0; i < copy.Frames.size(); ++i) {
    const TKQFFrame &frame = *doc.Frames[i];
    if (&frame != copy.Frames[i] || frame.LayerCount() != copy.Layout.LayerCounts[i])
      return false;
    const TShape shape = ShapeOf(frame);
    if ((shape.Side && !copy.Layout.HasSide) || (shape.Z && !copy.Layout.HasZ))
      return false;
    // A plane that came or went unreported: take the frame again.
    if (shape != copy.Shapes[i])
      MarkPending(i);
  }
  return true;
}

// The order of checks is: writer failure, then waiting for a finished job to be Written, then a
// change of structure, then taking frames. At least one frame is taken per call, however small the
// budget.
TRecoverySession::TProgress TRecoverySession::Step(const TKQF &doc, const TRecoveryInfo &info,
                                                   std::chrono::nanoseconds budget, std::string *error) {
  if (!job_)
    return TProgress::Idle;
  std::string why;
  const TRecoveryWriter::TState state = writer_.State(&why);
  if (state == TRecoveryWriter::TState::Failed)
    return Fail(why, error);
  if (job_->Finished) {
    if (state != TRecoveryWriter::TState::Written)
      return TProgress::Waiting;
    Commit();
    return TProgress::Written;
  }
  try {
    if (!SameStructure(doc)) {
      Begin(doc);
      return TProgress::Capturing;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + budget;
    TJob &job = *job_;
    bool tookAny = false;
    while (job.Pending > 0) {
      // Stops feeding the writer while its queue holds MaxQueuedBytes or more.
      if (writer_.QueuedBytes() >= MaxQueuedBytes)
        return TProgress::Waiting;
      if (tookAny && Clock::now() >= deadline)
        return TProgress::Capturing;
      // Pending > 0 guarantees that the scan stops on a frame not yet taken.
      while (job.Done[job.Cursor])
        ++job.Cursor;
      const size_t i = job.Cursor;
      const TKQFLayout &layout = job.Copy.Layout;
      TRecoveryFramePiece piece{*doc.Frames[i], doc.Width,          doc.Height,
                                layout.HasSide, layout.HasZ,        layout.SideAt(i),
                                layout.ZAt(i),  layout.ColourAt(i), layout.AlphaAt(i)};
      job.Copy.Shapes[i] = ShapeOf(piece.Frame);
      job.Done[i] = true;
      --job.Pending;
      ++framesTaken_;
      tookAny = true;
      // Cleared so that a change to this frame after it was taken is reported again.
      lastReported_ = nullptr;
      writer_.PutFrame(std::move(piece));
    }
    // Every frame is in: the copy shows the document as it is at this moment.
    const TKQFLayout &layout = job.Copy.Layout;
    std::vector<uint8_t> head = KQFHeadBytes(doc, layout);
    std::vector<uint8_t> tail = KQFExtraBlock(doc);
    // The next partial copy uses this value as its source file size.
    job.Copy.FileSize = layout.DataEnd() + tail.size();
    std::vector<fs::path> previous;
    // The pair this copy replaces, passed to the writer along with the new pair.
    if (hasCopy_)
      previous = {CopyFile(), InfoFile()};
    writer_.Finish(std::move(head), layout.DataEnd(), std::move(tail),
                   folder_ / RecoveryFiles::InfoName(job.Number), info.ToText(), std::move(previous));
    // From now on, changes land in the after-finish sets, which therefore start empty.
    job.Finished = true;
    changedAfterFinish_.clear();
    allChangedAfterFinish_ = false;
    lastReported_ = nullptr;
    return TProgress::Waiting;
  } catch (const std::exception &e) {
    return Fail(e.what(), error);
  }
}

void TRecoverySession::Commit() {
  TJob &job = *job_;
  // A full copy restarts the count that forces the next full copy.
  copiesSinceFull_ = job.Full ? 0 : copiesSinceFull_ + 1;
  base_ = std::make_unique<TBase>(std::move(job.Copy));
  number_ = job.Number;
  job_.reset();
  hasCopy_ = true;
  // Changes reported before the finish are in the committed copy; only later ones remain pending.
  changed_ = std::move(changedAfterFinish_);
  changedAfterFinish_.clear();
  allChanged_ = allChangedAfterFinish_;
  allChangedAfterFinish_ = false;
  lastReported_ = nullptr;
}

// Changes reported after the finish were never written, so they join changed_.
TRecoverySession::TProgress TRecoverySession::Fail(const std::string &why, std::string *error) {
  writer_.Cancel();
  job_.reset();
  // The copy on disk stays as the last good one, but the next copy takes every frame
  // afresh rather than trusting it. Every change since it is still pending.
  base_.reset();
  for (const TKQFFrame *frame : changedAfterFinish_)
    changed_.insert(frame);
  changedAfterFinish_.clear();
  allChanged_ = allChanged_ || allChangedAfterFinish_;
  allChangedAfterFinish_ = false;
  lastReported_ = nullptr;
  if (error != nullptr)
    *error = why;
  return TProgress::Failed;
}

// An unfinished job is dropped, but changed_ and allChanged_ keep its changes for the next Begin.
void TRecoverySession::Cancel() {
  if (!job_)
    return;
  if (job_->Finished) {
    // The writer may be replacing the copy right now: let it end, and keep what it wrote.
    writer_.WaitIdle();
    if (writer_.State() == TRecoveryWriter::TState::Written) {
      Commit();
      return;
    }
  }
  writer_.Cancel();
  job_.reset();
  lastReported_ = nullptr;
}

// number_ is kept, so later pairs keep rising above any earlier name.
void TRecoverySession::Discard() {
  writer_.Cancel();
  writer_.WaitIdle();
  job_.reset();
  if (!folder_.empty()) {
    // Every pair and whatever a failed or cancelled copy left; the lock stays.
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename() != RecoveryFiles::Lock)
        files.push_back(it->path());
    for (const fs::path &file : files)
      fs::remove(file, ec);
  }
  hasCopy_ = false;
  // With no base, the next copy is full.
  base_.reset();
  changed_.clear();
  changedAfterFinish_.clear();
  allChanged_ = false;
  allChangedAfterFinish_ = false;
  lastReported_ = nullptr;
  copiesSinceFull_ = 0;
}

void TRecoverySession::End() {
  Discard();
  if (folder_.empty())
    return;
  // The lock is released before the folder is removed.
  lock_.reset();
  std::error_code ec;
  fs::remove_all(folder_, ec);
  // Cleared so that the next EnsureFolder makes a new folder and takes a new lock.
  folder_.clear();
}

// Takes over a copy left by another session. The copy is placed under this folder's next number
// with a fresh description.
void TRecoverySession::Adopt(const fs::path &leftCopy, const TRecoveryInfo &info, const TKQF &restored) {
  Discard();
  EnsureFolder();
  const uint64_t number = number_ + 1;
  const fs::path copy = folder_ / RecoveryFiles::CopyName(number);
  // The left copy keeps its own name until this folder holds a complete pair, so that a
  // crash in between leaves at least one of the two.
  if (const std::error_code ec = KeepCopy(leftCopy, copy))
    throw IoError(leftCopy, "cannot take over the recovery copy: " + ec.message());
  // If the description cannot be written, the taken copy is removed, so the folder never holds a
  // copy without its description.
  try {
    WriteFileAtomic(folder_ / RecoveryFiles::InfoName(number), info.ToText());
  } catch (...) {
    std::error_code ec;
    fs::remove(copy, ec);
    throw;
  }
  number_ = number;
  hasCopy_ = true;
  // The document was read from this very file, so its frames are what the file holds.
  auto base = std::make_unique<TBase>(TBase::Of(restored));
  // The expected file size, computed the way Step computes FileSize.
  base->FileSize = base->Layout.DataEnd() + KQFExtraBlock(restored).size();
  // A file laid out otherwise than this writer lays it out is not a source of bytes.
  std::error_code ec;
  // base_ stays null after Discard unless the sizes match, so in that case the next copy is full.
  if (fs::file_size(CopyFile(), ec) == base->FileSize && !ec)
    base_ = std::move(base);
}

} // namespace kq
