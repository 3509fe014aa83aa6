// A real crash: the editor's test build opens a sprite, changes it and autosaves; it is
// killed with SIGKILL (also at the worst moment, between a copy and its description);
// started again, it offers what it must and restoring it gives the changed sprite.
// Everything it keeps goes to the test's own folders.
#include "app/TestHooks.h"
#include "document/KQF.h"
#include "gui/GuiTestSupport.h"
#include "recovery/RecoveryFiles.h"
#include "recovery/RecoveryStore.h"
#include "support/TestSupport.h"
#include "widgets/PathText.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

using namespace kq;
namespace fs = std::filesystem;

namespace {

#ifdef KQ_WORKSHOP_TEST
constexpr const char *kEditor = KQ_WORKSHOP_TEST;
#else
constexpr const char *kEditor = "";
#endif

// Generous: the machine may be busy with other builds.
constexpr auto kPatience = std::chrono::seconds(120);

struct Sandbox {
  kqtest::TempDir dir;
  fs::path root = dir / "data" / "KQ Workshop" / "recovery";
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), FromPath(dir / "data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), FromPath(dir / "config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FromPath(dir / "runtime"));
    env.remove(QStringLiteral("KQ_TEST_EDIT"));
    env.remove(QStringLiteral("KQ_TEST_REPORT"));
    return env;
  }
  Sandbox() {
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
  }
};

// The folder of the first complete copy (a copy with its description), or empty.
fs::path FindCopy(const fs::path &root) {
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (RecoveryFiles::List(it->path()).Newest)
      return it->path();
  return {};
}

template <class Ready> bool WaitFor(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until)
      return false;
    QThread::msleep(50);
  }
  return true;
}

void ExpectSamePlanes(TKQF &a, TKQF &b) {
  ASSERT_EQ(a.FrameCount(), b.FrameCount());
  ASSERT_EQ(a.Width, b.Width);
  ASSERT_EQ(a.Height, b.Height);
  for (int f = 0; f < a.FrameCount(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    TKQFFrame &x = a.GetFrame(f);
    TKQFFrame &y = b.GetFrame(f);
    ASSERT_EQ(x.LayerCount(), y.LayerCount());
    a.GetLayer(x, 0);
    b.GetLayer(y, 0);
    for (size_t l = 0; l < x.Layers.size(); ++l) {
      EXPECT_EQ(x.Layers[l].Pixels, y.Layers[l].Pixels) << "layer " << l;
      EXPECT_EQ(x.Layers[l].Alpha, y.Layers[l].Alpha) << "layer " << l;
      EXPECT_EQ(x.Layers[l].Visible, y.Layers[l].Visible) << "layer " << l;
    }
    EXPECT_EQ(x.SideCols, y.SideCols);
    EXPECT_EQ(x.ZBuffer, y.ZBuffer);
    EXPECT_EQ(x.ExtraData, y.ExtraData);
    EXPECT_EQ(x.CurrentLayer, y.CurrentLayer);
  }
}

// The tank sprite every run starts from.
std::unique_ptr<TKQF> Original() {
  auto original = kqtest::MakeSprite(24, 18, {2, 3, 1}, [](int f, int l) {
    return kqtest::LayerFill{static_cast<uint16_t>(0x0841 * (f + 1) + l), static_cast<uint8_t>(60 * l)};
  });
  original->GetFrame(0).SideCols.assign(original->PlaneSize(), 1);
  original->GetFrame(2).SetExtraPoints({{1, 2, 3}});
  return original;
}

// Starts the editor's test build on sprite with the test hooks set in hooks.
void Start(QProcess &editor, const Sandbox &box, const fs::path &sprite,
           const std::vector<std::pair<const char *, const char *>> &hooks) {
  QProcessEnvironment env = box.Environment();
  for (const auto &[name, value] : hooks)
    env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
  editor.setProcessEnvironment(env);
  editor.start(QString::fromLatin1(kEditor),
               {QStringLiteral("--autosave-interval"), QStringLiteral("5"), FromPath(sprite)});
  ASSERT_TRUE(editor.waitForStarted(60000));
}

// Starts the editor without a file, lets it answer the restore dialog with Restore and
// returns its report (see TestHooks.h): empty lines dropped.
QStringList Restart(const Sandbox &box) {
  const fs::path report = box.dir / "report.txt";
  QProcess second;
  QProcessEnvironment env = box.Environment();
  env.insert(QStringLiteral("KQ_TEST_REPORT"), FromPath(report));
  second.setProcessEnvironment(env);
  second.start(QString::fromLatin1(kEditor), {});
  EXPECT_TRUE(second.waitForStarted(60000));
  EXPECT_TRUE(second.waitForFinished(static_cast<int>(std::chrono::milliseconds(kPatience).count())));
  EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
  const std::vector<uint8_t> bytes = kqtest::ReadAll(report);
  return QString::fromUtf8(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()))
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The document the report's run ended with, against the original with the test edits of
// frames applied.
void ExpectRestored(const Sandbox &box, const fs::path &sprite, const std::vector<int> &frames) {
  auto edited = TKQF::CreateFromFile(sprite, false);
  for (const int frame : frames)
    ApplyTestEdit(*edited, frame);
  // Through a .kqf file as well: frames without depth come back with a zero plane.
  edited->SaveToFile(box.dir / "expected.kqf");
  auto expected = TKQF::CreateFromFile(box.dir / "expected.kqf", false);
  auto restored = TKQF::CreateFromFile(box.dir / "report.txt.kqf", false);
  ExpectSamePlanes(*restored, *expected);
}

TEST(RecoveryCrash, AKilledEditorsWorkIsOfferedAndRestoredAtTheNextStart) {
  if (std::string(kEditor).empty() || !fs::exists(kEditor))
    GTEST_SKIP() << "the editor's test build is not there";
  Sandbox box;
  const fs::path sprite = box.dir / "tank.kqf";
  Original()->SaveToFile(sprite);

  // First run: open, change frame 1, autosave after the quiet time; then the kill.
  QProcess first;
  Start(first, box, sprite, {{"KQ_TEST_EDIT", "1"}});
  fs::path folder;
  ASSERT_TRUE(WaitFor([&] { return !(folder = FindCopy(box.root)).empty(); }))
      << "no recovery copy appeared; the editor said: " << first.readAll().toStdString();
  // While its editor runs, nobody else is offered the copy.
  EXPECT_TRUE(TRecoveryStore(box.root).LeftCopies().empty());
  first.kill(); // SIGKILL: no chance to tidy up
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_TRUE(RecoveryFiles::List(folder).Newest);

  // Second run: the restore dialog is answered with Restore and the result reported.
  const QStringList lines = Restart(box);
  EXPECT_EQ(lines.value(0), QStringLiteral("offered tank.kqf"));
  EXPECT_TRUE(lines.contains(QStringLiteral("file ") + FromPath(sprite))) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("modified 1")));
  EXPECT_TRUE(lines.contains(QStringLiteral("frame 1")));
  EXPECT_TRUE(lines.contains(QStringLiteral("caption  KQ Workshop v1.0.2.0 [tank.kqf*] 4x")));
  ExpectRestored(box, sprite, {TestEditFrame});
  // Its clean exit took the copy with it.
  EXPECT_TRUE(FindCopy(box.root).empty());
  EXPECT_TRUE(TRecoveryStore(box.root).LeftCopies().empty());
}

