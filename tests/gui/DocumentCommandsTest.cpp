// New, Open, Reopen, Save, Save As, the save question and the recent-files list, on
// the real main window with its dialogs; every question is answered by the test.
#include "base/FileIO.h"
#include "dialogs/FormNew.h"
#include "dialogs/FormSaveOptions.h"
#include "document/CompanionSave.h"
#include "document/KQLoader.h"
#include "gui/DocumentTestSupport.h"
#include "mainwindow/CanvasWidget.h"
#include "support/FileFaults.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

using namespace kq;
namespace fs = std::filesystem;
using B = TUserPrompts::TButton;
using kqtest::App;
using kqtest::ReadAll;

namespace {

QString Q(const fs::path &p) {
  return QString::fromStdString(p.string());
}

// Answers the New dialog with the given texts and Ok.
std::function<void(QDialog &)> NewAnswers(const char *w, const char *h, const char *frames) {
  return [=](QDialog &d) {
    auto *dialog = qobject_cast<TFrmNew *>(&d);
    if (dialog == nullptr)
      return;
    dialog->WidthEdit->setText(QString::fromLatin1(w));
    dialog->HeightEdit->setText(QString::fromLatin1(h));
    dialog->FrameEdit->setText(QString::fromLatin1(frames));
    dialog->Button2->click();
  };
}

void NewSprite(App &app, const char *w = "12", const char *h = "10", const char *frames = "3") {
  app.prompts->onDialog = NewAnswers(w, h, frames);
  app->New1Click();
  app.prompts->onDialog = nullptr;
}

// A .kqf file of a one-frame sprite at path.
void WriteSprite(const fs::path &path, uint16_t w = 6, uint16_t h = 4, int frames = 1) {
  auto doc = kqtest::PlainSprite(w, h, frames);
  doc->SaveToFile(path);
}

QStringList MenuCaptions(QMenu *menu) {
  QStringList out;
  for (QAction *a : menu->actions())
    out << a->text();
  return out;
}

} // namespace

TEST(DocumentCommands, NewMakesAnUntitledModifiedSpriteOfTheDialogsSize) {
  App app;
  NewSprite(app, "12", "10", "3");
  ASSERT_TRUE(app->Ed.Document);
  EXPECT_EQ(app->Ed.Width(), 12);
  EXPECT_EQ(app->Ed.Height(), 10);
  EXPECT_EQ(app->Ed.Document->FrameCount(), 3);
  for (int f = 0; f < 3; ++f)
    EXPECT_EQ(app->Ed.Document->GetFrame(f).Layers[1].Pixels.size(), 120u);
  EXPECT_TRUE(app->Ed.Modified);
  EXPECT_EQ(app->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [Untitled*] 4x"));
  EXPECT_FALSE(app->SaveButton->isEnabled());
  EXPECT_FALSE(app->Save1->isEnabled());
  EXPECT_TRUE(app->SaveAsButton->isEnabled());
  // Unsaved work from the start: the autosave takes it without waiting for an edit.
  EXPECT_TRUE(app->Recovery->HasChanges());
  EXPECT_TRUE(app->AutosaveQuietTimer->isActive());

  // Cancel in the dialog keeps the sprite (and asks nothing: answering No first).
  app.prompts->answers = {B::No};
  app->New1Click();
  EXPECT_EQ(app->Ed.Width(), 12);
}

TEST(DocumentCommands, SaveQuestionTakesTheTitleAndItsThreeAnswers) {
  App app;
  NewSprite(app);
  // Cancel abandons New; the title was "Save?" while asking and is back afterwards.
  app.prompts->answers = {B::Cancel};
  app.prompts->onDialog = NewAnswers("5", "5", "1");
  app->New1Click();
  ASSERT_EQ(app.prompts->texts.size(), 1u);
  EXPECT_EQ(app.prompts->texts[0], QStringLiteral("Do you want to save <Untitled> before continuing?"));
  EXPECT_EQ(app.prompts->titles[0], QStringLiteral("Save?"));
  EXPECT_EQ(app->ApplicationTitle, QStringLiteral("Untitled"));
  EXPECT_EQ(app->Ed.Width(), 12);
  EXPECT_EQ(app.prompts->dialogs.size(), 1u); // only the first New's dialog

  // Yes on an untitled sprite runs Save As; cancelling it stops New, as nothing was saved.
  app.prompts->answers = {B::Yes};
  app->New1Click();
  EXPECT_EQ(app.prompts->saveStarts.size(), 1u);
  EXPECT_EQ(app->Ed.Width(), 12);
  EXPECT_TRUE(app->Ed.Modified);
  EXPECT_EQ(app.prompts->dialogs.size(), 1u);

  // Yes on a named sprite saves it under its own name, then goes on.
  const fs::path named = app.dir / "named.kqf";
  app.prompts->saveNames = {Q(named)};
  app->SaveAsButtonClick();
  ASSERT_TRUE(fs::exists(named));
  app->SetModified();
  app->Ed.Document->GetFrame(0).Layers[1].Alpha[0] = 0; // a change the save must carry
  app.prompts->answers = {B::Yes};
  app.prompts->onDialog = NewAnswers("7", "7", "1");
  app->New1Click();
  EXPECT_EQ(app->Ed.Width(), 7);
  EXPECT_EQ(LoadSpriteFile(named, false)->GetFrame(0).Layers[1].Alpha[0], 0);
}

TEST(DocumentCommands, CancelOnCloseKeepsTheWindowAndStillWritesTheRecentFiles) {
  App app;
  const fs::path a = app.dir / "a.kqf";
  WriteSprite(a);
  app->OpenFile(a);
  app->SetModified();
  app->show();
  app.prompts->answers = {B::Cancel};
  EXPECT_FALSE(app->close());
  EXPECT_TRUE(app->isVisible());
  const std::vector<uint8_t> bytes = ReadAll(app.dir / "recentfiles");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), a.string() + "\r\n");

  app.prompts->answers = {B::No};
  EXPECT_TRUE(app->close());
}

