// The recovery lock between processes, as editors meet it: while the editor that wrote
// a copy runs, no other editor offers the copy; once that editor has died (ended without
// any clean-up, as a crash ends it) the copy is offered and its lock can be taken.
#include "base/PathText.h"
#include "document/KQF.h"
#include "recovery/RecoveryFiles.h"
#include "recovery/RecoveryInfo.h"
#include "recovery/RecoveryLock.h"
#include "recovery/RecoverySession.h"
#include "recovery/RecoveryStore.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kq::TRecoverySession;

constexpr const char *kEditorVariable = "KQ_TEST_RECOVERY_EDITOR";

// The child's part: an editor that writes a recovery copy under the folder it was given,
// says so (the message "ready" names its session folder), and dies once told to ("die").
int RunDyingEditor(const fs::path &work) {
  kq::TKQF doc(4, 3);
  doc.AddFrames(2);
  for (auto &frame : doc.Frames) {
    doc.EnsureLayerPlanes(frame->Layers[1]);
    frame->Dirty = true;
  }
  TRecoverySession session(work / "recovery", 0);
  session.FrameChanged(nullptr);
  session.Begin(doc);
  const kq::TRecoveryInfo info = kq::TRecoveryInfo::For("Untitled", 0, 1700000000);
  TRecoverySession::TProgress progress = TRecoverySession::TProgress::Idle;
  for (int step = 0; step < 10000; ++step) {
    progress = session.Step(doc, info, 1s, nullptr);
    if (progress == TRecoverySession::TProgress::Written || progress == TRecoverySession::TProgress::Failed)
      break;
    if (progress == TRecoverySession::TProgress::Waiting)
      session.WaitForWriter();
  }
  if (progress != TRecoverySession::TProgress::Written)
    return 3;
  kqtest::WriteMessage(work / "ready", kq::PathToUtf8(session.Folder()));
  if (!kqtest::WaitForFile(work / "die"))
    return 4;    // the test gave up on it: no success to report
  std::_Exit(0); // no destructor runs: the session's lock goes only with the process
}

// In the child, the editor runs before any test would.
const int kChildStatus = [] {
  const fs::path work = kqtest::PathFromEnvironment(kEditorVariable);
  if (work.empty())
    return 0;
  std::_Exit(RunDyingEditor(work));
}();

TEST(RecoveryLockProcess, ACopyIsOfferedOnlyOnceItsEditorHasDied) {
  static_cast<void>(kChildStatus);
  kqtest::TempDir work;
  kq::TRecoveryStore store(work.path() / "recovery");
  kqtest::TChildProcess editor(kEditorVariable, work.path());
  const std::optional<std::string> ready = kqtest::WaitForMessage(work / "ready");
  ASSERT_TRUE(ready.has_value()) << "the child editor wrote no copy";
  const fs::path folder = kq::PathFromUtf8(*ready);
  ASSERT_TRUE(kq::RecoveryFiles::List(folder).Newest.has_value())
      << "no complete copy in " << kq::PathToUtf8(folder);

  // Alive: its lock is held elsewhere and its copy is not offered.
  kq::TRecoveryLock::TResult result{};
  EXPECT_FALSE(kq::TRecoveryLock::TryAcquire(folder / kq::RecoveryFiles::Lock, &result));
  EXPECT_EQ(result, kq::TRecoveryLock::TResult::HeldElsewhere);
  EXPECT_TRUE(store.LeftCopies().empty());

  kqtest::WriteAll(work / "die", {});
  EXPECT_EQ(editor.Wait(), 0);

  // Dead: the lock of its folder can be taken, and the copy is offered.
  EXPECT_TRUE(kq::TRecoveryLock::TryAcquire(folder / kq::RecoveryFiles::Lock, &result));
  EXPECT_EQ(result, kq::TRecoveryLock::TResult::Acquired);
  const std::vector<kq::TRecoveryCandidate> left = store.LeftCopies();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Folder, folder);
  EXPECT_EQ(left[0].FrameCount, 2);
}

} // namespace
