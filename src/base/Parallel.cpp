/*
 * Picks thread counts and runs work on threads. KQ_THREADS may request a count. With oneTBB,
 * TThreadLimit caps parallelism through a global_control that lasts as long as the object, and
 * ThreadCount() reports the cap in force; without TBB everything runs on one thread. RunOrdered
 * makes items in parallel in a bounded ring of slots and hands each to take strictly in index
 * order. TBackgroundTask runs one function on its own thread and keeps any exception it throws for
 * Wait() to rethrow.
 */
#include "base/Parallel.h"

#include "base/IntegerText.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#ifdef KQ_HAVE_TBB
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace kq {

namespace {

// A thread count anyone would mean; larger values are refused as typing errors.
constexpr int kMostThreads = 1024;

} // namespace

int ThreadsFromEnvironment() {
  const char *text = std::getenv("KQ_THREADS");
  // An unset or empty variable gives 0, meaning no count was asked for.
  if (text == nullptr || *text == '\0')
    return 0;
  const std::optional<int32_t> n = ParseInteger(text);
  // Anything that is no number within 1 to 1024 gives 0: "0", "-3", "2000" and "4x" all do, while
  // " 8 " gives 8 because ParseInteger drops the blanks.
  if (!n || *n < 1 || *n > kMostThreads)
    return 0;
  return static_cast<int>(*n);
}

#ifdef KQ_HAVE_TBB

int ThreadCount() {
  return static_cast<int>(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}

struct TThreadLimit::TImpl {
  explicit TImpl(int threads)
      : control(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads)) {}
  tbb::global_control control;
};

// Counts below 1 are raised to 1.
TThreadLimit::TThreadLimit(int threads) : impl_(std::make_unique<TImpl>(threads < 1 ? 1 : threads)) {}

#else

int ThreadCount() {
  return 1;
}

struct TThreadLimit::TImpl {};

// Without TBB the limit has no effect; ThreadCount() stays 1.
TThreadLimit::TThreadLimit(int) {}

#endif

TThreadLimit::~TThreadLimit() = default;

namespace parallel_detail {

size_t OrderedWindow() {
  // Two items per thread keep every thread busy while the ordered stage waits for the
  // oldest item; more would only hold more output in memory.
  return 2 * static_cast<size_t>(ThreadCount() < 1 ? 1 : ThreadCount());
}

void RunOrdered(size_t count, [[maybe_unused]] size_t window, const std::function<void(size_t, size_t)> &make,
                const std::function<void(size_t, size_t)> &take) {
#ifdef KQ_HAVE_TBB
  const int threads = ThreadCount();
  // One thread, one item or a window of one takes the plain loop below.
  if (threads > 1 && count > 1 && window > 1) {
    // An arena of its own, so that a limit above the number of cores (tests) is honoured
    // and a loop started by a background thread does not compete with another one.
    tbb::task_arena arena(threads);
    arena.execute([&] {
      // Only the serial input stage touches next, so it needs no lock.
      size_t next = 0;
      // At most window items are in flight, and an item leaves only after its take has run, so
      // slot i % window is free again by then: with a window of 8, item 11 reuses slot 3 only
      // after take(3) has returned.
      tbb::parallel_pipeline(window,
                             tbb::make_filter<void, size_t>(tbb::filter_mode::serial_in_order,
                                                            [&](tbb::flow_control &flow) -> size_t {
                                                              if (next == count) {
                                                                flow.stop();
                                                                return 0;
                                                              }
                                                              return next++;
                                                            }) &
                                 tbb::make_filter<size_t, size_t>(tbb::filter_mode::parallel,
                                                                  [&](size_t i) {
                                                                    make(i, i % window);
                                                                    return i;
                                                                  }) &
                                 tbb::make_filter<size_t, void>(tbb::filter_mode::serial_in_order,
                                                                [&](size_t i) { take(i, i % window); }));
    });
    return;
  }
#endif
  // One item at a time, so slot 0 is the only one used.
  for (size_t i = 0; i < count; ++i) {
    make(i, 0);
    take(i, 0);
  }
}

} // namespace parallel_detail

struct TBackgroundTask::TImpl {
  std::function<void()> work;
  std::exception_ptr error;
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false; // guarded by mutex
  std::thread thread;
};

TBackgroundTask::TBackgroundTask(std::function<void()> work) : impl_(std::make_unique<TImpl>()) {
  impl_->work = std::move(work);
  // A raw pointer is enough: the TImpl stays where it is, and the destructor joins before freeing
  // it.
  TImpl *impl = impl_.get();
  impl_->thread = std::thread([impl] {
    try {
      impl->work();
    } catch (...) {
      // Stored for Wait(), which reads it only after join.
      impl->error = std::current_exception();
    }
    // finished is set under the mutex, so a WaitFor() that checks its predicate cannot miss the
    // notification.
    const std::lock_guard lock(impl->mutex);
    impl->finished = true;
    impl->ended.notify_all();
  });
}

TBackgroundTask::~TBackgroundTask() {
  // Destroying a task blocks until its work ends; an exception that Wait() never collected is
  // dropped.
  if (impl_->thread.joinable())
    impl_->thread.join();
}

bool TBackgroundTask::Finished() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->finished;
}

bool TBackgroundTask::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  // The result is finished itself: true only if the work ended within the timeout.
  return impl_->ended.wait_for(lock, timeout, [this] { return impl_->finished; });
}

void TBackgroundTask::Wait() {
  if (impl_->thread.joinable())
    impl_->thread.join();
  if (impl_->error) {
    std::exception_ptr error = std::move(impl_->error);
    // Cleared so that a second Wait() returns normally instead of rethrowing.
    impl_->error = nullptr;
    std::rethrow_exception(error);
  }
}

} // namespace kq
