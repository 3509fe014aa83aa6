// The SHP import dialog on its real widgets with the prompts seam answering: strip
// clicks, adding, deleting and loading mappings with the cells they redraw, Ok against
// kqtool, Cancel, a failed save, the command's file choosers and its errors, and a long
// real SHP drawn as it comes into view.
#include "base/FileIO.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "gui/DocumentTestSupport.h"
#include "shp/ShpImportFixtures.h"
#include "shp/core/ShpFrameImage.h"
#include "shp/gui/FormSHPImport.h"
#include "shp/gui/FrameStrip.h"
#include "widgets/PathText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <deque>
#include <map>

using namespace kq;
namespace fs = std::filesystem;

namespace {

constexpr int W = 8; // the sample sprite; the sample SHP is 6 x 12
constexpr int H = 14;
constexpr int ShpCell = 6 + 4;
constexpr int SpriteCell = W + 4;

void Settle() {
  for (int i = 0; i < 5; ++i)
    QApplication::processEvents();
}

// A folder with unit.shp (16 frames), sprite.kqz (16 frames) with its .p16, and an
// empty palette folder (the SHP keeps its grey ramp).
struct ImportFiles {
  kqtest::TempDir dir;
  ImportFiles() {
    fs::create_directories(palette());
    kqtest::WriteSampleCompanion(target(), 'Z', 16, W, H);
    kqtest::WriteSamplePalette16(target());
    kqtest::WriteAll(shp(), kqtest::MakeSampleShp(16));
  }
  fs::path shp() const { return dir / "unit.shp"; }
  fs::path target() const { return dir / "sprite.kqz"; }
  fs::path palette() const { return dir / "palette"; }
  void WriteList(const std::string &text) const {
    kqtest::WriteAll(dir / "unit.import", kqtest::Bytes(text.begin(), text.end()));
  }
};

// The document prompts, with open-file choosers answered from a list.
class ImportPrompts : public kqtest::DocumentPrompts {
public:
  struct Chooser {
    QString caption, start, filter;
  };
  struct Opens {
    std::deque<QString> names; // an empty name or none left: cancelled
    std::vector<Chooser> asked;
  };
  ImportPrompts(std::shared_ptr<Shared> shared, std::shared_ptr<Opens> opens)
      : DocumentPrompts(std::move(shared)), opens_(std::move(opens)) {}
  QString ChooseOpenFile(QWidget *, const QString &caption, const QString &start, const QString &filter,
                         int *) override {
    opens_->asked.push_back({caption, start, filter});
    if (opens_->names.empty())
      return {};
    QString name = opens_->names.front();
    opens_->names.pop_front();
    return name;
  }

private:
  std::shared_ptr<Opens> opens_;
};

// The dialog prepared on the files and shown, its questions answered by the test.
struct Dialog {
  std::shared_ptr<kqtest::DocumentPrompts::Shared> prompts =
      std::make_shared<kqtest::DocumentPrompts::Shared>();
  std::shared_ptr<ImportPrompts::Opens> opens = std::make_shared<ImportPrompts::Opens>();
  ImportPrompts seam{prompts, opens};
  TFrmSHPImport form;

  Dialog(const fs::path &shp, const fs::path &target, const fs::path &palette, int maxZoom = 1) {
    form.SetPrompts(&seam);
    form.Import.PaletteFolder = palette;
    // The strips at their own size unless a test asks for larger frames.
    form.MaxStripZoom = maxZoom;
    form.PrepareImport(shp, target);
    form.show();
    Settle();
  }
  explicit Dialog(const ImportFiles &files, int maxZoom = 1)
      : Dialog(files.shp(), files.target(), files.palette(), maxZoom) {}
  ~Dialog() { form.hide(); }

  QStringList Labels() const {
    return {form.StartFrameLabel->text(), form.CountLabel->text(), form.DestFrameLabel->text(),
            form.Count2Label->text()};
  }
  QStringList List() const {
    QStringList lines;
    for (int i = 0; i < form.ListBox->count(); ++i)
      lines << form.ListBox->item(i)->text();
    return lines;
  }
  // The mapping start, count, dest, count2 picked with the mouse on the strips.
  void Pick(int start, int last, int dest, int destLast) {
    const auto click = [](TFrameStrip *strip, Qt::MouseButton button, int cell) {
      QTest::mouseClick(strip, button, {}, QPoint(cell * strip->CellWidth() + 3, 3));
    };
    click(form.Image1, Qt::LeftButton, start);
    click(form.Image1, Qt::RightButton, last);
    click(form.Image2, Qt::LeftButton, dest);
    click(form.Image2, Qt::RightButton, destLast);
  }
  // The same, then the add button.
  void Add(int start, int last, int dest, int destLast) {
    Pick(start, last, dest, destLast);
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
  }
};

QImage Whole(TFrameStrip *strip) {
  return strip->Render(strip->rect());
}

// The strip without its number band, whose picked frames show the mapping being edited.
QImage Pictures(TFrameStrip *strip) {
  return strip->Render(QRect(0, 0, strip->width(), strip->StripHeight() - TFrameStrip::NumberBand));
}

QImage Cell(TFrameStrip *strip, int frame) {
  return strip->Render(QRect(frame * strip->CellWidth(), 0, strip->CellWidth(), strip->StripHeight()));
}

std::map<std::string, kqtest::Bytes> Snapshot(const fs::path &dir) {
  std::map<std::string, kqtest::Bytes> files;
  for (const auto &entry : fs::recursive_directory_iterator(dir))
    files[entry.path().lexically_relative(dir).generic_string()] =
        entry.is_regular_file() ? kqtest::ReadAll(entry.path()) : kqtest::Bytes{'/'};
  return files;
}

} // namespace

