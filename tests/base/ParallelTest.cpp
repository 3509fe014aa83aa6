// The frame loops: order of output, errors, stops, thread limits, background work.
#include "base/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace kq;

namespace {

// The counts the tests compare: the calling thread alone, and more threads than this
// machine has cores, so that frames really finish out of order.
constexpr int kOne = 1;
constexpr int kMany = 4;

struct Failure : std::runtime_error {
  explicit Failure(size_t i) : std::runtime_error("frame " + std::to_string(i)), index(i) {}
  size_t index;
};

void SetVariable(const char *name, const std::string &value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str()); // an empty value removes it
#else
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
#endif
}

// Uneven work, so that later items often finish before earlier ones.
void Busy(size_t i) {
  std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 500));
}

TEST(Parallel, ThreadLimitSetsTheCountAndEndsWithItsScope) {
  const int before = ThreadCount();
  EXPECT_GE(before, 1);
  {
    TThreadLimit one(kOne);
    EXPECT_EQ(ThreadCount(), 1);
  }
  EXPECT_EQ(ThreadCount(), before);
}

TEST(Parallel, ThreadsFromEnvironmentTakesOnlyAWholeNumber) {
  const char *saved = std::getenv("KQ_THREADS");
  const std::string keep = saved != nullptr ? saved : "";
  struct Case {
    const char *value;
    int expected;
  };
  for (const Case c : {Case{"3", 3}, Case{"1", 1}, Case{"0", 0}, Case{"-2", 0}, Case{"2x", 0}, Case{"", 0},
                       Case{"99999", 0}}) {
    SetVariable("KQ_THREADS", c.value);
    EXPECT_EQ(ThreadsFromEnvironment(), c.expected) << c.value;
  }
  SetVariable("KQ_THREADS", keep);
}

TEST(Parallel, ItemsComeOutInOrderWhateverTheThreads) {
  for (const int threads : {kOne, kMany}) {
    TThreadLimit limit(threads);
    std::vector<size_t> seen;
    ForEachInOrder<std::vector<size_t>>(
        200,
        [](size_t i) {
          Busy(i);
          return std::vector<size_t>(3, i * i);
        },
        [&](size_t i, std::vector<size_t> item) {
          EXPECT_EQ(item, std::vector<size_t>(3, i * i));
          seen.push_back(i);
        });
    ASSERT_EQ(seen.size(), 200u) << threads;
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(seen[i], i) << threads;
  }
}

TEST(Parallel, OnlyAFewItemsAreInFlight) {
  TThreadLimit limit(kMany);
  std::atomic<int> made{0};
  int taken = 0;
  int mostAhead = 0;
  ForEachInOrder<int>(
      300,
      [&](size_t i) {
        Busy(i);
        made.fetch_add(1);
        return 0;
      },
      [&](size_t, int) {
        ++taken;
        mostAhead = std::max(mostAhead, made.load() - taken);
      });
  EXPECT_EQ(taken, 300);
  // Made but not yet handed over: never more than the window of two per thread.
  EXPECT_LE(mostAhead, 2 * kMany);
}

TEST(Parallel, TheFirstFailingItemInOrderIsReportedOnce) {
  for (const int threads : {kOne, kMany}) {
    TThreadLimit limit(threads);
    std::vector<size_t> taken;
    try {
      ForEachInOrder<size_t>(
          100,
          [](size_t i) {
            Busy(100 - i); // later items finish first
            if (i == 37 || i == 38 || i == 90)
              throw Failure(i);
            return i;
          },
          [&](size_t i, size_t) { taken.push_back(i); });
      ADD_FAILURE() << "no error reported";
    } catch (const Failure &e) {
      EXPECT_EQ(e.index, 37u) << threads;
    }
    // Everything before the faulty item was handed over, nothing after it.
    ASSERT_EQ(taken.size(), 37u) << threads;
    EXPECT_EQ(taken.back(), 36u);
  }
}

TEST(Parallel, AnErrorOfTheOrderedStepStopsTheLoop) {
  for (const int threads : {kOne, kMany}) {
    TThreadLimit limit(threads);
    std::atomic<size_t> made{0};
    EXPECT_THROW(ForEachFrame(
                     10000,
                     [&](size_t i) {
                       Busy(i);
                       made.fetch_add(1);
                     },
                     [](size_t i) {
                       if (i == 5)
                         throw Failure(i);
                     }),
                 Failure);
    // Stopped soon after, not at the end of the work.
    EXPECT_LT(made.load(), 5u + 4 * kMany) << threads;
  }
}

TEST(Parallel, BackgroundTaskHandsBackItsErrorAndWaits) {
  std::atomic<bool> release{false};
  TBackgroundTask task([&] {
    while (!release.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    throw Failure(7);
  });
  EXPECT_FALSE(task.WaitFor(std::chrono::milliseconds(1)));
  EXPECT_FALSE(task.Finished());
  release = true;
  while (!task.WaitFor(std::chrono::milliseconds(50))) {
  }
  EXPECT_TRUE(task.Finished());
  EXPECT_THROW(task.Wait(), Failure);
  EXPECT_NO_THROW(task.Wait()); // the error is handed over once
}

} // namespace
