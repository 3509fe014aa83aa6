#include "widgets/BackgroundWork.h"

#include "base/Parallel.h"
#include "widgets/UserPrompts.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace kq {

namespace {

// How often the window looks at the work: well inside the 100 ms in which a click on
// Cancel should be seen to do something.
constexpr std::chrono::milliseconds kPollInterval{15};

// Thrown by the progress callback on the work's thread once the user asked to stop.
struct TStopRequested {};

// The steps the work reported and the window has not shown yet, and the user's stop.
class TStepQueue {
public:
  // On the work's thread. The last step waits until the window has shown every step,
  // so that a stop asked for at any step before it is still heard before the work
  // ends (and commits its files).
  void Report(int done, int total) {
    std::unique_lock lock(mutex_);
    steps_.emplace_back(done, total);
    const uint64_t mine = ++reported_;
    if (total > 0 && done >= total)
      shown_.wait(lock, [&] { return stop_ || acknowledged_ >= mine; });
    if (stop_)
      throw TStopRequested{};
  }

  // On the window's thread: hands each waiting step to feedback, in order.
  void Show(TProgressFeedback &feedback) {
    std::deque<std::pair<int, int>> steps;
    uint64_t count = 0;
    {
      const std::lock_guard lock(mutex_);
      steps.swap(steps_);
      count = reported_;
    }
    bool stop = false;
    for (const auto &[done, total] : steps)
      if (!feedback.Step(done, total)) {
        stop = true;
        break;
      }
    const std::lock_guard lock(mutex_);
    stop_ = stop_ || stop;
    acknowledged_ = count;
    shown_.notify_all();
  }

  void Stop() {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    shown_.notify_all();
  }

  bool Stopped() {
    const std::lock_guard lock(mutex_);
    return stop_;
  }

private:
  std::mutex mutex_;
  std::condition_variable shown_;
  std::deque<std::pair<int, int>> steps_;
  uint64_t reported_ = 0;
  uint64_t acknowledged_ = 0;
  bool stop_ = false;
};

} // namespace

bool RunWithProgress(TProgressFeedback &feedback, const std::function<void(const TFrameProgress &)> &work) {
  TStepQueue queue;
  const TFrameProgress progress = [&queue](int done, int total) { queue.Report(done, total); };
  TBackgroundTask task([&] { work(progress); });
  while (!task.WaitFor(kPollInterval)) {
    queue.Show(feedback);
    // Timers and repaints; the user's input is the feedback's to let through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!feedback.KeepAlive())
      queue.Stop();
  }
  queue.Show(feedback); // the steps reported last
  try {
    task.Wait();
  } catch (const TStopRequested &) {
    return false;
  }
  return true;
}

} // namespace kq
