// What flushing to the disk costs, on a 222 MB sprite (256 x 256, 200 frames of 4 layers
// with side colours and depth). A save writes its temporary file, flushes it (fsync),
// renames it and flushes the folder; the figures split one save into these steps, so
// "write_ms" is what a save cost before it was flushed and "fsync_ms" + "folder_ms" what
// the flushing adds. The autosave of the same sprite reports the longest slice on the
// user-interface thread (its budget is 30 ms) and the writer thread's flush.
#include "BenchSprites.h"
#include "base/FileFaults.h"
#include "document/KQF.h"
#include "recovery/RecoverySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

kq::TKQF &Sprite222() {
  static std::unique_ptr<kq::TKQF> doc = [] {
    auto d = kqbench::NoiseSprite(256, 200, 5);
    for (auto &frame : d->Frames) {
      d->RebuildComposite(*frame);
      frame->SideCols.assign(d->PlaneSize(), 1);
      frame->ZBuffer.assign(d->PlaneSize(), 77);
    }
    return d;
  }();
  return *doc;
}

// When each step of the file layer began, seen through its test seam.
class TStepClock {
public:
  TStepClock()
      : scope_([this](kq::TFileStep step, const fs::path &) {
          std::lock_guard lock(mutex_);
          marks_.push_back({step, Clock::now()});
          return 0;
        }) {}
  struct TMark {
    kq::TFileStep Step;
    Clock::time_point At;
  };
  // The first mark of step at or after from (the end when there is none).
  Clock::time_point First(kq::TFileStep step, Clock::time_point from, Clock::time_point end) {
    std::lock_guard lock(mutex_);
    for (const TMark &m : marks_)
      if (m.Step == step && m.At >= from)
        return m.At;
    return end;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    marks_.clear();
  }

private:
  std::mutex mutex_;
  std::vector<TMark> marks_;
  kq::TFileFaultScope scope_;
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void SaveKqf222MB(benchmark::State &state) {
  kq::TKQF &doc = Sprite222();
  const fs::path out = fs::temp_directory_path() / "kq-bench-durable.kqf";
  TStepClock clock;
  double write = 0, sync = 0, folder = 0;
  for (auto _ : state) {
    clock.Clear();
    const auto start = Clock::now();
    doc.SaveToFile(out);
    const auto end = Clock::now();
    const auto synced = clock.First(kq::TFileStep::Sync, start, end);
    const auto renamed = clock.First(kq::TFileStep::Rename, synced, end);
    const auto folderSynced = clock.First(kq::TFileStep::SyncFolder, renamed, end);
    write += Ms(synced - start) + Ms(folderSynced - renamed); // the rename counted as before
    sync += Ms(renamed - synced);
    folder += Ms(end - folderSynced);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["write_ms"] = write / n;
  state.counters["fsync_ms"] = sync / n;
  state.counters["folder_ms"] = folder / n;
  state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
  fs::remove(out);
}

void AutosaveFirstCopy222MB(benchmark::State &state) {
  kq::TKQF &doc = Sprite222();
  const fs::path root = fs::temp_directory_path() / "kq-bench-durable-recovery";
  kq::TRecoverySession session(root);
  const auto info = kq::TRecoveryInfo::For("/sprites/bench.kqf", 0, 0);
  TStepClock clock;
  double longest = 0, sync = 0, whole = 0;
  for (auto _ : state) {
    session.Discard();
    session.FrameChanged(nullptr);
    clock.Clear();
    const auto start = Clock::now();
    auto timed = [&](auto &&work) {
      const auto from = Clock::now();
      work();
      longest = std::max(longest, Ms(Clock::now() - from));
    };
    timed([&] { session.Begin(doc); });
    for (;;) {
      auto p = kq::TRecoverySession::TProgress::Idle;
      timed([&] { p = session.Step(doc, info, kq::TRecoverySession::SliceBudget); });
      if (p == kq::TRecoverySession::TProgress::Written)
        break;
      if (p != kq::TRecoverySession::TProgress::Capturing && p != kq::TRecoverySession::TProgress::Waiting) {
        state.SkipWithError("the copy failed");
        break;
      }
      if (p == kq::TRecoverySession::TProgress::Waiting)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto end = Clock::now();
    // The copy's own flush: from its fsync to its rename, on the writer's thread.
    const auto synced = clock.First(kq::TFileStep::Sync, start, end);
    sync += Ms(clock.First(kq::TFileStep::Rename, synced, end) - synced);
    whole += Ms(end - start);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ui_longest_slice_ms"] = longest;
  state.counters["writer_fsync_ms"] = sync / n;
  state.counters["whole_ms"] = whole / n;
  session.End();
  std::error_code ec;
  fs::remove_all(root, ec);
}

} // namespace

BENCHMARK(SaveKqf222MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(AutosaveFirstCopy222MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