TEST(DocumentCommands, SaveAsPicksTheFormatByTheExtension) {
  struct Case {
    const char *typed;  // what the user types in the chooser
    const char *target; // the file that must appear
    bool sprite;        // written as .kqf (the document takes the name)
    bool options;       // the options dialog is shown
    bool palette;       // a .p16 file is written beside it
  };
  const Case cases[] = {
      {"plain", "plain.kqf", true, false, false},        {"caps.KQF", "caps.KQF", true, false, false},
      {"shadow.kqs", "shadow.kqs", false, false, false}, {"zbuf.kqz", "zbuf.kqz", false, true, true},
      {"ex.kqx", "ex.kqx", false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    App app;
    NewSprite(app, "8", "8", "2");
    app.prompts->saveNames = {Q(app.dir / c.typed)};
    app.prompts->onDialog = [](QDialog &d) {
      if (auto *options = qobject_cast<TFrmSaveOptions *>(&d))
        options->Button2->click();
    };
    app->SaveAsButtonClick();
    const fs::path target = app.dir / c.target;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::exists(ChangeExtension(target, ".p16")), c.palette);
    EXPECT_EQ(app.prompts->dialogs.size(), c.options ? 2u : 1u); // New, then the options
    // Only the document's own file holds the work; a companion file of another name is
    // an export.
    EXPECT_EQ(app->Ed.Modified, !c.sprite);
    if (c.sprite) {
      EXPECT_EQ(app->Ed.FileName(), target.string());
      EXPECT_TRUE(app->SaveButton->isEnabled());
      EXPECT_EQ(app->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [") +
                                        QString::fromLatin1(c.target) + QStringLiteral("] 4x"));
      EXPECT_EQ(MenuCaptions(app->Reopen1), QStringList{QString::fromLatin1(c.target)});
    } else {
      // A companion file is an export: the sprite stays "Untitled" and unsaveable.
      EXPECT_EQ(app->Ed.FileName(), "Untitled");
      EXPECT_FALSE(app->SaveButton->isEnabled());
      EXPECT_FALSE(app->Save1->isEnabled());
      EXPECT_EQ(app->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [Untitled*] 4x"));
      EXPECT_TRUE(app->RecentFiles.isEmpty());
    }
  }
}

TEST(DocumentCommands, ShadowSaveUsesFixedOptionsAndMatchesTheCore) {
  App app;
  NewSprite(app, "8", "8", "2");
  TKQFFrame &f = app->Ed.Document->GetFrame(0);
  for (size_t i = 0; i < 64; ++i) {
    f.Layers[1].Pixels[i] = static_cast<uint16_t>(i * 999);
    f.Layers[1].Alpha[i] = i % 3 ? 255 : 0;
  }
  f.Dirty = true;
  // The options dialog would change them; it must not be asked.
  app.forms.SaveOptions->HasSideCols->setChecked(false);
  app.prompts->saveNames = {Q(app.dir / "s.kqs")};
  app->SaveAsButtonClick();
  const fs::path reference = app.dir / "ref.kqs";
  SaveCompanionFile(*app->Ed.Document, reference, true, false, false);
  EXPECT_EQ(ReadAll(app.dir / "s.kqs"), ReadAll(reference));
  app.forms.SaveOptions->HasSideCols->setChecked(true);
}

TEST(DocumentCommands, CancelInTheOptionsDialogWritesNothing) {
  App app;
  NewSprite(app);
  const fs::path target = app.dir / "keep.kqz";
  kqtest::WriteAll(target, {1, 2, 3});
  app.prompts->saveNames = {Q(target)};
  app->SaveAsButtonClick(); // the options dialog is cancelled
  EXPECT_EQ(ReadAll(target), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(app.dir / "keep.p16"));
  EXPECT_TRUE(app->Ed.Modified);
  EXPECT_EQ(app.prompts->dialogs.back(), QStringLiteral(" Save Options"));
}

TEST(DocumentCommands, FailedCompanionSaveLeavesTheSpriteModified) {
  App app;
  NewSprite(app);
  // A folder stands where the file should go: the write fails.
  fs::create_directories(app.dir / "busy.kqs");
  app.prompts->saveNames = {Q(app.dir / "busy.kqs")};
  app->RunCommand([&] { app->SaveAsButtonClick(); });
  EXPECT_TRUE(app->Ed.Modified);
  EXPECT_FALSE(app.prompts->texts.empty()); // the error was shown
}

TEST(DocumentCommands, AFailedSaveAsKeepsTheDocumentsName) {
  App app;
  const fs::path named = app.dir / "hero.kqf";
  WriteSprite(named);
  app->OpenFile(named);
  app->SetModified();
  struct Case {
    const char *typed;
    TFileStep step;
  };
  // A new file that cannot take its name (a read-only folder), or cannot reach the disk.
  for (const Case c : {Case{"other.kqf", TFileStep::Rename}, Case{"other.kqf", TFileStep::Sync},
                       Case{"other.kqs", TFileStep::Rename}}) {
    SCOPED_TRACE(c.typed);
    app.prompts->texts.clear();
    app.prompts->saveNames = {Q(app.dir / c.typed)};
    {
      kqtest::FailStep fail(c.step, "", EROFS);
      app->RunCommand([&] { app->SaveAsButtonClick(); });
    }
    EXPECT_EQ(app.prompts->texts.size(), 1u); // the error
    EXPECT_FALSE(fs::exists(app.dir / c.typed));
    EXPECT_EQ(app->Ed.FileName(), named.string());
    EXPECT_TRUE(app->Ed.Modified);
    EXPECT_EQ(app->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [hero.kqf*] 4x"));
    EXPECT_TRUE(app->SaveButton->isEnabled());
    EXPECT_EQ(MenuCaptions(app->Reopen1), QStringList{QStringLiteral("hero.kqf")});
  }
}

TEST(DocumentCommands, RoundTripNewSaveReopenGivesTheSameBytes) {
  App app;
  NewSprite(app, "9", "7", "4");
  const fs::path first = app.dir / "round.kqf";
  app.prompts->saveNames = {Q(first)};
  app->SaveAsButtonClick();
  app->OpenFile(first);
  EXPECT_EQ(app->Ed.Document->FrameCount(), 4);
  EXPECT_EQ(app->Ed.Width(), 9);
  EXPECT_FALSE(app->Ed.Modified);
  const std::vector<uint8_t> saved = ReadAll(first);
  app->SaveButtonClick(); // Save under its own name rewrites the same bytes
  EXPECT_EQ(ReadAll(first), saved);
  const fs::path second = app.dir / "again.kqf";
  app.prompts->saveNames = {Q(second)};
  app->SaveAsButtonClick();
  EXPECT_EQ(ReadAll(first), ReadAll(second));
}

TEST(DocumentCommands, RecentFilesMoveToTopKeepTenAndDropMissingFiles) {
  App app;
  std::vector<fs::path> files;
  for (int i = 0; i < 11; ++i) {
    // Appended, not "f" + ...: GCC 12 at -O3 warns falsely about inserting in front.
    files.push_back(app.dir / std::string("f").append(std::to_string(i)).append(".kqf"));
    WriteSprite(files.back());
  }
  for (int i = 0; i < 3; ++i)
    app->OpenFile(files[static_cast<size_t>(i)]);
  // Opening one that is listed (here in other letter case) moves it to the top, once.
  ASSERT_EQ(app->RecentFiles.size(), 3);
  app->RecentFiles.replace(2, Q(files[0]).toUpper());
  app->OpenFile(files[0]);
  EXPECT_EQ(app->RecentFiles.size(), 3);
  EXPECT_EQ(app->RecentFiles[0], Q(files[0]));
  EXPECT_EQ(MenuCaptions(app->Reopen1), (QStringList{"f0.kqf", "f2.kqf", "f1.kqf"}));

  for (size_t i = 3; i < 11; ++i)
    app->OpenFile(files[i]);
  ASSERT_EQ(app->RecentFiles.size(), 10);
  EXPECT_EQ(app->RecentFiles[0], Q(files[10]));
  EXPECT_FALSE(app->RecentFiles.contains(Q(files[1]))); // the oldest went out
  EXPECT_TRUE(app->RecentFiles.contains(Q(files[2])));

  // A deleted file: clicking it before the next rebuild reports it and changes nothing.
  fs::remove(files[5]);
  app->ReOpenClick(static_cast<int>(app->RecentFiles.indexOf(Q(files[5]))));
  EXPECT_EQ(app.prompts->texts.back(), QStringLiteral("Error: File no longer exists!"));
  EXPECT_EQ(app->RecentFiles.size(), 10);
  EXPECT_EQ(app->Ed.FileName(), files[10].string());
  // The next rebuild drops it.
  app->RebuildReopenMenu();
  EXPECT_EQ(app->RecentFiles.size(), 9);
  EXPECT_EQ(app->Reopen1->actions().size(), 9);

  // Reopen by menu item opens the entry at its tag.
  app->Reopen1->actions().at(2)->trigger();
  EXPECT_EQ(app->Ed.FileName(), app->RecentFiles[0].toStdString());

  // Stored with CR LF on close; read back by the next run.
  app.prompts->answers = {B::No};
  app->close();
  App next;
  next->RecentFilesPath = app.dir / "recentfiles";
  next->LoadRecentFiles();
  EXPECT_EQ(next->RecentFiles, app->RecentFiles);
  EXPECT_TRUE(next->Reopen1->isEnabled());
}

TEST(DocumentCommands, FailedLoadLeavesNoDocumentAndCommandsDoNothing) {
  App app;
  const fs::path bad = app.dir / "bad.kqf";
  kqtest::WriteAll(bad, std::vector<uint8_t>(64, 0x55)); // wrong magic
  WriteSprite(app.dir / "good.kqf");
  app->OpenFile(app.dir / "good.kqf");
  app->RunCommand([&] { app->OpenFile(bad); });
  EXPECT_FALSE(app->Ed.Document);
  ASSERT_FALSE(app.prompts->texts.empty());
  EXPECT_EQ(app.prompts->texts.back(), QStringLiteral("The file is not a KQ sprite file."));
  EXPECT_EQ(app->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0"));
  // Save and Save As stay enabled from before, but act on nothing; so do the zoom
  // buttons and the Edit and Selection commands.
  app->SaveButtonClick();
  app->SaveAsButtonClick();
  EXPECT_TRUE(app.prompts->saveStarts.empty());
  const auto zoom = app->Ed.Zoom;
  app->ZoomInButtonClick();
  app->ZoomOutButtonClick();
  app->OriginalSizeButtonClick();
  EXPECT_EQ(app->Ed.Zoom, zoom);
  app->SelectAll1Click();
  app->Cut1Click();
  app->Undo1Click();
  app->Redo1Click();
  EXPECT_TRUE(app->Ed.SelectionRect.Empty());
  EXPECT_EQ(app->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0"));
}

TEST(DocumentCommands, SaveAsOffersTheLastFilterAndTheDocumentsName) {
  App app;
  const fs::path a = app.dir / "sprite.kqf";
  WriteSprite(a);
  app->OpenFile(a);
  app.prompts->saveNames = {QString()};
  app->SaveAsButtonClick();
  ASSERT_EQ(app.prompts->saveStarts.size(), 1u);
  EXPECT_EQ(app.prompts->saveStarts[0], Q(app.dir / "sprite"));
  app->SaveDialogFilterIndex = 2;
  app->SaveAsButtonClick();
  EXPECT_EQ(app.prompts->saveFilterIndex, 2);
}
