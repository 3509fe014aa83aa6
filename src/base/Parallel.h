#pragma once

// Frame-parallel work. Every batch path of the program (saving, PNG series, SHP import)
// splits its work by frame through this header; it is the only place that knows the
// parallel library (oneTBB, behind KQ_HAVE_TBB). Without it, or with one thread, the
// loops run on the calling thread, frame after frame.
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kq {

// The thread count that KQ_THREADS asks for (a whole number from 1 on), else 0.
int ThreadsFromEnvironment();
// How many threads the frame loops use now: all cores unless a TThreadLimit is alive.
int ThreadCount();

// While alive, the frame loops of this process use n threads (1: the calling thread
// only). The editor and kqtool hold one for KQ_THREADS or --jobs; tests use it to
// compare one thread with several.
class TThreadLimit {
public:
  explicit TThreadLimit(int threads);
  ~TThreadLimit();
  TThreadLimit(const TThreadLimit &) = delete;
  TThreadLimit &operator=(const TThreadLimit &) = delete;

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

namespace parallel_detail {
// Runs make(i, slot) for i = 0 .. count - 1 on any thread and take(i, slot) in the
// order of i on one thread at a time, at most window items apart; slot (< window) is
// the same for make and take of one item and never shared by two items in flight.
void RunOrdered(size_t count, size_t window, const std::function<void(size_t, size_t)> &make,
                const std::function<void(size_t, size_t)> &take);
size_t OrderedWindow();
} // namespace parallel_detail

// Makes item i of count on any thread (make(i) -> T), and hands the items to take(i,
// item) one at a time, in the order of i, as soon as each is ready: the output of a
// frame loop comes out exactly as a single thread would produce it. Only a few items
// per thread are in flight at once, so a large output never sits in memory whole.
// An exception from make is thrown (from the caller) when its item's turn comes, so
// the first failing item in order is the one reported, as on one thread; an exception
// from take stops the loop and is thrown too. make must not touch what take changes.
template <class T, class Make, class Take> void ForEachInOrder(size_t count, Make make, Take take) {
  const size_t window = parallel_detail::OrderedWindow();
  std::vector<std::optional<T>> items(window);
  std::vector<std::exception_ptr> errors(window);
  parallel_detail::RunOrdered(
      count, window,
      [&](size_t i, size_t slot) {
        try {
          items[slot].emplace(make(i));
        } catch (...) {
          errors[slot] = std::current_exception();
        }
      },
      [&](size_t i, size_t slot) {
        if (errors[slot]) {
          std::exception_ptr error = std::move(errors[slot]);
          errors[slot] = nullptr;
          std::rethrow_exception(error);
        }
        T item = std::move(*items[slot]);
        items[slot].reset();
        take(i, std::move(item));
      });
}

// Runs body(i) for i = 0 .. count - 1, in parallel, then done(i) in order (for
// progress); errors as in ForEachInOrder.
template <class Body, class Done> void ForEachFrame(size_t count, Body body, Done done) {
  ForEachInOrder<bool>(
      count,
      [&](size_t i) {
        body(i);
        return true;
      },
      [&](size_t i, bool) { done(i); });
}
template <class Body> void ForEachFrame(size_t count, Body body) {
  ForEachFrame(count, body, [](size_t) {});
}

// One piece of work on a thread of its own, so that the thread that starts it (the
// editor's window) stays free to answer the user. WaitFor() waits a little for the end,
// Wait() joins and throws what the work threw. The destructor waits too: the work must
// have been told to stop by then.
class TBackgroundTask {
public:
  explicit TBackgroundTask(std::function<void()> work);
  ~TBackgroundTask();
  TBackgroundTask(const TBackgroundTask &) = delete;
  TBackgroundTask &operator=(const TBackgroundTask &) = delete;

  bool Finished() const;
  // True once the work has ended, waiting at most timeout for it.
  bool WaitFor(std::chrono::milliseconds timeout);
  void Wait();

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

} // namespace kq