TEST(RecoveryCrash, AKillBetweenACopyAndItsDescriptionLeavesThePreviousPair) {
  if (std::string(kEditor).empty() || !fs::exists(kEditor))
    GTEST_SKIP() << "the editor's test build is not there";
  struct Case {
    const char *what;
    const char *edits;   // KQ_TEST_EDIT
    const char *stallAt; // the copy whose description never arrives
    std::vector<int> restoredEdits;
  };
  const std::vector<Case> cases = {
      {"the first copy: nothing to offer, rather than an unnamed sprite", "1", "1", {}},
      {"a later copy: the copy before it, with its own description", "2", "2", {TestEditFrame}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    const fs::path sprite = box.dir / "tank.kqf";
    Original()->SaveToFile(sprite);
    QProcess first;
    Start(first, box, sprite, {{"KQ_TEST_EDIT", c.edits}, {"KQ_TEST_STALL_DESCRIPTION", c.stallAt}});
    QByteArray output;
    ASSERT_TRUE(WaitFor([&] {
      first.waitForReadyRead(50);
      output += first.readAll();
      return output.contains("stalled");
    })) << "the copy never reached its description; the editor said: "
        << output.toStdString();
    first.kill(); // the new copy is in place, its description is not
    ASSERT_TRUE(first.waitForFinished(60000));

    const QStringList lines = Restart(box);
    if (c.restoredEdits.empty()) {
      EXPECT_FALSE(lines.join('|').contains(QStringLiteral("offered"))) << lines.join('|').toStdString();
      EXPECT_FALSE(lines.join('|').contains(QStringLiteral("file "))); // no document
    } else {
      EXPECT_EQ(lines.value(0), QStringLiteral("offered tank.kqf"));
      EXPECT_TRUE(lines.contains(QStringLiteral("file ") + FromPath(sprite)))
          << lines.join('|').toStdString();
      // The first copy's frame, not the one shown when the second was taken.
      EXPECT_TRUE(lines.contains(QStringLiteral("frame %1").arg(TestEditFrame)));
      ExpectRestored(box, sprite, c.restoredEdits);
    }
    // Nothing is left behind: the unfinished copy went with the listing, the rest with
    // the clean exit.
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(box.root, ec) || !fs::exists(box.root)) << box.root;
  }
}

} // namespace
