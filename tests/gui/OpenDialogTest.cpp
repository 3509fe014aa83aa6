// The open dialog: what it lists, lazy thumbnails, the preview and the strip, the Ok
// button, folder navigation and the remembered folder.
#include "dialogs/FormOpen.h"
#include "document/KQF.h"
#include "gui/GuiTestSupport.h"
#include "support/CompanionFixtures.h"
#include "support/TestSupport.h"
#include "widgets/ImageView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

using namespace kq;
namespace fs = std::filesystem;
using kqtest::TempDir;

namespace {

// Saves a plain sprite of w by h pixels with the given number of frames, using the shared test
// helper.
void WriteSprite(const fs::path &path, uint16_t w, uint16_t h, int frames) {
  kqtest::PlainSprite(w, h, frames)->SaveToFile(path);
}

// Returns the item texts in display order, so a test can check both what is listed and its order.
QStringList Captions(const TFrmOpen &d) {
  QStringList out;
  for (int i = 0; i < d.FileList->count(); ++i)
    out << d.FileList->item(i)->text();
  return out;
}

// Because ASSERT_EQ fails only this helper and not the calling test, the caller goes on after a
// missing or doubled caption. Making the item current runs the dialog's selection handling, which
// sets ChosenFile, the name edit, the Ok button and the preview.
void Select(TFrmOpen &d, const QString &caption) {
  const auto found = d.FileList->findItems(caption, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << caption.toStdString();
  d.FileList->setCurrentItem(found.front());
}

// The folder holds a subfolder whose name contains a dot, one valid sprite, one valid sprite with
// an upper-case extension, a three-byte file named as a sprite and a text file. The ini points
// Main/Directory at it, so a new dialog starts there. dir is declared first, so it is initialised
// before the paths built from it.
struct Folder {
  TempDir dir;
  fs::path ini = dir / "opendialog.ini";
  fs::path root = dir / "sprites";
  Folder() {
    fs::create_directories(root / "sub.folder");
    WriteSprite(root / "one.kqf", 8, 6, 1);
    WriteSprite(root / "four.KQF", 10, 5, 4);
    kqtest::WriteAll(root / "broken.kqf", {1, 2, 3});
    kqtest::WriteAll(root / "notes.txt", {'h', 'i'});
    // The QSettings object writes the value when it is destroyed at the end of the constructor,
    // before any dialog reads the ini.
    QSettings settings(QString::fromStdString(ini.string()), QSettings::IniFormat);
    settings.setValue("Main/Directory", QString::fromStdString(root.string()));
  }
};

} // namespace

// The expected list puts ".." first, then folders, then sprite files in alphabetical order
// regardless of letter case. notes.txt is left out, and broken.kqf stays because it is listed by
// name. Ok starts disabled because nothing is chosen yet.
TEST(OpenDialog, ListsFoldersThenSpriteFilesWithCapitals) {
  Folder f;
  TFrmOpen d(nullptr, f.ini);
  d.open();
  EXPECT_EQ(d.CurrentDirectory(), f.root);
  EXPECT_EQ(Captions(d), (QStringList{"..", "sub.folder", "broken.kqf", "four.KQF", "one.kqf"}));
  EXPECT_TRUE(d.UpFolderButton->isEnabled());
  EXPECT_FALSE(d.OkButton->isEnabled());
  EXPECT_EQ(d.ShellComboBox->currentText(), QString::fromStdString(f.root.string()));
  d.reject();
}

// Thumbnails are read only when the list is painted, so the first grab reads all three sprite
// files. Indexes count sprite files only, so 0 is broken.kqf and 1 is four.KQF. A thumbnail is one
// frame, 10 by 5. The second grab reads nothing, so the failed file is remembered rather than
// tried again.
TEST(OpenDialog, ThumbnailsAreMadeOnceAndABrokenFileIsNotRetried) {
  Folder f;
  TFrmOpen d(nullptr, f.ini);
  d.open();
  EXPECT_EQ(d.ThumbnailReads(), 0); // nothing is read before it is drawn
  QApplication::processEvents();
  d.FileList->viewport()->grab();
  EXPECT_EQ(d.ThumbnailReads(), 3);
  ASSERT_NE(d.Thumbnail(1), nullptr); // four.KQF
  EXPECT_EQ(d.Thumbnail(1)->size(), QSize(10, 5));
  EXPECT_EQ(d.Thumbnail(0), nullptr); // broken.kqf
  d.FileList->viewport()->grab();
  EXPECT_EQ(d.ThumbnailReads(), 3);
  d.reject();
}

TEST(OpenDialog, PreviewAnimatesOnlyManyFramesAndTheStripHoldsThemAll) {
  Folder f;
  TFrmOpen d(nullptr, f.ini);
  d.open();
  Select(d, "four.KQF");
  EXPECT_EQ(d.ChosenFile, QString::fromStdString((f.root / "four.KQF").string()));
  EXPECT_EQ(d.FileNameEdit->text(), QStringLiteral("four.KQF"));
  EXPECT_TRUE(d.OkButton->isEnabled());
  EXPECT_TRUE(d.PreviewTimer->isActive());
  EXPECT_EQ(d.PreviewTimer->interval(), 350);
  // The strip stacks the four 10 by 5 frames vertically, giving a picture 10 wide and 4 × 5 = 20
  // high. The widget takes the same size.
  EXPECT_EQ(d.PreviewAllImg->Picture().size(), QSize(10, 20));
  EXPECT_EQ(d.PreviewAllImg->size(), QSize(10, 20));
  // Calling the timer handler directly moves the preview from frame 0 to frame 1 without waiting
  // 350 ms.
  d.PreviewTimerTimer();
  EXPECT_EQ(d.PreviewFrameIndex(), 1);

  Select(d, "one.kqf");
  EXPECT_FALSE(d.PreviewTimer->isActive());
  EXPECT_EQ(d.PreviewAllImg->Picture().size(), QSize(8, 6));
  EXPECT_EQ(d.PreviewImage->Picture().size(), QSize(8, 6));

  // A folder: no choice, Ok disabled, preview empty.
  Select(d, "sub.folder");
  EXPECT_TRUE(d.ChosenFile.isEmpty());
  EXPECT_FALSE(d.OkButton->isEnabled());
  EXPECT_TRUE(d.PreviewImage->Picture().isNull());

  // A file that fails to load reports once, and leaves nothing chosen.
  QStringList errors;
  // Capturing reports replaces the message box, so each error can be counted.
  d.ReportError = [&](const QString &text) { errors << text; };
  Select(d, "broken.kqf");
  EXPECT_EQ(errors.size(), 1);
  EXPECT_TRUE(d.ChosenFile.isEmpty());
  EXPECT_FALSE(d.OkButton->isEnabled());
  EXPECT_EQ(d.PreviewDocument(), nullptr);
  d.reject();
}

// Return on a folder enters it, and the empty subfolder lists only "..". OpenSelected on ".." goes
// back up. The keypad Enter key on a file accepts the dialog and hides it.
TEST(OpenDialog, EnterAndDoubleClickOpenFoldersAndAcceptFiles) {
  Folder f;
  TFrmOpen d(nullptr, f.ini);
  d.open();
  Select(d, "sub.folder");
  QTest::keyClick(d.FileList, Qt::Key_Return);
  EXPECT_EQ(d.CurrentDirectory(), f.root / "sub.folder");
  EXPECT_EQ(Captions(d), QStringList{".."});
  Select(d, "..");
  d.OpenSelected();
  EXPECT_EQ(d.CurrentDirectory(), f.root);
  Select(d, "one.kqf");
  QTest::keyClick(d.FileList, Qt::Key_Enter);
  EXPECT_TRUE(d.Accepted);
  EXPECT_FALSE(d.isVisible());
}

TEST(OpenDialog, TheRootHasNoUpAndCancelStillStoresTheFolder) {
  Folder f;
  {
    TFrmOpen d(nullptr, f.ini);
    d.open();
    // At "/" there is no parent, so ".." is not listed and Up is disabled.
    d.ChangeDirectory("/");
    EXPECT_FALSE(d.UpFolderButton->isEnabled());
    EXPECT_FALSE(Captions(d).contains(".."));
    d.ChangeDirectory(f.root / "sub.folder");
    d.CloseButton->click();
    EXPECT_FALSE(d.Accepted);
  }
  QSettings ini(QString::fromStdString(f.ini.string()), QSettings::IniFormat);
  EXPECT_EQ(ini.value("Main/Directory").toString(), QString::fromStdString((f.root / "sub.folder").string()));
  // Without open(), the new dialog already takes its folder from the stored setting.
  TFrmOpen next(nullptr, f.ini);
  EXPECT_EQ(next.CurrentDirectory(), f.root / "sub.folder");
  // Up goes to the parent; a typed path that is no folder is ignored.
  next.UpFolderButton->click();
  EXPECT_EQ(next.CurrentDirectory(), f.root);
  next.ShellComboBox->setEditText("/no/such/folder");
  // The handler applies the typed text. A path that does not exist leaves the current folder as it
  // was.
  next.ShellComboBoxKeyPress();
  EXPECT_EQ(next.CurrentDirectory(), f.root);
}

TEST(OpenDialog, AFolderOf500SpritesReadsOnlyTheShownThumbnails) {
  TempDir dir;
  for (int i = 0; i < 500; ++i)
    // Appended, not "s" + ...: GCC 12 at -O3 warns falsely about inserting in front.
    WriteSprite(dir / std::string("s").append(std::to_string(1000 + i)).append(".kqz.kqf"), 24, 24, 2);
  // The temporary QSettings is destroyed at the end of the statement, which writes the folder
  // before the dialog is built.
  QSettings(QString::fromStdString((dir / "o.ini").string()), QSettings::IniFormat)
      .setValue("Main/Directory", QString::fromStdString(dir.path().string()));
  TFrmOpen d(nullptr, dir / "o.ini");
  const auto start = std::chrono::steady_clock::now();
  d.open();
  QApplication::processEvents();
  d.FileList->viewport()->grab();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // 500 sprites plus ".." make 501 items. The thumbnail count must stay under 100, which shows
  // that only the painted rows are read. The time is printed, not checked.
  EXPECT_EQ(d.FileList->count(), 501);
  EXPECT_GT(d.ThumbnailReads(), 0);
  EXPECT_LT(d.ThumbnailReads(), 100);
  std::printf("500-file folder: %d thumbnails read, first paint after %lld ms\n", d.ThumbnailReads(),
              static_cast<long long>(ms));
  d.reject();
}

TEST(OpenDialog, AValidFileWithoutFramesIsCalledEmptyNotForeign) {
  Folder f;
  // These are a companion file with no frames, a sprite with no frames, and 64 bytes of 'x' named
  // as a sprite.
  kqtest::CompanionFile('Z', {}).SaveToFile(f.root / "empty.kqz");
  kq::TKQF(16, 16).SaveToFile(f.root / "empty.kqf");
  kqtest::WriteAll(f.root / "foreign.kqf", std::vector<uint8_t>(64, 'x'));
  TFrmOpen d(nullptr, f.ini);
  QStringList errors;
  d.ReportError = [&](const QString &text) { errors << text; };
  d.open();
  const std::pair<const char *, const char *> cases[] = {{"empty.kqz", "has no frames"},
                                                         {"empty.kqf", "has no frames"},
                                                         {"foreign.kqf", "not a KQ sprite file"}};
  for (const auto &[name, says] : cases) {
    // Any report made by open() is dropped here, so only the one from this selection is counted.
    errors.clear();
    Select(d, QString::fromLatin1(name));
    ASSERT_EQ(errors.size(), 1) << name;
    EXPECT_TRUE(errors[0].contains(QString::fromLatin1(name))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QString::fromLatin1(says))) << errors[0].toStdString();
    EXPECT_TRUE(d.ChosenFile.isEmpty()) << name;
  }
  d.reject();
}
