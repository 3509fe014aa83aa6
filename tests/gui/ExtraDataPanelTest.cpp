// The extra data panel on the real window (points of the current frame, typed into
// the three fields) and Copy Extra Data between companion files, every question and
// file choice answered by the test.
#include "gui/DocumentTestSupport.h"
#include "support/CompanionFixtures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
namespace fs = std::filesystem;
using B = TUserPrompts::TButton;
using kqtest::App;
using kqtest::ChannelFrame;
using kqtest::CompanionFile;
using kqtest::LoadCompanion;
using kqtest::QPath;
using kqtest::ReadAll;

namespace {

// Gives the list's lines top to bottom, so a test can compare what the panel shows with plain
// strings.
QStringList Lines(const TFrmMain &w) {
  QStringList out;
  for (int i = 0; i < w.ExtraDataList->count(); ++i)
    out << w.ExtraDataList->item(i)->text();
  return out;
}

// Sends real key clicks after clearing, so the field's key filtering applies as it would for a
// user; setText bypasses it, which is why the refusal test uses setText for values that cannot be
// typed.
void Type(QLineEdit *edit, const char *text) {
  edit->clear();
  QTest::keyClicks(edit, QString::fromLatin1(text));
}

// An empty string leaves its field blank, which the panel reads as 0.
void AddPoint(TFrmMain &w, const char *x, const char *y, const char *z) {
  Type(w.EDX, x);
  Type(w.EDY, y);
  Type(w.EDZ, z);
  QTest::mouseClick(w.EDAddButton, Qt::LeftButton);
}

// Item clicks must go to the list's viewport, at a point inside the row's rectangle; selecting a
// line also loads its numbers into the three fields.
void ClickLine(TFrmMain &w, int row) {
  const QRect r = w.ExtraDataList->visualItemRect(w.ExtraDataList->item(row));
  QTest::mouseClick(w.ExtraDataList->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

TEST(ExtraDataPanel, AddsPointsInFrameCoordinatesAndFollowsTheFrame) {
  App app;
  kqtest::Present(app.main(), kqtest::PlainSprite(100, 80, 2));
  app->show();
  EXPECT_TRUE(app->ExtraDataPanel->isHidden());
  QTest::mouseClick(app->EDPButton, Qt::LeftButton);
  EXPECT_TRUE(app->ExtraDataPanel->isVisible());

  // Typed values are frame coordinates, but the point stores them relative to the centre of the
  // 100 x 80 frame: 50, 40, 7 becomes 0, 0, 7, while the list keeps showing the typed numbers.
  AddPoint(app.main(), "50", "40", "7");
  const TKQFFrame &frame = app->Ed.Document->GetFrame(0);
  ASSERT_EQ(frame.ExtraSize(), 6);
  EXPECT_EQ(frame.ExtraPoint(0).X, 0);
  EXPECT_EQ(frame.ExtraPoint(0).Y, 0);
  EXPECT_EQ(frame.ExtraPoint(0).Z, 7);
  EXPECT_EQ(Lines(app.main()), QStringList{"50, 40, 7"});
  EXPECT_EQ(app->SelectedExtraDataRow(), 0);
  EXPECT_TRUE(app->EDEditButton->isEnabled());
  EXPECT_TRUE(app->EDDeleteButton->isEnabled());
  // The points belong to the sprite: leaving it now asks to save.
  EXPECT_TRUE(app->Ed.Modified);
  EXPECT_TRUE(app->windowTitle().contains(QStringLiteral("*")));

  // Empty fields: the frame's top-left corner.
  AddPoint(app.main(), "", "", "");
  // Blank X and Y are 0, so 0 - 50 and 0 - 40 are stored; Z has no offset.
  EXPECT_EQ(frame.ExtraPoint(1).X, -50);
  EXPECT_EQ(frame.ExtraPoint(1).Y, -40);
  EXPECT_EQ(Lines(app.main()), (QStringList{"50, 40, 7", "0, 0, 0"}));
  EXPECT_EQ(app->SelectedExtraDataRow(), 1);

  // Another frame: its own (empty) list, Edit and Delete off, the fields kept.
  app->EDX->setText(QStringLiteral("12"));
  // The typed "12" survives the frame change, so the fields are not tied to a frame.
  QTest::mouseClick(app->NextFrameButton, Qt::LeftButton);
  EXPECT_TRUE(Lines(app.main()).isEmpty());
  EXPECT_FALSE(app->EDEditButton->isEnabled());
  EXPECT_FALSE(app->EDDeleteButton->isEnabled());
  EXPECT_EQ(app->EDX->text(), QStringLiteral("12"));
  QTest::mouseClick(app->PrevFrameButton, Qt::LeftButton);
  EXPECT_EQ(Lines(app.main()).size(), 2);

  QTest::mouseClick(app->EDPButton, Qt::LeftButton);
  EXPECT_TRUE(app->ExtraDataPanel->isHidden());
}

TEST(ExtraDataPanel, OnlyDigitsCanBeTypedButPastedTextCounts) {
  App app;
  kqtest::Present(app.main(), kqtest::PlainSprite(100, 80, 1));
  app->show();
  QTest::mouseClick(app->EDPButton, Qt::LeftButton);
  for (QLineEdit *edit : {app->EDX, app->EDY, app->EDZ}) {
    // Typing drops the minus sign, letters, space and dot, leaving only "53"; Backspace then
    // removes the 3.
    Type(edit, "-5a 3.");
    EXPECT_EQ(edit->text(), QStringLiteral("53"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
  }
  // Paste does not go through the key filter, so the minus sign gets in and is honoured when the
  // point is added.
  QApplication::clipboard()->setText(QStringLiteral("-12"));
  app->EDX->clear();
  app->EDX->setFocus();
  QTest::keySequence(app->EDX, QKeySequence::Paste);
  EXPECT_EQ(app->EDX->text(), QStringLiteral("-12"));
  // EDZ still holds "5" from the last loop pass.
  app->EDY->clear(); // empty: 0
  QTest::mouseClick(app->EDAddButton, Qt::LeftButton);
  // -12 in frame coordinates is stored as -12 - 50 = -62; the blank Y is 0 - 40.
  EXPECT_EQ(app->Ed.Frame->ExtraPoint(0).X, -12 - 50);
  EXPECT_EQ(app->Ed.Frame->ExtraPoint(0).Y, -40);
  EXPECT_EQ(Lines(app.main()), QStringList{"-12, 0, 5"});
}

TEST(ExtraDataPanel, ValuesAPointCannotHoldAreRefusedNamingTheField) {
  App app;
  kqtest::Present(app.main(), kqtest::PlainSprite(100, 80, 1));
  app->show();
  QTest::mouseClick(app->EDPButton, Qt::LeftButton);
  AddPoint(app.main(), "1", "2", "3");
  // A copy of the bytes before any refused attempt, so each refusal can be shown to change
  // nothing.
  const std::vector<uint8_t> stored = app->Ed.Frame->ExtraData;
  struct Case {
    const char *x, *y, *z;
    const char *field;
  };
  // Pasted text: wrapping, overflowing, foreign characters, and an x whose distance
  // from the centre (50) a point cannot store.
  const Case cases[] = {{"70000", "0", "0", "x"}, {"0", "12345678901", "0", "y"}, {"0", "0", "-5abc1e3", "z"},
                        {"0", "0", "32768", "z"}, {"-32768", "0", "0", "x"},      {"0", "-32768", "0", "y"}};
  for (const Case &c : cases) {
    for (QToolButton *button : {app->EDAddButton, app->EDEditButton}) {
      ClickLine(app.main(), 0);
      app->EDX->setText(QString::fromLatin1(c.x));
      app->EDY->setText(QString::fromLatin1(c.y));
      app->EDZ->setText(QString::fromLatin1(c.z));
      // Exactly one message is expected per refusal, and it must name the offending field.
      const size_t asked = app.prompts->texts.size();
      QTest::mouseClick(button, Qt::LeftButton);
      ASSERT_EQ(app.prompts->texts.size(), asked + 1) << c.x << " " << c.y << " " << c.z;
      const QString text = app.prompts->texts.back();
      EXPECT_TRUE(text.startsWith(QStringLiteral("The %1 value").arg(QLatin1String(c.field))))
          << text.toStdString();
      EXPECT_EQ(app->Ed.Frame->ExtraData, stored) << text.toStdString();
      EXPECT_EQ(Lines(app.main()), QStringList{"1, 2, 3"});
    }
  }
  // The ends of the range are taken.
  app->EDX->setText(QStringLiteral("32767"));
  app->EDY->setText(QStringLiteral("-32728"));
  app->EDZ->setText(QStringLiteral("-32768"));
  QTest::mouseClick(app->EDAddButton, Qt::LeftButton);
  EXPECT_EQ(Lines(app.main()), (QStringList{"1, 2, 3", "32767, -32728, -32768"}));
  EXPECT_EQ(app->Ed.Frame->ExtraPoint(1).X, 32767 - 50);
  EXPECT_EQ(app->Ed.Frame->ExtraPoint(1).Y, -32768);
}

TEST(ExtraDataPanel, TheWidestLineFitsAndTheFieldsKeepTheirLabels) {
  App app;
  kqtest::Present(app.main(), kqtest::PlainSprite(2, 2, 1));
  app->show();
  QTest::mouseClick(app->EDPButton, Qt::LeftButton);
  // The widest line a point can give.
  app->ExtraDataList->addItem(QStringLiteral("-32768, -32768, -32768"));
  QApplication::processEvents();
  EXPECT_FALSE(app->ExtraDataList->horizontalScrollBar()->isVisible());
  // Each field is found through the label whose buddy it is; with its widest value, the label must
  // stay visible, must not overlap the field, and the field must lie inside the panel.
  for (QLineEdit *edit : {app->EDX, app->EDY, app->EDZ}) {
    edit->setText(QStringLiteral("-32768"));
    const QLabel *label = nullptr;
    for (const QLabel *l : app->ExtraDataPanel->findChildren<QLabel *>())
      if (l->buddy() == edit)
        label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(label->geometry().intersects(edit->geometry()));
    EXPECT_TRUE(app->ExtraDataPanel->rect().contains(edit->geometry()));
  }
}

TEST(ExtraDataPanel, ClickEditAndDeleteWithTheSelectionThatFollows) {
  App app;
  kqtest::Present(app.main(), kqtest::PlainSprite(10, 10, 1));
  app->show();
  QTest::mouseClick(app->EDPButton, Qt::LeftButton);
  AddPoint(app.main(), "1", "2", "3");
  AddPoint(app.main(), "4", "5", "6");
  AddPoint(app.main(), "7", "8", "9");

  // A click puts the line's numbers into the fields.
  ClickLine(app.main(), 1);
  EXPECT_EQ(app->EDX->text(), QStringLiteral("4"));
  EXPECT_EQ(app->EDY->text(), QStringLiteral("5"));
  EXPECT_EQ(app->EDZ->text(), QStringLiteral("6"));
  // Edit replaces only the selected point and leaves that row selected.
  Type(app->EDZ, "60");
  QTest::mouseClick(app->EDEditButton, Qt::LeftButton);
  EXPECT_EQ(Lines(app.main()), (QStringList{"1, 2, 3", "4, 5, 60", "7, 8, 9"}));
  EXPECT_EQ(app->SelectedExtraDataRow(), 1);
  EXPECT_EQ(app->Ed.Frame->ExtraPoint(1).Z, 60);

  // The last of several: the new last line is selected.
  ClickLine(app.main(), 2);
  QTest::mouseClick(app->EDDeleteButton, Qt::LeftButton);
  EXPECT_EQ(Lines(app.main()), (QStringList{"1, 2, 3", "4, 5, 60"}));
  EXPECT_EQ(app->SelectedExtraDataRow(), 1);
  EXPECT_EQ(app->EDZ->text(), QStringLiteral("60"));
  // The first: the new first line.
  ClickLine(app.main(), 0);
  QTest::mouseClick(app->EDDeleteButton, Qt::LeftButton);
  EXPECT_EQ(Lines(app.main()), QStringList{"4, 5, 60"});
  EXPECT_EQ(app->SelectedExtraDataRow(), 0);
  // The only one: no extra data left, nothing selected.
  QTest::mouseClick(app->EDDeleteButton, Qt::LeftButton);
  EXPECT_TRUE(Lines(app.main()).isEmpty());
  EXPECT_EQ(app->Ed.Frame->ExtraSize(), 0);
  EXPECT_FALSE(app->EDEditButton->isEnabled());
  EXPECT_FALSE(app->EDDeleteButton->isEnabled());
}

TEST(CopyExtraData, CopiesAfterTheQuestionAndKeepsTheTargetsOffsets) {
  App app;
  const fs::path from = app.dir / "from.kqz";
  const fs::path to = app.dir / "to.kqx";
  // The source holds one point in its first frame and the target two in its first; both have two
  // frames, as the copy requires.
  CompanionFile('Z',
                {ChannelFrame(-2, -2, 4, 4, {1}, {5}, {{1, 2, 3}}), ChannelFrame(-2, -2, 4, 4, {1}, {5})})
      .SaveToFile(from);
  CompanionFile('X',
                {ChannelFrame(-6, 1, 2, 2, {3}, {}, {{9, 9, 9}, {8, 8, 8}}), ChannelFrame(3, -4, 1, 1, {3})})
      .SaveToFile(to);
  // The target's bytes before anything is done, compared after the cancelled question.
  const auto before = ReadAll(to);

  // Cancel in the question writes nothing.
  app.prompts->openNames = {QPath(from), QPath(to)};
  app->CopyExtraData1->trigger();
  ASSERT_EQ(app.prompts->texts.size(), 1u);
  EXPECT_EQ(app.prompts->texts[0], QStringLiteral("Copy Extra Data From from.kqz to to.kqx ?"));
  // A question, not an error.
  EXPECT_EQ(app.prompts->titles[0], QStringLiteral("Copy Extra Data"));
  EXPECT_EQ(app.prompts->icons[0], TUserPrompts::TIcon::Question);
  // Both choosers offer the same filter.
  EXPECT_EQ(app.prompts->openFilters,
            (std::vector<QString>(2, QStringLiteral("All Files (*.kqz *.kqx *.kqs)"))));
  EXPECT_EQ(ReadAll(to), before);

  app.prompts->openNames = {QPath(from), QPath(to)};
  app.prompts->answers = {B::Ok};
  app->CopyExtraData1->trigger();
  // Only extra data moves: the target keeps its channel type and each frame's offsets, and its own
  // two points in frame 0 are replaced by the source's single point.
  const TKQ_File result = LoadCompanion(to);
  ASSERT_EQ(result.FrameCount(), 2);
  EXPECT_EQ(result.ChannelType, 'X');
  EXPECT_EQ(result.GetFrame(0).X, -6);
  EXPECT_EQ(result.GetFrame(0).Y, 1);
  EXPECT_EQ(result.GetFrame(1).X, 3);
  EXPECT_EQ(result.GetFrame(0).Extra, (std::vector<uint8_t>{0xFA, 0xFF, 1, 0, 1, 0, 2, 0, 3, 0}));
  EXPECT_EQ(result.GetFrame(1).Extra.size(), 4u);

  // From a file to itself: rewritten unchanged.
  const auto copied = ReadAll(to);
  app.prompts->openNames = {QPath(to), QPath(to)};
  app.prompts->answers = {B::Ok};
  app->CopyExtraData1->trigger();
  EXPECT_EQ(ReadAll(to), copied);

  // Cancel in either chooser: nothing asked.
  const size_t asked = app.prompts->texts.size();
  // The empty name cancels the second chooser. The next trigger finds the list used up, so its
  // first chooser cancels too; neither run gets as far as the question.
  app.prompts->openNames = {QPath(from), QString()};
  app->CopyExtraData1->trigger();
  app->CopyExtraData1->trigger(); // the first chooser cancelled
  EXPECT_EQ(app.prompts->texts.size(), asked);
}

TEST(CopyExtraData, DifferentFrameCountsAreRefusedAndUnreadableFilesReported) {
  App app;
  const fs::path ten = app.dir / "ten.kqz";
  const fs::path nine = app.dir / "nine.kqz";
  // Ten frames against nine, so the copy cannot pair them.
  CompanionFile('Z', std::vector(10, ChannelFrame(0, 0, 1, 1, {1}, {}, {{1, 1, 1}}))).SaveToFile(ten);
  CompanionFile('Z', std::vector(9, ChannelFrame(0, 0, 1, 1, {1}))).SaveToFile(nine);
  const auto tenBytes = ReadAll(ten);
  const auto nineBytes = ReadAll(nine);
  app.prompts->openNames = {QPath(ten), QPath(nine)};
  // Only the refusal appears in texts, so the frame counts are compared before any question is
  // put.
  app.prompts->answers = {B::Ok, B::Ok};
  app->CopyExtraData1->trigger();
  ASSERT_EQ(app.prompts->texts.size(), 1u);
  EXPECT_EQ(app.prompts->texts[0], QStringLiteral("KQ files contain different number of frames! Aborting!"));
  EXPECT_EQ(ReadAll(ten), tenBytes);
  EXPECT_EQ(ReadAll(nine), nineBytes);

  // Three bytes cannot be read as a companion file, so the source read fails and the message names
  // it.
  kqtest::WriteAll(app.dir / "broken.kqz", {1, 2, 3});
  app.prompts->openNames = {QPath(app.dir / "broken.kqz"), QPath(nine)};
  app->CopyExtraData1->trigger();
  ASSERT_EQ(app.prompts->texts.size(), 2u);
  EXPECT_TRUE(app.prompts->texts[1].contains(QStringLiteral("broken.kqz")))
      << app.prompts->texts[1].toStdString();
  // The target's name is left unused in the list: after a failed read its chooser is never opened.
  EXPECT_EQ(app.prompts->openNames.size(), 1u) << "the target is not asked for after a failed read";
  EXPECT_EQ(ReadAll(nine), nineBytes);
}
