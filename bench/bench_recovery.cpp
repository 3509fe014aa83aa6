// Recovery copies: how long the user-interface thread is held per autosave (the longest
// slice and all slices together), how long a whole autosave takes until the copy is on
// disk, and how much memory waits for the writer, for a 64 x 64 sprite of 8 frames and a
// 256 x 256 sprite of 200 frames with 4 layers (about 200 MB). Each runs as the first
// copy of a document (every frame taken) and as the copy after one frame changed.
#include "BenchSprites.h"
#include "document/KQF.h"
#include "recovery/RecoverySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#ifdef __unix__
#include <time.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using TProgress = kq::TRecoverySession::TProgress;

std::unique_ptr<kq::TKQF> MakeSprite(uint16_t size, int frames) {
  auto doc = kqbench::NoiseSprite(size, frames, 11);
  for (auto &frame : doc->Frames)
    doc->RebuildComposite(*frame);
  return doc;
}

kq::TKQF &Sprite(uint16_t size, int frames) {
  static std::unique_ptr<kq::TKQF> small, large;
  std::unique_ptr<kq::TKQF> &doc = size > 64 ? large : small;
  if (!doc)
    doc = MakeSprite(size, frames);
  return *doc;
}

// Time this thread ran, without the time other programs had the processor: on a
// loaded machine the wall-clock length of a slice also holds other programs' turns.
double ThreadSeconds() {
#ifdef __unix__
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
#endif
}

struct TFigures {
  double Whole = 0, UiTotal = 0, UiMax = 0, UiMaxRunning = 0; // seconds
  double Settled = 0; // until the writer also removed the previous copy
  uint64_t PeakQueued = 0;
};

// One autosave as the editor runs it: slices on this thread, the writer on its own.
TFigures Autosave(kq::TRecoverySession &session, const kq::TKQF &doc, benchmark::State &state) {
  TFigures f;
  const auto info = kq::TRecoveryInfo::For("/sprites/bench.kqf", 0, 0);
  auto onUiThread = [&f](auto &&work) {
    const auto start = Clock::now();
    const double ran = ThreadSeconds();
    work();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    f.UiTotal += took;
    f.UiMax = std::max(f.UiMax, took);
    f.UiMaxRunning = std::max(f.UiMaxRunning, ThreadSeconds() - ran);
  };
  const auto start = Clock::now();
  onUiThread([&] { session.Begin(doc); });
  for (;;) {
    TProgress p = TProgress::Idle;
    std::string error;
    onUiThread([&] { p = session.Step(doc, info, kq::TRecoverySession::SliceBudget, &error); });
    f.PeakQueued = std::max(f.PeakQueued, session.QueuedBytes());
    if (p == TProgress::Written)
      break;
    if (p == TProgress::Failed || p == TProgress::Idle) {
      state.SkipWithError(error.c_str());
      break;
    }
    if (p == TProgress::Waiting)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  f.Whole = std::chrono::duration<double>(Clock::now() - start).count();
  session.WaitForWriter();
  f.Settled = std::chrono::duration<double>(Clock::now() - start).count();
  return f;
}

void Run(benchmark::State &state, uint16_t size, int frames, bool firstCopy) {
  kq::TKQF &doc = Sprite(size, frames);
  const fs::path root = fs::temp_directory_path() / "kq-bench-recovery";
  kq::TRecoverySession session(root);
  session.FrameChanged(nullptr);
  if (!firstCopy) {
    benchmark::DoNotOptimize(Autosave(session, doc, state)); // the copy the next ones build on
  }
  TFigures worst;
  double uiTotal = 0, settled = 0;
  for (auto _ : state) {
    if (firstCopy) {
      session.Discard(); // as after a save: nothing on disk to take frames from
      session.FrameChanged(nullptr);
    } else {
      session.FrameChanged(doc.Frames[doc.Frames.size() / 2].get());
    }
    const TFigures f = Autosave(session, doc, state);
    state.SetIterationTime(f.Whole);
    uiTotal += f.UiTotal;
    settled += f.Settled;
    worst.UiMax = std::max(worst.UiMax, f.UiMax);
    worst.UiMaxRunning = std::max(worst.UiMaxRunning, f.UiMaxRunning);
    worst.PeakQueued = std::max(worst.PeakQueued, f.PeakQueued);
  }
  state.counters["ui_longest_slice_ms"] = worst.UiMax * 1e3;
  state.counters["ui_longest_slice_cpu_ms"] = worst.UiMaxRunning * 1e3;
  state.counters["ui_all_slices_ms"] = uiTotal * 1e3 / static_cast<double>(state.iterations());
  state.counters["settled_ms"] = settled * 1e3 / static_cast<double>(state.iterations());
  state.counters["frames_taken"] = static_cast<double>(session.FramesTaken());
  state.counters["peak_queued_MB"] = static_cast<double>(worst.PeakQueued) / (1 << 20);
  session.End();
}

void Small64x8FirstCopy(benchmark::State &state) {
  Run(state, 64, 8, true);
}
void Small64x8OneFrameChanged(benchmark::State &state) {
  Run(state, 64, 8, false);
}
void Large256x200FirstCopy(benchmark::State &state) {
  Run(state, 256, 200, true);
}
void Large256x200OneFrameChanged(benchmark::State &state) {
  Run(state, 256, 200, false);
}

} // namespace

BENCHMARK(Small64x8FirstCopy)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Small64x8OneFrameChanged)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Large256x200FirstCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Large256x200OneFrameChanged)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