TEST(ShpImportDialog, StripsShowFramesSeparatorsAndNumbers) {
  ImportFiles files;
  Dialog d(files);
  EXPECT_EQ(d.form.windowTitle(), QStringLiteral("SHP Import"));
  EXPECT_EQ(d.form.Image1->size(), QSize(16 * ShpCell, 12 + 20));
  EXPECT_EQ(d.form.Image2->size(), QSize(16 * SpriteCell, H + 20));
  EXPECT_EQ(d.Labels(), (QStringList{"0", "1", "0", "1"}));
  EXPECT_FALSE(d.form.DeleteButton->isEnabled());

  const QImage shp = Whole(d.form.Image1);
  const QImage sprite = Whole(d.form.Image2);
  const QRgb silver = TFrameStrip::Silver;
  const QRgb black = TFrameStrip::Black;
  for (int y : {0, 11, 12, 31}) {
    EXPECT_EQ(shp.pixel(0, y), black);
    EXPECT_EQ(shp.pixel(1, y), black);
  }
  // Cell 3: picture from column 32, separator at 38 and 39, the number band below.
  EXPECT_EQ(shp.pixel(30, 5), silver);
  EXPECT_EQ(shp.pixel(38, 5), black);
  EXPECT_EQ(shp.pixel(39, 0), black);
  const auto grey = [](int index) {
    const int g = (index - 1) * 255 / 254;
    return qRgb(g, g, g);
  };
  EXPECT_EQ(shp.pixel(32, 11), grey(43)); // the frame's own pixel
  EXPECT_EQ(shp.pixel(33, 11), silver);   // transparent in the SHP
  EXPECT_EQ(shp.pixel(35, 12), black);    // the band above the digits
  int white = 0;                          // the digits are smoothed: count the light pixels
  for (int y = 12; y < 32; ++y)
    for (int x = 30; x < 40; ++x)
      white += qGray(shp.pixel(x, y)) >= 200 ? 1 : 0;
  EXPECT_GT(white, 3) << "frame number 3";
  // The sprite strip's pictures are cleared to the right edge of their cell: its
  // separators show in the band only.
  EXPECT_EQ(sprite.pixel(1, 0), black);
  EXPECT_EQ(sprite.pixel(SpriteCell - 2, 3), silver);
  EXPECT_EQ(sprite.pixel(SpriteCell - 2, H + 1), black);
  EXPECT_NE(sprite.pixel(SpriteCell + 2, 0), silver); // every sprite pixel is set
}

TEST(ShpImportDialog, StripClicksSetTheFourValues) {
  ImportFiles files;
  Dialog d(files);
  struct Click {
    TFrameStrip *strip;
    Qt::MouseButton button;
    QPoint at;
    QStringList labels;
  };
  TFrameStrip *shp = d.form.Image1;
  TFrameStrip *sprite = d.form.Image2;
  const Click clicks[] = {
      {shp, Qt::LeftButton, {2 * ShpCell + 9, 3}, {"2", "1", "0", "1"}},
      {shp, Qt::RightButton, {4 * ShpCell, 25}, {"2", "3", "0", "1"}},
      {sprite, Qt::LeftButton, {5 * SpriteCell + 1, 3}, {"2", "3", "5", "1"}},
      {sprite, Qt::RightButton, {7 * SpriteCell + 11, H + 19}, {"2", "3", "5", "3"}},
      // Left of the start frame: a count of 0 or less.
      {shp, Qt::RightButton, {5, 3}, {"2", "-1", "5", "3"}},
      {shp, Qt::MiddleButton, {15 * ShpCell + 9, 3}, {"2", "14", "5", "3"}},
  };
  for (const Click &c : clicks) {
    QTest::mouseClick(c.strip, c.button, {}, c.at);
    EXPECT_EQ(d.Labels(), c.labels) << c.at.x();
  }
  // A button let go beside the strip after a drag picks nothing.
  for (const QPoint &outside : {QPoint(-3, 3), QPoint(3, 40), QPoint(16 * SpriteCell, 3)}) {
    QTest::mousePress(sprite, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(sprite, Qt::LeftButton, {}, outside);
  }
  EXPECT_EQ(d.Labels(), (QStringList{"2", "14", "5", "3"}));
}

TEST(ShpImportDialog, ThePickedRangesShowAndACountOfZeroIsRefused) {
  ImportFiles files;
  Dialog d(files);
  d.Pick(2, 4, 5, 5);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(d.form.Image1->IsPicked(k), k >= 2 && k <= 4) << k;
    EXPECT_EQ(d.form.Image2->IsPicked(k), k == 5) << k;
  }
  EXPECT_EQ(Cell(d.form.Image1, 3).pixel(1, 12 + 19), TFrameStrip::Picked);
  EXPECT_EQ(Cell(d.form.Image1, 5).pixel(1, 12 + 19), TFrameStrip::Black);

  // A last frame left of the first: nothing to import, said before anything changes.
  const QImage before = Whole(d.form.Image2);
  d.Pick(4, 2, 5, 5);
  QTest::mouseClick(d.form.PngSpeedButton1, Qt::LeftButton);
  ASSERT_EQ(d.prompts->texts.size(), 1u);
  EXPECT_TRUE(d.prompts->texts[0].contains(QStringLiteral("count of 0 or less")))
      << d.prompts->texts[0].toStdString();
  EXPECT_TRUE(d.List().isEmpty());
  EXPECT_EQ(Whole(d.form.Image2), before);
}

