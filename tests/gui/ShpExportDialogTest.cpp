// File > Export > SHP on the real window and the export dialog on its real widgets:
// the palette shown, the two previews, Ok writing exactly the prepared file, Cancel and
// refused input writing nothing, the shadow controls, the replace question.
#include "base/AppPaths.h"
#include "base/FileIO.h"
#include "document/KQF.h"
#include "gui/DocumentTestSupport.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpWriter.h"
#include "shp/gui/FormSHPExport.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace kq;
namespace fs = std::filesystem;
using B = TUserPrompts::TButton;
using kqtest::App;
using kqtest::QPath;

namespace {

// A palette folder with a Red Alert 2 and a Tiberian Sun palette of distinct colours.
void WritePalettes(const fs::path &folder) {
  for (const char *name : {"RA2/unittem.pal", "TS/unittem.pal", "TD/temperat.pal"}) {
    std::vector<uint8_t> pal(768);
    for (size_t i = 0; i < 256; ++i) {
      pal[3 * i] = static_cast<uint8_t>((i & 31) * 2);
      pal[3 * i + 1] = static_cast<uint8_t>((i >> 5) * 8);
      pal[3 * i + 2] = name[0] == 'R' ? 20 : 0;
    }
    fs::create_directories((folder / name).parent_path());
    kqtest::WriteAll(folder / name, pal);
  }
}

// 64 frames of 20 x 10 (a unit of the Tiberian Sun layout, by the count), frame 0 all
// of the colour of index 40 of the palettes above, the rest transparent.
std::unique_ptr<TKQF> Bar(const fs::path &file) {
  auto doc = kqtest::MakeSprite(20, 10, std::vector<int>(64, 1), [](int f, int) {
    return kqtest::LayerFill{RGBToColor16(64, 32, 0), static_cast<uint8_t>(f == 0 ? 255 : 0)};
  });
  doc->FileName = file.string();
  return doc;
}

// The user picks a layout in the dialog's box (index 0: Tiberian Sun, 1: Tiberian Dawn).
void ChooseLayout(TFrmSHPExport &dialog, int index) {
  dialog.LayoutBox->setCurrentIndex(index);
  emit dialog.LayoutBox->activated(index);
}

struct DialogFiles {
  kqtest::TempDir dir;
  fs::path palettes = dir / "palette";
  DialogFiles() { WritePalettes(palettes); }
};

// The dialog with the folder's palettes, its questions answered through the seam.
struct ExportDialog {
  std::shared_ptr<kqtest::DocumentPrompts::Shared> prompts =
      std::make_shared<kqtest::DocumentPrompts::Shared>();
  kqtest::DocumentPrompts seam{prompts};
  TFrmSHPExport dialog;
  explicit ExportDialog(const DialogFiles &files) {
    dialog.PaletteFolder = files.palettes;
    dialog.SetPrompts(&seam);
  }
  ~ExportDialog() { dialog.SetPrompts(nullptr); }
};

TEST(ShpExportDialog, ShowsThePaletteAndBothPreviewsAndOkWritesThePreparedFile) {
  DialogFiles files;
  const auto sprite = Bar(files.dir / "bar.kqf");
  ExportDialog shown(files);
  TFrmSHPExport &dialog = shown.dialog;
  const auto &prompts = shown.prompts;
  dialog.Prepare(*sprite, files.dir / "bar.shp");
  // No file to replace, none beside the sprite: the layout is the user's to choose.
  EXPECT_FALSE(dialog.Prepared().has_value());
  EXPECT_FALSE(dialog.OkButton->isEnabled());
  EXPECT_EQ(dialog.LayoutBox->currentIndex(), -1);
  EXPECT_TRUE(dialog.DefaultsLabel->text().contains(QStringLiteral("No SHP file tells the layout")));
  EXPECT_TRUE(dialog.StatusLabel->text().contains(QStringLiteral("choose the layout")));
  ChooseLayout(dialog, 0);

  ASSERT_TRUE(dialog.Prepared().has_value()) << dialog.StatusLabel->text().toStdString();
  EXPECT_TRUE(dialog.OkButton->isEnabled());
  EXPECT_EQ(dialog.LayoutBox->currentText(), QStringLiteral("Tiberian Sun / Red Alert 2"));
  EXPECT_TRUE(dialog.PaletteLabel->text().contains(QPath(files.palettes / "TS" / "unittem.pal")))
      << dialog.PaletteLabel->text().toStdString();
  EXPECT_TRUE(dialog.PaletteLabel->text().contains(QStringLiteral("Tiberian Sun Unit file")));
  EXPECT_FALSE(dialog.SpritePreview->Picture().isNull());
  ASSERT_FALSE(dialog.GamePreview->Picture().isNull());
  // 20 x 10 shown at zoom 12, in the palette's colour of index 40.
  EXPECT_EQ(dialog.GamePreview->Picture().size(), QSize(240, 120));
  EXPECT_EQ(dialog.GamePreview->Picture().pixel(6, 6), qRgb(64, 32, 0));
  EXPECT_EQ(dialog.Prepared()->Frames, 64);
  EXPECT_TRUE(dialog.ShadowsCheck->isEnabled());

  dialog.OkButton->click();
  EXPECT_TRUE(dialog.Accepted);
  EXPECT_EQ(kqtest::ReadAll(files.dir / "bar.shp"), dialog.Prepared()->Bytes);
  EXPECT_TRUE(prompts->texts.empty());
}

TEST(ShpExportDialog, RefusedInputDisablesOkAndTheLayoutGoesWithThePaletteChosen) {
  DialogFiles files;
  const auto sprite = Bar(files.dir / "bar.kqf");
  ExportDialog shown(files);
  TFrmSHPExport &dialog = shown.dialog;
  const auto &prompts = shown.prompts;
  dialog.Prepare(*sprite, files.dir / "bar.png");
  EXPECT_FALSE(dialog.OkButton->isEnabled());
  EXPECT_TRUE(dialog.StatusLabel->text().contains(QStringLiteral("not an SHP file name")));

  dialog.FileEdit->setText(QPath(files.dir / "bar.shp"));
  ChooseLayout(dialog, 0);
  dialog.FilePaletteRadio->setChecked(true);
  dialog.PaletteEdit->setText(QPath(files.dir / "missing.pal"));
  dialog.Recompute();
  EXPECT_FALSE(dialog.OkButton->isEnabled());
  EXPECT_TRUE(dialog.StatusLabel->text().contains(QStringLiteral("no such palette file")));
  // Any file but one of 768 bytes is no palette, whatever it holds (a sprite of 8 MB
  // was taken for one).
  kqtest::WriteAll(files.dir / "big.kqf", std::vector<uint8_t>(8 << 20, 7));
  dialog.PaletteEdit->setText(QPath(files.dir / "big.kqf"));
  dialog.Recompute();
  EXPECT_FALSE(dialog.OkButton->isEnabled());
  EXPECT_TRUE(dialog.StatusLabel->text().contains(QStringLiteral("exactly 768 bytes, this file 8388608")))
      << dialog.StatusLabel->text().toStdString();

  // A palette of the TD folder turns the layout to Tiberian Dawn, where shadows are not
  // written.
  prompts->openNames = {QPath(files.palettes / "TD" / "temperat.pal")};
  dialog.PaletteButton->click();
  EXPECT_EQ(dialog.LayoutBox->currentText(), QStringLiteral("Tiberian Dawn / Red Alert"));
  EXPECT_TRUE(dialog.OkButton->isEnabled());
  EXPECT_FALSE(dialog.ShadowsCheck->isEnabled());
  EXPECT_EQ(dialog.Prepared()->Layout, TShpLayout::TiberianDawn);
  EXPECT_EQ(dialog.PaletteLabel->text(),
            QStringLiteral("Uses ") + QPath(files.palettes / "TD" / "temperat.pal"));

  // Shadows of another frame count are refused with their reason.
  dialog.LayoutBox->setCurrentIndex(0);
  dialog.Recompute();
  auto shadows = Bar(files.dir / "bar_shadows.kqf");
  shadows->Frames.resize(3);
  shadows->SaveToFile(files.dir / "bar_shadows.kqf");
  prompts->openNames = {QPath(files.dir / "bar_shadows.kqf")};
  dialog.ShadowsButton->click();
  EXPECT_TRUE(dialog.ShadowsCheck->isChecked());
  EXPECT_FALSE(dialog.OkButton->isEnabled());
  EXPECT_TRUE(dialog.StatusLabel->text().contains(QStringLiteral("one frame for each frame")))
      << dialog.StatusLabel->text().toStdString();
  dialog.CancelButton->click();
  EXPECT_FALSE(dialog.Accepted);
  EXPECT_FALSE(fs::exists(files.dir / "bar.shp"));
}

TEST(ShpExportDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  DialogFiles files;
  const auto sprite = Bar(files.dir / "bar.kqf");
  kqtest::WriteAll(files.dir / "bar.shp", {1, 2, 3});
  ExportDialog shown(files);
  TFrmSHPExport &dialog = shown.dialog;
  const auto &prompts = shown.prompts;
  dialog.Prepare(*sprite, files.dir / "bar.shp");
  ChooseLayout(dialog, 0);
  prompts->answers = {B::No};
  dialog.OkButton->click();
  EXPECT_FALSE(dialog.Accepted);
  EXPECT_EQ(kqtest::ReadAll(files.dir / "bar.shp"), (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_EQ(prompts->texts.size(), 1u);
  EXPECT_TRUE(prompts->texts[0].contains(QStringLiteral("already exists")));
  prompts->answers = {B::Yes};
  dialog.OkButton->click();
  EXPECT_TRUE(dialog.Accepted);
  EXPECT_EQ(kqtest::ReadAll(files.dir / "bar.shp"), dialog.Prepared()->Bytes);
}

TEST(ShpExportDialog, TheFileReplacedOrTheOneTheSpriteCameFromPreselectsLayoutAndPalette) {
  DialogFiles files;
  const auto sprite = Bar(files.dir / "bar.kqf");
  // bar.shp: a Tiberian Dawn file of the sprite's size, as an import would have left it.
  TShpIndexFrames frames;
  frames.Width = 20;
  frames.Height = 10;
  frames.Frames.assign(64, std::vector<uint8_t>(200, 0));
  kqtest::WriteAll(files.dir / "bar.shp", WriteShp(frames, TShpLayout::TiberianDawn));
  const QString temperat = QPath(files.palettes / "TD" / "temperat.pal");
  ExportDialog shown(files);
  TFrmSHPExport &dialog = shown.dialog;
  dialog.Prepare(*sprite, files.dir / "bar.shp");
  ASSERT_TRUE(dialog.Prepared().has_value()) << dialog.StatusLabel->text().toStdString();
  EXPECT_EQ(dialog.LayoutBox->currentText(), QStringLiteral("Tiberian Dawn / Red Alert"));
  EXPECT_TRUE(dialog.FilePaletteRadio->isChecked());
  EXPECT_EQ(dialog.PaletteEdit->text(), temperat);
  EXPECT_EQ(dialog.DefaultsLabel->text(),
            QStringLiteral("Layout and palette preselected: bar.shp is the file being replaced."));
  EXPECT_EQ(dialog.PaletteLabel->text(),
            QStringLiteral("Uses ") + temperat +
                QStringLiteral(": the reader's choice for bar.shp, a Tiberian Dawn "
                               "Unit file, theater Default"));
  EXPECT_EQ(dialog.Prepared()->Layout, TShpLayout::TiberianDawn);

  // Another name: the same file, now as the one beside the sprite.
  dialog.FileEdit->setText(QPath(files.dir / "copy.shp"));
  dialog.Recompute();
  EXPECT_EQ(dialog.DefaultsLabel->text(),
            QStringLiteral("Layout and palette preselected: bar.shp lies beside the sprite under its name."));
  EXPECT_EQ(dialog.Prepared()->Layout, TShpLayout::TiberianDawn);
  // A layout the user chose stays when the name changes; the palette the defaults
  // offered belongs to the other layout, so the reader's choice for the name is taken.
  ChooseLayout(dialog, 0);
  dialog.FolderPaletteRadio->click();
  dialog.FileEdit->setText(QPath(files.dir / "third.shp"));
  dialog.Recompute();
  EXPECT_EQ(dialog.LayoutBox->currentText(), QStringLiteral("Tiberian Sun / Red Alert 2"));
  EXPECT_TRUE(dialog.FolderPaletteRadio->isChecked());
  ASSERT_TRUE(dialog.Prepared().has_value()) << dialog.StatusLabel->text().toStdString();
  EXPECT_EQ(dialog.Prepared()->Palette.File, files.palettes / "TS" / "unittem.pal");
}

TEST(ShpExportCommand, TheMenuItemExportsTheOpenSpriteAndLeavesItUnchanged) {
  App app;
  const fs::path folder = app.dir / "work";
  fs::create_directories(folder);
  // The program's palette folder is the user's one here.
  const fs::path palettes = UserDataDir() / "palette";
  WritePalettes(palettes);
  struct TRemove {
    fs::path Path;
    ~TRemove() { fs::remove_all(Path); }
  } remove{palettes};
  Bar(folder / "bar.kqf")->SaveToFile(folder / "bar.kqf");
  app->OpenFile(folder / "bar.kqf");
  ASSERT_TRUE(app->Export1->isEnabled());
  EXPECT_EQ(app->AsSHP1->text(), QStringLiteral("SHP…"));
  EXPECT_TRUE(app->Export1->actions().contains(app->AsSHP1));
  app.prompts->onDialog = [&](QDialog &d) {
    auto &dialog = dynamic_cast<TFrmSHPExport &>(d);
    EXPECT_EQ(dialog.FileEdit->text(), QPath(folder / "bar.shp"));
    ChooseLayout(dialog, 0);
    dialog.OkButton->click();
  };
  app->AsSHP1->trigger();
  ASSERT_EQ(app.prompts->dialogs, (std::vector<QString>{QStringLiteral("Export As SHP")}));
  TSHP back;
  back.LoadFromFile(folder / "bar.shp");
  EXPECT_EQ(back.SHPType, 2);
  EXPECT_EQ(back.FrameCount(), 64);
  EXPECT_FALSE(app->Ed.Modified);
  EXPECT_EQ(app->Ed.FileName(), (folder / "bar.kqf").string());

  // Cancel writes nothing.
  fs::remove(folder / "bar.shp");
  app.prompts->onDialog = [](QDialog &d) { dynamic_cast<TFrmSHPExport &>(d).CancelButton->click(); };
  app->AsSHP1->trigger();
  EXPECT_FALSE(fs::exists(folder / "bar.shp"));
}

} // namespace
