// Work on another thread behind a progress dialog: the window keeps running, the
// steps arrive in order, a stop is heard however long a step takes, errors come back.
#include "widgets/BackgroundWork.h"
#include "base/Error.h"
#include "widgets/UserPrompts.h"

#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using namespace kq;

namespace {

// Records the steps; says stop at step stopAt, or from its KeepAlive once told to.
struct Feedback : TProgressFeedback {
  std::vector<std::pair<int, int>> steps;
  int stopAt = -1;
  std::atomic<bool> stopNow{false};
  int keptAlive = 0;
  bool Step(int done, int total) override {
    steps.emplace_back(done, total);
    return done != stopAt;
  }
  bool KeepAlive() override {
    ++keptAlive;
    return !stopNow;
  }
};

void Nap() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(BackgroundWork, EveryStepArrivesInOrderAndTheWindowKeepsRunning) {
  Feedback feedback;
  std::atomic<bool> timerFired{false};
  QTimer::singleShot(0, [&] { timerFired = true; });
  const bool finished = RunWithProgress(feedback, [&](const TFrameProgress &progress) {
    // Waits for the window's timer: only a window that runs meanwhile lets it fire.
    while (!timerFired)
      Nap();
    for (int i = 1; i <= 40; ++i)
      progress(i, 40);
  });
  EXPECT_TRUE(finished);
  ASSERT_EQ(feedback.steps.size(), 40u);
  for (int i = 1; i <= 40; ++i)
    EXPECT_EQ(feedback.steps[static_cast<size_t>(i - 1)], std::make_pair(i, 40));
  EXPECT_GT(feedback.keptAlive, 0);
}

TEST(BackgroundWork, AStopAtAnyStepIsHeardBeforeTheWorkEnds) {
  for (const int stopAt : {1, 3, 5}) {
    Feedback feedback;
    feedback.stopAt = stopAt;
    bool completed = false;
    // Steps far quicker than the window looks at them: the last one still waits.
    const bool finished = RunWithProgress(feedback, [&](const TFrameProgress &progress) {
      for (int i = 1; i <= 5; ++i)
        progress(i, 5);
      completed = true;
    });
    EXPECT_FALSE(finished) << stopAt;
    EXPECT_FALSE(completed) << stopAt;
  }
}

TEST(BackgroundWork, CancelStopsWorkThatReportsNothingForLong) {
  Feedback feedback;
  std::atomic<int> checks{0};
  QTimer::singleShot(20, [&] { feedback.stopNow = true; });
  // Would run for ever: only a stop heard while it runs ends it.
  const bool finished = RunWithProgress(feedback, [&](const TFrameProgress &progress) {
    for (;;) {
      Nap();
      ++checks;
      progress(0, 0);
    }
  });
  EXPECT_FALSE(finished);
  EXPECT_GT(checks.load(), 0);
}

TEST(BackgroundWork, ErrorsOfTheWorkReachTheCaller) {
  Feedback feedback;
  EXPECT_THROW(RunWithProgress(feedback,
                               [](const TFrameProgress &progress) {
                                 progress(1, 2);
                                 throw Error("frame 2: damaged");
                               }),
               Error);
  EXPECT_EQ(feedback.steps, (std::vector<std::pair<int, int>>{{1, 2}}));
}

} // namespace