TEST(ShpImportDialog, TheWheelScrollsTheStripUnderItAndTheNumbersStayInView) {
  ImportFiles files;
  kqtest::WriteAll(files.shp(), kqtest::MakeSampleShp(200));
  Dialog d(files);
  QScrollBar *bar = d.form.ScrollBox1->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const QPoint at = d.form.ScrollBox1->viewport()->rect().center();
  QWheelEvent down(at, d.form.ScrollBox1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(d.form.ScrollBox1->viewport(), &down);
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(d.form.ScrollBox2->horizontalScrollBar()->value(), 0);

  // However small the window is made, both strips show their frame numbers.
  d.form.resize(300, 100);
  Settle();
  for (QScrollArea *box : {d.form.ScrollBox1, d.form.ScrollBox2})
    EXPECT_GE(box->viewport()->height(), box->widget()->height());
}

TEST(ShpImportDialog, TheStripsGrowWithTheWindowAndClicksStillPickTheirFrames) {
  ImportFiles files;
  Dialog d(files, 4);
  d.form.resize(849, 1); // as small as it goes
  Settle();
  const int small = d.form.Image1->Zoom();
  d.form.resize(849, 900);
  Settle();
  TFrameStrip *shp = d.form.Image1;
  EXPECT_GT(shp->Zoom(), small);
  EXPECT_LE(shp->Zoom(), 4);
  EXPECT_EQ(shp->size(), QSize(16 * (6 * shp->Zoom() + 4), 12 * shp->Zoom() + 20));
  EXPECT_LE(shp->height(), d.form.ScrollBox1->viewport()->height());
  // A zoomed strip draws each SHP pixel as a square and still maps clicks to frames.
  const QImage cell = Cell(shp, 3);
  EXPECT_EQ(cell.pixel(2, 11 * shp->Zoom()), cell.pixel(2 + shp->Zoom() - 1, 12 * shp->Zoom() - 1));
  d.Pick(3, 5, 2, 2);
  EXPECT_EQ(d.Labels(), (QStringList{"3", "3", "2", "1"}));
}

TEST(ShpImportDialog, NamesThePaletteAndAMissingShadowFile) {
  ImportFiles files;
  {
    Dialog d(files);
    EXPECT_EQ(d.form.PaletteLabel->text(), QStringLiteral("Palette: no game palette found: grey ramp"));
    EXPECT_TRUE(d.form.ShadowsNote->isHidden());
    d.form.HasShadowsCheck->setChecked(true);
    EXPECT_TRUE(d.form.ShadowsNote->isVisible());
    EXPECT_EQ(d.form.ShadowsNote->text(),
              QStringLiteral("No sprite.kqs beside the sprite: there are no shadows to import."));
    d.form.HasShadowsCheck->setChecked(false);
    EXPECT_TRUE(d.form.ShadowsNote->isHidden());
  }
  kqtest::WriteSampleCompanion(files.dir / "sprite.kqs", 'S', 16, W, H);
  kqtest::WritePal(files.palette() / "TS" / "unittem.pal", 50, 30, 10);
  Dialog d(files);
  EXPECT_TRUE(d.form.PaletteLabel->text().startsWith(QStringLiteral("Palette: TS")))
      << d.form.PaletteLabel->text().toStdString();
  d.form.HasShadowsCheck->setChecked(true);
  EXPECT_TRUE(d.form.ShadowsNote->isHidden());
}

TEST(ShpImportDialog, AddingAndDeletingRedrawOnlyTheirCells) {
  ImportFiles files;
  Dialog d(files);
  TFrameStrip *sprite = d.form.Image2;
  const QImage before = Pictures(sprite);
  const int made = sprite->PicturesMade();
  EXPECT_EQ(made, 16); // the whole strip is on screen

  d.Add(2, 4, 5, 7);
  Settle();
  EXPECT_EQ(d.List(), QStringList{"2,3,5,3"});
  EXPECT_EQ(sprite->PicturesMade(), made + 3);
  const QImage added = Pictures(sprite);
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(added.copy(k * SpriteCell, 0, SpriteCell, H) == before.copy(k * SpriteCell, 0, SpriteCell, H),
              k < 5 || k > 7)
        << k;

  // The same mapping read from a list beside the SHP draws the same strip.
  files.WriteList("2,3,5,3\r\n");
  {
    Dialog replayed(files);
    EXPECT_EQ(replayed.List(), QStringList{"2,3,5,3"});
    EXPECT_EQ(Pictures(replayed.form.Image2), added);
  }

  // Deleting restores the companion frames, and only theirs are drawn again.
  EXPECT_FALSE(d.form.DeleteButton->isEnabled());
  d.form.ListBox->setCurrentRow(0);
  EXPECT_TRUE(d.form.DeleteButton->isEnabled());
  QTest::mouseClick(d.form.DeleteButton, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(d.List().isEmpty());
  EXPECT_FALSE(d.form.DeleteButton->isEnabled());
  EXPECT_EQ(sprite->PicturesMade(), made + 6);
  EXPECT_EQ(Pictures(sprite), before);

  // A mapping past the sprite is refused with a message and not listed.
  d.Pick(0, 0, 15, 15);
  d.form.Import.DestCount = 2;
  QTest::mouseClick(d.form.PngSpeedButton1, Qt::LeftButton);
  EXPECT_TRUE(d.List().isEmpty());
  ASSERT_EQ(d.prompts->texts.size(), 1u);
  EXPECT_TRUE(d.prompts->texts[0].contains(QStringLiteral("outside the 16 frames")))
      << d.prompts->texts[0].toStdString();
}

TEST(ShpImportDialog, AMappingFileLoadsAndApplies) {
  ImportFiles files;
  Dialog d(files);
  const QString list = FromPath(files.dir / "other.import");
  kqtest::WriteAll(files.dir / "other.import", {'3', ',', '1', ',', '1', ',', '1', '\r', '\n', '0', ',', '2',
                                                ',', '4', ',', '2', '\r', '\n'});
  kqtest::WriteAll(files.dir / "bad.import", {'0', ',', '1', ',', '1', '6', ',', '1'});

  // Cancelled: nothing changes.
  const QImage before = Whole(d.form.Image2);
  QTest::mouseClick(d.form.PngSpeedButton2, Qt::LeftButton);
  ASSERT_EQ(d.opens->asked.size(), 1u);
  EXPECT_EQ(d.opens->asked[0].start, FromPath(files.dir.path()));
  EXPECT_EQ(d.opens->asked[0].filter, QStringLiteral("*.import (*.import)"));
  EXPECT_EQ(Whole(d.form.Image2), before);

  d.opens->names = {list};
  QTest::mouseClick(d.form.PngSpeedButton2, Qt::LeftButton);
  EXPECT_EQ(d.List(), (QStringList{"3,1,1,1", "0,2,4,2"}));
  const QImage loaded = Whole(d.form.Image2);
  EXPECT_NE(loaded, before);
  fs::copy_file(files.dir / "other.import", files.dir / "unit.import");
  {
    Dialog replayed(files);
    EXPECT_EQ(Whole(replayed.form.Image2), loaded);
  }

  // A list of which no line can be used is refused; the loaded one stays.
  d.opens->names = {FromPath(files.dir / "bad.import")};
  QTest::mouseClick(d.form.PngSpeedButton2, Qt::LeftButton);
  EXPECT_EQ(d.prompts->texts.size(), 1u);
  EXPECT_EQ(d.List(), (QStringList{"3,1,1,1", "0,2,4,2"}));
  EXPECT_EQ(Whole(d.form.Image2), loaded);

  // One with a bad line among good ones: the good ones load, the bad one is named, and
  // a line whose count is missing imports nothing and shows in the status line.
  EXPECT_FALSE(d.form.StatusLabel->isVisible());
  const std::string mixed = "0,1,16,1\n3,1,1,1\n0,2,4,2\n7,,2\n";
  kqtest::WriteAll(files.dir / "mixed.import", kqtest::Bytes(mixed.begin(), mixed.end()));
  d.opens->names = {FromPath(files.dir / "mixed.import")};
  QTest::mouseClick(d.form.PngSpeedButton2, Qt::LeftButton);
  ASSERT_EQ(d.prompts->texts.size(), 2u);
  EXPECT_TRUE(d.prompts->texts[1].contains(QStringLiteral("line 1 (0,1,16,1)")))
      << d.prompts->texts[1].toStdString();
  EXPECT_EQ(d.List(), (QStringList{"3,1,1,1", "0,2,4,2", "7,,2"}));
  EXPECT_EQ(d.form.StatusLabel->text(), QStringLiteral("mixed.import: line 4 imports nothing: count 0"));
  EXPECT_EQ(Whole(d.form.Image2), loaded);
}

TEST(ShpImportDialog, OkWritesWhatKqtoolWrites) {
  ImportFiles files;
  kqtest::WriteSampleCompanion(files.dir / "sprite.kqs", 'S', 16, W, H);
  kqtest::WritePal(files.palette() / "TS" / "unittem.pal", 50, 30, 10);
  kqtest::TempDir reference;
  fs::copy(files.dir.path(), reference.path(), fs::copy_options::recursive);

  Dialog d(files);
  d.Add(1, 2, 3, 6);
  d.Add(9, 9, 0, 0);
  EXPECT_EQ(d.List(), (QStringList{"1,2,3,4", "9,1,0,1"}));
  d.form.HasShadowsCheck->setChecked(true);
  QTest::mouseClick(d.form.Button2, Qt::LeftButton);
  EXPECT_TRUE(d.prompts->texts.empty()) << d.prompts->texts.front().toStdString();
  EXPECT_TRUE(d.form.Accepted);
  EXPECT_FALSE(d.form.isVisible());

  QProcess kqtool;
  kqtool.start(QString::fromUtf8(KQTOOL_PATH),
               {QStringLiteral("shp-import"), FromPath(reference / "unit.shp"),
                FromPath(reference / "sprite.kqz"), QStringLiteral("--mappings"),
                FromPath(files.dir / "unit.import"), QStringLiteral("--shadows"),
                QStringLiteral("--palette-dir"), FromPath(reference / "palette")});
  ASSERT_TRUE(kqtool.waitForFinished(60000));
  ASSERT_EQ(kqtool.exitCode(), 0) << kqtool.readAllStandardError().toStdString();
  for (const char *name : {"unit.kqf", "unit.import", "unit_shadows.kqf"})
    EXPECT_EQ(kqtest::ReadAll(files.dir / name), kqtest::ReadAll(reference / name)) << name;
  EXPECT_EQ(kqtest::ReadAll(files.dir / "unit.import"),
            (kqtest::Bytes{'1', ',', '2', ',', '3', ',', '4', '\r', '\n', '9', ',', '1', ',', '0', ',', '1',
                           '\r', '\n'}));
}

TEST(ShpImportDialog, CancelWritesNothingAndAFailedSaveReplacesNothing) {
  ImportFiles files;
  kqtest::WriteSampleCompanion(files.dir / "sprite.kqs", 'S', 16, W, H);
  const auto pristine = Snapshot(files.dir.path());
  {
    Dialog d(files);
    d.Add(0, 3, 0, 3);
    d.form.HasShadowsCheck->setChecked(true);
    QTest::mouseClick(d.form.Button1, Qt::LeftButton);
    EXPECT_FALSE(d.form.isVisible());
    EXPECT_FALSE(d.form.Accepted);
  }
  EXPECT_EQ(Snapshot(files.dir.path()), pristine);

  // The shadow sprite cannot be written: neither the sprite nor the list is replaced,
  // the message names the file, and the dialog stays open with its work.
  kqtest::WriteAll(files.dir / "unit.kqf", {'o', 'l', 'd'});
  files.WriteList("0,1,2,1\r\n");
  fs::create_directory(files.dir / "unit_shadows.kqf");
  const auto old = Snapshot(files.dir.path());
  Dialog d(files);
  d.Add(4, 4, 5, 5);
  d.form.HasShadowsCheck->setChecked(true);
  QTest::mouseClick(d.form.Button2, Qt::LeftButton);
  ASSERT_EQ(d.prompts->texts.size(), 1u);
  EXPECT_TRUE(d.prompts->texts[0].contains(FromPath(files.dir / "unit_shadows.kqf")))
      << d.prompts->texts[0].toStdString();
  EXPECT_TRUE(d.form.isVisible());
  EXPECT_FALSE(d.form.Accepted);
  EXPECT_EQ(Snapshot(files.dir.path()), old);
  EXPECT_EQ(d.List(), (QStringList{"0,1,2,1", "4,1,5,1"}));

  // Once the way is clear, Ok saves the same work.
  fs::remove(files.dir / "unit_shadows.kqf");
  QTest::mouseClick(d.form.Button2, Qt::LeftButton);
  EXPECT_TRUE(d.form.Accepted);
  EXPECT_TRUE(fs::is_regular_file(files.dir / "unit_shadows.kqf"));
  EXPECT_EQ(kqtest::ReadAll(files.dir / "unit.import"),
            (kqtest::Bytes{'0', ',', '1', ',', '2', ',', '1', '\r', '\n', '4', ',', '1', ',', '5', ',', '1',
                           '\r', '\n'}));
}

TEST(ShpImportDialog, ABadLineBesideTheShpIsReportedAndTheOtherLinesKept) {
  ImportFiles files;
  files.WriteList("0,1,0,1\r\n0,1,16,1\r\n2,1,3,1\r\n5,0,4,1\r\n");
  Dialog d(files);
  // A destination past the sprite: left out, and said in a message.
  ASSERT_EQ(d.prompts->texts.size(), 1u);
  const QString text = d.prompts->texts[0];
  EXPECT_TRUE(text.contains(FromPath(files.dir / "unit.import"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("line 2 (0,1,16,1): destination frames 16 to 16 lie outside")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("line 4"))) << text.toStdString();
  // A count of 0 imports nothing: kept in the list, said once in the status line.
  EXPECT_EQ(d.List(), (QStringList{"0,1,0,1", "2,1,3,1", "5,0,4,1"}));
  EXPECT_EQ(d.form.StatusLabel->text(), QStringLiteral("unit.import: line 4 imports nothing: count 0"));
  EXPECT_TRUE(d.form.StatusLabel->isVisible());
  EXPECT_TRUE(d.form.isVisible());
  // Ok writes the list the dialog shows.
  QTest::mouseClick(d.form.Button2, Qt::LeftButton);
  EXPECT_TRUE(d.form.Accepted);
  const std::string written = "0,1,0,1\r\n2,1,3,1\r\n5,0,4,1\r\n";
  EXPECT_EQ(kqtest::ReadAll(files.dir / "unit.import"), kqtest::Bytes(written.begin(), written.end()));
  EXPECT_EQ(d.prompts->texts.size(), 1u);
}

TEST(ShpImportDialog, TheCommandChoosesBothFilesThenShowsThePreparedDialog) {
  ImportFiles files;
  kqtest::App app;
  auto opens = std::make_shared<ImportPrompts::Opens>();
  app->SetPrompts(std::make_unique<ImportPrompts>(app.prompts, opens));
  TFrmSHPImport &dialog = *app.forms.SHPImport;
  dialog.Import.PaletteFolder = files.palette();
  // Every extension the reader takes, in either case.
  const QString shpFilter = QStringLiteral("SHP files (*.shp *.SHP *.tem *.TEM *.sno *.SNO *.urb *.URB *.lun "
                                           "*.LUN *.des *.DES *.ubn *.UBN *.int *.INT "
                                           "*.win *.WIN);;All files (*)");
  const QString targetFilter = QStringLiteral("KQ Sprites (*.kqz *.kqx)");

  // Cancelled at the first or at the second choice: no dialog.
  for (const std::deque<QString> &names :
       {std::deque<QString>{}, std::deque<QString>{FromPath(files.shp())}}) {
    opens->names = names;
    opens->asked.clear();
    app->RunCommand([&] { app->SHPImport1Click(); });
    EXPECT_EQ(opens->asked.size(), names.size() + 1);
    EXPECT_TRUE(app.prompts->dialogs.empty());
  }

  opens->names = {FromPath(files.shp()), FromPath(files.target())};
  opens->asked.clear();
  int shpFrames = 0;
  QStringList labels;
  app.prompts->onDialog = [&](QDialog &) {
    shpFrames = dialog.Import.ShpFrameCount();
    labels << dialog.StartFrameLabel->text() << dialog.Count2Label->text();
  };
  app->RunCommand([&] { app->SHPImport1Click(); });
  ASSERT_EQ(opens->asked.size(), 2u);
  EXPECT_EQ(opens->asked[0].filter, shpFilter);
  EXPECT_EQ(opens->asked[1].filter, targetFilter);
  EXPECT_EQ(opens->asked[1].start, FromPath(files.dir.path())); // where the SHP was chosen
  EXPECT_EQ(app.prompts->dialogs, std::vector<QString>{QStringLiteral("SHP Import")});
  EXPECT_EQ(shpFrames, 16);
  EXPECT_EQ(labels, (QStringList{"0", "1"}));
  EXPECT_TRUE(app.prompts->texts.empty());
  // The import is freed with the dialog; the chooser keeps the last filter.
  EXPECT_EQ(dialog.Import.ImportSprite, nullptr);
  EXPECT_EQ(app->OpenDialogKQs.Filter, targetFilter);
}

TEST(ShpImportDialog, EachPreparationErrorIsOneMessageAndNoDialog) {
  ImportFiles files;
  // A Red Alert 2 building of 8 frames: its fourth frame needs the missing isosno.pal.
  std::vector<kqtest::TSFrame> building;
  for (int k = 0; k < 8; ++k)
    building.push_back({0, 0, 50, 50, 0, true, kqtest::Bytes(50 * 50, 1)});
  kqtest::WriteAll(files.dir / "iso.shp", kqtest::MakeTS(50, 50, building));
  kqtest::WriteAll(files.dir / "iso.import", {'3', ',', '1', ',', '0', ',', '1'});
  kqtest::WriteAll(files.dir / "notes.shp", {'h', 'i', '\n'});
  kqtest::Bytes truncated = kqtest::ReadAll(files.target());
  truncated.resize(40);
  kqtest::WriteAll(files.dir / "truncated.kqz", truncated);

  struct Case {
    const char *shp;
    const char *target;
    std::string says;
  };
  const Case cases[] = {
      {"missing.shp", "sprite.kqz", (files.dir / "missing.shp").string()},
      {"notes.shp", "sprite.kqz", (files.dir / "notes.shp").string() + ": not an SHP file"},
      {"unit.shp", "missing.kqz", (files.dir / "missing.kqz").string()},
      {"unit.shp", "truncated.kqz", (files.dir / "truncated.kqz").string()},
      {"iso.shp", "sprite.kqz", (files.palette() / "RA2" / "isosno.pal").string()},
  };
  for (const Case &c : cases) {
    kqtest::App app;
    auto opens = std::make_shared<ImportPrompts::Opens>();
    opens->names = {FromPath(files.dir / c.shp), FromPath(files.dir / c.target)};
    app->SetPrompts(std::make_unique<ImportPrompts>(app.prompts, opens));
    app.forms.SHPImport->Import.PaletteFolder = files.palette();
    app->RunCommand([&] { app->SHPImport1Click(); });
    ASSERT_EQ(app.prompts->texts.size(), 1u) << c.shp << " " << c.target;
    EXPECT_TRUE(app.prompts->texts[0].contains(QString::fromStdString(c.says)))
        << app.prompts->texts[0].toStdString();
    EXPECT_TRUE(app.prompts->dialogs.empty()) << c.shp;
    EXPECT_EQ(app.forms.SHPImport->Import.ImportSprite, nullptr);
    EXPECT_EQ(app.forms.SHPImport->Image1->FrameCount(), 0);
  }
}

TEST(ShpImportDialog, AFrameThatCannotBeDrawnStaysEmptyAndCannotBeMapped) {
  ImportFiles files;
  // A Red Alert 2 building of 8 frames: its fourth frame needs isosno.pal, which is
  // not there.
  std::vector<kqtest::TSFrame> building;
  for (int k = 0; k < 8; ++k)
    building.push_back({0, 0, 6, 12, 0, true, kqtest::Bytes(6 * 12, static_cast<uint8_t>(60 + k))});
  kqtest::WriteAll(files.dir / "iso.shp", kqtest::MakeTS(6, 12, building));
  Dialog d(files.dir / "iso.shp", files.target(), files.palette());
  ASSERT_TRUE(d.prompts->texts.empty());
  const QImage strip = Whole(d.form.Image1);
  const auto picture = [&](int frame) { return strip.copy(frame * ShpCell + 2, 0, 6, 12); };
  QImage silver(6, 12, QImage::Format_ARGB32);
  silver.fill(TFrameStrip::Silver);
  EXPECT_EQ(picture(3), silver);
  EXPECT_NE(picture(2), silver);
  EXPECT_NE(picture(4), silver);

  const QImage sprite = Whole(d.form.Image2);
  d.Add(3, 3, 0, 0);
  ASSERT_EQ(d.prompts->texts.size(), 1u);
  EXPECT_TRUE(d.prompts->texts[0].contains(FromPath(files.palette() / "RA2" / "isosno.pal")))
      << d.prompts->texts[0].toStdString();
  EXPECT_TRUE(d.List().isEmpty());
  EXPECT_EQ(Whole(d.form.Image2), sprite);
}

TEST(ShpImportDialog, AnShpOnAnEmptyCanvasGivesOneEmptyCell) {
  ImportFiles files;
  kqtest::WriteAll(files.shp(), kqtest::MakeTS(0, 0, {{0, 0, 0, 0, 0, false, {}}}));
  Dialog d(files);
  EXPECT_EQ(d.form.Image1->size(), QSize(4, 20));
  EXPECT_EQ(d.form.Image1->PicturesMade(), 1);
  d.Add(0, 0, 2, 2);
  EXPECT_EQ(d.List(), QStringList{"0,1,2,1"});
  // The sprite frame is cleared: nothing of the empty frame is opaque.
  const TKQFFrame &frame = d.form.Import.ImportSprite->GetFrame(2);
  EXPECT_TRUE(std::all_of(frame.Layers[1].Alpha.begin(), frame.Layers[1].Alpha.end(),
                          [](uint8_t a) { return a == 0; }));
}

TEST(ShpImportDialog, ALongRealShpIsDrawnAsItComesIntoView) {
  const fs::path corpus = kqtest::CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "no game data in " << KQ_CORPUS_DIR;
  const fs::path shp =
      corpus / "shp" / "Romanovs-Vengeance" / "mods" / "rv" / "bits" / "vehicles" / "reapercab.shp";
  kqtest::TempDir dir;
  kqtest::WriteSampleCompanion(dir / "cab.kqz", 'Z', 234, 96, 72);
  kqtest::WriteSamplePalette16(dir / "cab.kqz");
  Dialog d(shp, dir / "cab.kqz", corpus / "palette");
  d.form.resize(849, 490);
  Settle();
  TFrameStrip *strips[] = {d.form.Image1, d.form.Image2};
  QScrollArea *boxes[] = {d.form.ScrollBox1, d.form.ScrollBox2};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(strips[i]->FrameCount(), 234);
    EXPECT_GT(strips[i]->PicturesMade(), 0);
    EXPECT_LE(strips[i]->PicturesMade(), 10) << "only the cells on screen";
    EXPECT_FALSE(strips[i]->PictureMade(233));
    boxes[i]->horizontalScrollBar()->setValue(boxes[i]->horizontalScrollBar()->maximum());
    Settle();
    EXPECT_TRUE(strips[i]->PictureMade(233));
    EXPECT_LE(strips[i]->PicturesMade(), 20);
  }
  // Each cell shows its frame as the reader renders it, shadow frames included.
  for (int frame : {0, 233}) {
    const QImage cell = Cell(d.form.Image1, frame);
    const Image picture = ShpFrameImage(*d.form.Import.ImportSHP, frame);
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const uint32_t p = picture.pixel(x, y);
        const QRgb expected = AlphaOf(p) != 0 ? qRgb(RedOf(p), GreenOf(p), BlueOf(p)) : TFrameStrip::Silver;
        ASSERT_EQ(cell.pixel(x + 2, y), expected) << frame << " at " << x << ", " << y;
        opaque += AlphaOf(p) != 0 ? 1 : 0;
      }
    EXPECT_GT(opaque, 100) << frame;
  }

  // Mapping all 234 frames redraws only the sprite cells on screen.
  const int made = d.form.Image2->PicturesMade();
  d.form.Import.SourceCount = 234;
  d.form.Import.DestCount = 234;
  QTest::mouseClick(d.form.PngSpeedButton1, Qt::LeftButton);
  Settle();
  EXPECT_EQ(d.List(), QStringList{"0,234,0,234"});
  EXPECT_GT(d.form.Image2->PicturesMade(), made);
  EXPECT_LE(d.form.Image2->PicturesMade(), made + 10);
}

// The picture in docs/: a real SHP (infantry through its game palette) over a sprite
// made from its own frames in other colours, the first eight mapped back. Saved when KQ_SCREENSHOT_DIR is set
// (run under xvfb-run with QT_QPA_PLATFORM=xcb for the real look).
TEST(ShpImportDialog, Screenshot) {
  const fs::path corpus = kqtest::CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "no game data in " << KQ_CORPUS_DIR;
  const fs::path shpFile = corpus / "shp" / "OpenRA" / "mods" / "ra" / "bits" / "e6.shp";
  TSHP shp;
  shp.LoadFromFile(shpFile);
  shp.ChoosePalette(corpus / "palette");
  ASSERT_EQ(shp.PaletteFileName, corpus / "palette" / "TD" / "temperat.pal");
  kqtest::TempDir dir;
  TKQF sprite(static_cast<uint16_t>(shp.Width), static_cast<uint16_t>(shp.Height));
  sprite.AddFrames(24);
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    const Image picture = ShpFrameImage(shp, f * 8);
    std::vector<uint16_t> colours(sprite.PlaneSize());
    std::vector<uint8_t> alpha(sprite.PlaneSize());
    for (size_t i = 0; i < colours.size(); ++i) {
      const uint32_t p = picture.data()[i];
      // Blue and green change places, and everything gets lighter.
      colours[i] = RGBToColor16(static_cast<uint8_t>(std::min(255, RedOf(p) + 60)),
                                static_cast<uint8_t>(std::min(255, BlueOf(p) + 60)),
                                static_cast<uint8_t>(std::min(255, GreenOf(p) + 90)));
      alpha[i] = AlphaOf(p);
    }
    TKQFFrame &frame = sprite.GetFrame(f);
    sprite.SetLayerData(sprite.GetLayer(frame, 1), colours.data(), alpha.data());
    frame.Dirty = true;
  }
  SaveCompanionFile(sprite, dir / "e6.kqz", true, false, false);
  Dialog d(shpFile, dir / "e6.kqz", corpus / "palette", 4);
  d.form.resize(849, 490);
  d.Add(0, 7, 0, 7);
  d.Pick(18, 21, 10, 13);
  // The picked ranges in view, marked in the number bands.
  d.form.ScrollBox1->horizontalScrollBar()->setValue(17 * d.form.Image1->CellWidth());
  d.form.ScrollBox2->horizontalScrollBar()->setValue(9 * d.form.Image2->CellWidth());
  Settle();
  EXPECT_EQ(d.List(), QStringList{"0,8,0,8"});
  const QString out = qEnvironmentVariable("KQ_SCREENSHOT_DIR");
  if (!out.isEmpty()) {
    QDir().mkpath(out);
    d.form.grab().save(QDir(out).filePath(QStringLiteral("shp-import.png")));
  }
}
