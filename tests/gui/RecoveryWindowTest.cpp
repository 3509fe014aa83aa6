// Recovery copies on the real main window: when autosave writes, waits and reports,
// what removes a copy, the start-up offer with Restore and Discard, and the options.
#include "dialogs/FormRecover.h"
#include "dialogs/FormSaveOptions.h"
#include "document/KQLoader.h"
#include "gui/DocumentTestSupport.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/StartupOptions.h"
#include "recovery/RecoveryFiles.h"
#include "recovery/RecoveryStore.h"
#include "support/FileFaults.h"
#include "widgets/ElidedLabel.h"
#include "widgets/PathText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
namespace fs = std::filesystem;
using B = TUserPrompts::TButton;
using kqtest::App;
using kqtest::ReadAll;

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i)
    QApplication::processEvents();
}

// A window with its recovery copies under the test's folder and a three-frame sprite
// named after a file, shown.
struct Editor : App {
  fs::path root = dir / "recovery";
  fs::path sprite = dir / "hero.kqf";
  Editor() {
    forms.Main->SetRecoveryDir(root);
    kqtest::PlainSprite(6, 5, 3, 2)->SaveToFile(sprite);
    main().OpenFile(sprite);
  }
  // A change to frame 2, made as an edit makes it.
  void Change(uint16_t colour = 0x1234) {
    main().FrameBar->setValue(2);
    TKQFFrame &frame = *main().Ed.Frame;
    std::fill(frame.Layers[1].Pixels.begin(), frame.Layers[1].Pixels.end(), colour);
    frame.Dirty = true;
    main().SetModified();
  }
  // Runs the autosave timer's handler and the copy to its end.
  void Autosave() {
    main().AutosaveTimerTimer();
    for (int i = 0; i < 1000 && main().Recovery->Busy(); ++i) {
      main().Recovery->WaitForWriter();
      main().AutosaveStepTimerTimer();
    }
  }
  fs::path Copy() const { return forms.Main->Recovery->CopyFile(); }
  bool HasCopy() const { return !Copy().empty() && fs::exists(Copy()); }
};

// The folder holds a copy with its description.
bool HoldsCopy(const fs::path &folder) {
  return fs::exists(folder) && RecoveryFiles::List(folder).Newest.has_value();
}

// A copy as an editor that died leaves it, of doc under the name it had.
fs::path LeaveCopy(const fs::path &root, TKQF &doc, const std::string &name, int frame) {
  TRecoverySession s(root);
  s.FrameChanged(nullptr);
  s.Begin(doc);
  const TRecoveryInfo info = TRecoveryInfo::For(name, frame, 1700000000);
  for (;;) {
    const auto p = s.Step(doc, info, std::chrono::seconds(1));
    if (p == TRecoverySession::TProgress::Written)
      break;
    EXPECT_NE(p, TRecoverySession::TProgress::Failed);
    if (p == TRecoverySession::TProgress::Failed)
      break;
    s.WaitForWriter();
  }
  return s.Folder();
}

TEST(RecoveryWindow, AChangeIsCopiedOnceTheTimerFiresAndNotBefore) {
  Editor e;
  e.Autosave(); // nothing changed yet
  EXPECT_FALSE(e.HasCopy());
  EXPECT_FALSE(e->AutosaveQuietTimer->isActive());
  e.Change();
  EXPECT_TRUE(e->AutosaveQuietTimer->isActive());
  EXPECT_EQ(e->AutosaveQuietTimer->interval(), 5000);
  EXPECT_EQ(e->AutosaveTimer->interval(), 60000);
  EXPECT_FALSE(e.HasCopy());
  e.Autosave();
  ASSERT_TRUE(e.HasCopy());
  auto copy = TKQF::CreateFromFile(e.Copy(), false);
  EXPECT_EQ(copy->GetFrame(2).Layers[1].Pixels, e->Ed.Document->GetFrame(2).Layers[1].Pixels);
  EXPECT_EQ(copy->FrameCount(), 3);
  const std::vector<uint8_t> info = ReadAll(e->Recovery->InfoFile());
  const TRecoveryInfo read = TRecoveryInfo::Parse(
      std::string_view(reinterpret_cast<const char *>(info.data()), info.size()), "info");
  EXPECT_EQ(read.FileName, e.sprite.string());
  EXPECT_EQ(read.Format, "kqf");
  EXPECT_EQ(read.CurrentFrame, 2);
  EXPECT_GT(read.Time, 0);

  e->SetAutosaveInterval(7);
  EXPECT_EQ(e->AutosaveTimer->interval(), 7000);
}

TEST(RecoveryWindow, NoCopyIsTakenWhileAButtonIsDownOnTheCanvas) {
  Editor e;
  e->show();
  e.Change();
  QTest::mousePress(e->EditingPanel, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(e->CanvasMouseDown());
  e->AutosaveTimerTimer();
  EXPECT_FALSE(e->Recovery->Busy());
  QTest::mouseRelease(e->EditingPanel, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(e->CanvasMouseDown());
  Settle(); // the copy that waited starts once the release was handled
  EXPECT_TRUE(e->Recovery->Busy() || e.HasCopy());
  e.Autosave();
  EXPECT_TRUE(e.HasCopy());

  // A quick second press comes as a double click and holds autosave back the same way.
  QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(4, 4), e->EditingPanel->mapToGlobal(QPointF(4, 4)),
                    Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(e->EditingPanel, &press);
  EXPECT_TRUE(e->CanvasMouseDown());
  QTest::mouseRelease(e->EditingPanel, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_FALSE(e->CanvasMouseDown());
}

TEST(RecoveryWindow, SavingClosingAndACleanExitRemoveTheCopy) {
  Editor e;
  e.Change();
  e.Autosave();
  ASSERT_TRUE(e.HasCopy());
  const fs::path folder = e->Recovery->Folder();

  // A cancelled companion save keeps it; a real save removes it.
  e->SaveFile(e.dir / "hero.kqz");
  EXPECT_TRUE(e.HasCopy());
  e->SaveButtonClick();
  EXPECT_FALSE(HoldsCopy(folder));

  // Closing the document (No to the save question) removes it.
  e.Change(0x2222);
  e.Autosave();
  ASSERT_TRUE(e.HasCopy());
  e.prompts->answers = {B::No};
  e->ReOpenClick(0);
  EXPECT_FALSE(HoldsCopy(folder));

  // Cancel on closing the window keeps it; a clean exit removes the whole folder.
  e.Change(0x3333);
  e.Autosave();
  e->show();
  e.prompts->answers = {B::Cancel};
  EXPECT_FALSE(e->close());
  EXPECT_TRUE(e.HasCopy());
  e.prompts->answers = {B::No};
  EXPECT_TRUE(e->close());
  EXPECT_FALSE(fs::exists(folder));
}

TEST(RecoveryWindow, AFailingAutosaveIsSaidOnceInFullAndKeepsTheChanges) {
  Editor e;
  e->show();
  e->resize(500, 400); // too narrow for the whole message
  kqtest::WriteAll(e.dir / "blocked", {1});
  // A file where a folder must go, and a long path in the message.
  e->SetRecoveryDir(e.dir / "blocked" / std::string(120, 'x') / "recovery");
  e.Change();
  e.Autosave();
  ASSERT_TRUE(e->AutosaveStatus->isVisibleTo(&e.main()));
  const QString message = e->AutosaveStatus->FullText();
  EXPECT_TRUE(message.startsWith(QStringLiteral("Autosave failed: "))) << message.toStdString();
  EXPECT_TRUE(message.contains(FromPath(e.dir / "blocked"))) << message.toStdString();
  Settle();
  // Cut off in the status bar, whole in its tooltip and, this first time, in a message.
  EXPECT_FALSE(e->AutosaveStatus->Whole()) << e->AutosaveStatus->text().toStdString();
  EXPECT_TRUE(e->AutosaveStatus->text().endsWith(QStringLiteral("…")));
  EXPECT_LE(e->AutosaveStatus->geometry().right(), e->statusBar()->width());
  EXPECT_TRUE(e->AutosaveStatus->toolTip().startsWith(message));
  EXPECT_TRUE(e->AutosaveStatus->toolTip().contains(QStringLiteral("There is no recovery copy")));
  ASSERT_EQ(e.prompts->texts.size(), 1u);
  EXPECT_TRUE(e.prompts->texts[0].startsWith(message));
  EXPECT_TRUE(e->Recovery->HasChanges());
  // Later failures of the run: no further message.
  e.Change(0x5555);
  e.Autosave();
  e->DiscardRecoveryCopy();
  e.Change(0x6666);
  e.Autosave();
  EXPECT_EQ(e.prompts->texts.size(), 1u);

  e->SetRecoveryDir(e.root);
  e.Change(0x4444);
  e.Autosave();
  EXPECT_TRUE(e.HasCopy());
  EXPECT_FALSE(e->AutosaveStatus->isVisibleTo(&e.main()));
}

TEST(RecoveryWindow, ACompanionExportLeavesTheWorkUnsavedAndItsCopy) {
  Editor e;
  e.prompts->onDialog = [](QDialog &d) {
    if (auto *options = qobject_cast<TFrmSaveOptions *>(&d))
      options->Button2->click();
  };
  e.Change();
  e.Autosave();
  ASSERT_TRUE(e.HasCopy());
  for (const char *name : {"hero-export.kqs", "hero.kqz"}) {
    SCOPED_TRACE(name);
    e->SaveFile(e.dir / name);
    EXPECT_TRUE(fs::exists(e.dir / name));
    EXPECT_TRUE(e->Ed.Modified);
    EXPECT_EQ(e->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [hero.kqf*] 4x"));
    EXPECT_TRUE(e.HasCopy());
  }
  // A sprite opened from a companion file and saved to it: that is its own file.
  e->OpenFile(e.dir / "hero.kqz");
  e.Change(0x7777);
  e.Autosave();
  ASSERT_TRUE(e.HasCopy());
  e->SaveButtonClick();
  EXPECT_FALSE(e->Ed.Modified);
  EXPECT_FALSE(e.HasCopy());
}

TEST(RecoveryWindow, TheCopyGoesOnlyOnceTheSaveIsOnTheDisk) {
  Editor e;
  e.Change();
  e.Autosave();
  ASSERT_TRUE(e.HasCopy());
  // The new file is in place but its folder cannot be flushed: not yet safe.
  {
    kqtest::FailStep fail(TFileStep::SyncFolder, e.dir.path().filename().string(), EIO);
    e->RunCommand([&] { e->SaveButtonClick(); });
  }
  EXPECT_EQ(e.prompts->texts.size(), 1u);
  EXPECT_TRUE(e->Ed.Modified);
  EXPECT_TRUE(e.HasCopy());
  e->SaveButtonClick();
  EXPECT_FALSE(e->Ed.Modified);
  EXPECT_FALSE(e.HasCopy());
}

struct Offer : ::testing::Test {
  App app;
  fs::path root = app.dir / "recovery";
  fs::path original = app.dir / "walk.kqz";
  std::unique_ptr<TKQF> doc = kqtest::MakeSprite(8, 6, {2, 3, 1}, [](int f, int l) {
    return kqtest::LayerFill{static_cast<uint16_t>(f * 100 + l), static_cast<uint8_t>(40 * l)};
  });
  Offer() { app->SetRecoveryDir(root); }
};

TEST_F(Offer, RestoreOpensTheCopyUnderItsOwnNameAsModified) {
  doc->GetFrame(1).ZBuffer.assign(doc->PlaneSize(), 42);
  const fs::path left = LeaveCopy(root, *doc, original.string(), 2);
  std::vector<QString> rows;
  app.prompts->onDialog = [&](QDialog &d) {
    auto *dialog = qobject_cast<TFrmRecover *>(&d);
    if (dialog == nullptr)
      return; // the save options dialog at the end
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Restore Unsaved Work"));
    EXPECT_TRUE(dialog->RestoreButton->isDefault());
    for (int i = 0; i < dialog->CopyList->count(); ++i)
      rows.push_back(dialog->CopyList->item(i)->text());
    EXPECT_FALSE(dialog->CopyList->item(0)->icon().isNull());
    dialog->RestoreButton->click();
  };
  app->OfferRecoveryCopies();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("walk.kqz\n") + FromPath(app.dir.path()) +
                                 QStringLiteral("\nAutosaved ")));
  EXPECT_TRUE(rows[0].endsWith(QStringLiteral(" - 8 x 6, 3 frames"))) << rows[0].toStdString();

  ASSERT_TRUE(app->Ed.Document);
  EXPECT_EQ(app->Ed.FileName(), original.string());
  EXPECT_TRUE(app->Ed.Modified);
  EXPECT_EQ(app->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [walk.kqz*] 4x"));
  EXPECT_EQ(app->FrameBar->value(), 2);
  EXPECT_TRUE(app->SaveButton->isEnabled());
  for (int f = 0; f < 3; ++f) {
    TKQFFrame &a = app->Ed.Document->GetFrame(f);
    TKQFFrame &b = doc->GetFrame(f);
    ASSERT_EQ(a.LayerCount(), b.LayerCount());
    for (int l = 1; l <= a.LayerCount(); ++l) {
      EXPECT_EQ(a.Layers[size_t(l)].Pixels, b.Layers[size_t(l)].Pixels);
      EXPECT_EQ(a.Layers[size_t(l)].Alpha, b.Layers[size_t(l)].Alpha);
    }
  }
  EXPECT_EQ(app->Ed.Document->GetFrame(1).ZBuffer, doc->GetFrame(1).ZBuffer);
  // The copy now belongs to this editor: nothing is offered twice, and it stays safe
  // until the work is saved.
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(app->Recovery->CopyFile()));
  EXPECT_TRUE(TRecoveryStore(root).LeftCopies().empty());
  // Save writes where the sprite belongs, in its format (through the options dialog).
  app->SaveButtonClick();
  EXPECT_EQ(app.prompts->dialogs.back(), QStringLiteral(" Save Options"));
}

TEST_F(Offer, DiscardAsksThenDeletesAndDamagedCopiesAreKeptAside) {
  const fs::path a = LeaveCopy(root, *doc, "Untitled", 0);
  const fs::path broken = LeaveCopy(root, *doc, original.string(), 0);
  kqtest::WriteAll(broken / RecoveryFiles::CopyName(1), {'K', 'Q', 'F', 0, 1});
  int shown = 0;
  app.prompts->answers = {B::Ok, B::No, B::Yes}; // the damaged copy's report, then two Discards
  app.prompts->onDialog = [&](QDialog &d) {
    auto *dialog = qobject_cast<TFrmRecover *>(&d);
    ASSERT_NE(dialog, nullptr);
    ++shown;
    ASSERT_EQ(dialog->CopyList->count(), 1);
    EXPECT_TRUE(dialog->CopyList->item(0)->text().startsWith(QStringLiteral("Untitled\nnever saved\n")));
    dialog->DiscardButton->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(fs::exists(a));
    dialog->DiscardButton->click();
    EXPECT_FALSE(dialog->isVisible()); // nothing left to decide on
  };
  app->OfferRecoveryCopies();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(app->Ed.Document);
  ASSERT_EQ(app.prompts->texts.size(), 3u);
  // The damaged copy was reported first and moved where nothing deletes it.
  EXPECT_TRUE(
      app.prompts->texts[0].startsWith(QStringLiteral("The recovery copy of walk.kqz cannot be read: ")))
      << app.prompts->texts[0].toStdString();
  EXPECT_TRUE(app.prompts->texts[0].contains(FromPath(root / RecoveryFiles::Damaged)));
  EXPECT_EQ(app.prompts->texts[1], QStringLiteral("Discard the unsaved changes to Untitled? They cannot be "
                                                  "brought back."));
  EXPECT_FALSE(fs::exists(broken));
  EXPECT_TRUE(fs::exists(root / RecoveryFiles::Damaged / broken.filename() / RecoveryFiles::CopyName(1)));
  // Close keeps the copies for the next start.
  LeaveCopy(root, *doc, original.string(), 0);
  app.prompts->onDialog = [](QDialog &d) { static_cast<TFrmRecover &>(d).CloseButton->click(); };
  app->OfferRecoveryCopies();
  EXPECT_FALSE(app->Ed.Document);
  EXPECT_EQ(TRecoveryStore(root).LeftCopies().size(), 1u);
}

TEST_F(Offer, ACopyThatFailsToLoadLeavesTheOpenSpriteAlone) {
  const fs::path left = LeaveCopy(root, *doc, original.string(), 0);
  // Readable enough to be offered (a preview reads the first frame only), not in full.
  std::vector<uint8_t> bytes = ReadAll(left / RecoveryFiles::CopyName(1));
  bytes.insert(bytes.end(), {9, 9, 9});
  kqtest::WriteAll(left / RecoveryFiles::CopyName(1), bytes);
  kqtest::Present(*app.forms.Main, kqtest::PlainSprite(3, 3, 1));
  app.prompts->onDialog = [](QDialog &d) { static_cast<TFrmRecover &>(d).RestoreButton->click(); };
  app->OfferRecoveryCopies();
  EXPECT_EQ(app->Ed.Width(), 3);
  ASSERT_EQ(app.prompts->texts.size(), 1u);
  EXPECT_TRUE(app.prompts->texts[0].contains(QStringLiteral("cannot be read")))
      << app.prompts->texts[0].toStdString();
  EXPECT_TRUE(fs::exists(root / RecoveryFiles::Damaged / left.filename() / RecoveryFiles::CopyName(1)));
}

TEST_F(Offer, CopiesThatCannotBeReadNowStayWhereTheyAreAndAreSaidSo) {
  const fs::path left = LeaveCopy(root, *doc, original.string(), 0);
  const fs::path copy = left / RecoveryFiles::CopyName(1);
  int shown = 0;
  bool outOfMemory = false; // once offered, the whole copy does not fit in memory
  std::unique_ptr<kqtest::FailStep> noMemory;
  app.prompts->onDialog = [&](QDialog &d) {
    ++shown;
    if (outOfMemory)
      noMemory = std::make_unique<kqtest::FailStep>(TFileStep::Read, copy.filename().string(), ENOMEM);
    static_cast<TFrmRecover &>(d).RestoreButton->click();
  };
  // Listed, but its copy cannot be opened now: said, not offered, not moved.
  {
    kqtest::FailStep fail(TFileStep::Open, copy.filename().string(), EACCES);
    app->OfferRecoveryCopies();
  }
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(app.prompts->texts.size(), 1u);
  EXPECT_TRUE(
      app.prompts->texts[0].startsWith(QStringLiteral("The recovery copy of walk.kqz cannot be read now: ")))
      << app.prompts->texts[0].toStdString();
  EXPECT_TRUE(app.prompts->texts[0].contains(QStringLiteral("Permission denied")));
  EXPECT_TRUE(app.prompts->texts[0].contains(QStringLiteral("will be offered again")));
  EXPECT_TRUE(fs::exists(copy));

  // Offered, then the whole copy does not fit in memory: it stays for the next start.
  outOfMemory = true;
  app->OfferRecoveryCopies();
  outOfMemory = false;
  noMemory.reset();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(app->Ed.Document);
  ASSERT_EQ(app.prompts->texts.size(), 2u);
  EXPECT_TRUE(app.prompts->texts[1].contains(QStringLiteral("there is not enough memory to read the ")))
      << app.prompts->texts[1].toStdString();
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(root / RecoveryFiles::Damaged));

  // A folder that cannot be examined is named.
  {
    kqtest::FailStep fail(TFileStep::List, root.filename().string(), EIO);
    app->OfferRecoveryCopies();
  }
  ASSERT_EQ(app.prompts->texts.size(), 3u);
  EXPECT_TRUE(app.prompts->texts[2].contains(QStringLiteral("The recovery folder ") + FromPath(root) +
                                             QStringLiteral(" cannot be read")))
      << app.prompts->texts[2].toStdString();

  // Once the trouble passed, it is restored.
  app->OfferRecoveryCopies();
  EXPECT_EQ(shown, 2);
  ASSERT_TRUE(app->Ed.Document);
  EXPECT_EQ(app->Ed.FileName(), original.string());
}

TEST(StartupOptions, AutosaveIntervalFromTheCommandLineIsCheckedAndKept) {
  struct Case {
    QStringList args;
    bool ok;
    std::optional<int> interval;
    QString file;
  };
  const std::vector<Case> cases = {
      {{}, true, std::nullopt, {}},
      {{QStringLiteral("a.kqf")}, true, std::nullopt, QStringLiteral("a.kqf")},
      {{QStringLiteral("--autosave-interval"), QStringLiteral("5"), QStringLiteral("b.kqz")},
       true,
       5,
       QStringLiteral("b.kqz")},
      {{QStringLiteral("--autosave-interval=300")}, true, 300, {}},
      {{QStringLiteral("--autosave-interval"), QStringLiteral("4")}, false, std::nullopt, {}},
      {{QStringLiteral("--autosave-interval"), QStringLiteral("ten")}, false, std::nullopt, {}},
      {{QStringLiteral("--autosave-interval=86400")}, true, 86400, {}},
      {{QStringLiteral("--autosave-interval=86401")}, false, std::nullopt, {}},
  };
  for (const Case &c : cases) {
    QCommandLineParser parser;
    TStartupOptions::Declare(parser);
    ASSERT_TRUE(parser.parse(QStringList{QStringLiteral("KQ_Workshop")} + c.args));
    TStartupOptions options;
    QString error;
    EXPECT_EQ(TStartupOptions::Read(parser, options, error), c.ok) << c.args.join(' ').toStdString();
    EXPECT_EQ(error.isEmpty(), c.ok);
    if (c.ok) {
      EXPECT_EQ(options.AutosaveInterval, c.interval);
      EXPECT_EQ(options.File, c.file);
    }
  }
  QCommandLineParser parser;
  TStartupOptions::Declare(parser);
  EXPECT_TRUE(parser.helpText().contains(QStringLiteral("--autosave-interval <SECONDS>")));

  kqtest::TempDir dir;
  const fs::path ini = dir / "settings.ini";
  EXPECT_EQ(AutosaveIntervalSetting(ini, std::nullopt), 60);
  EXPECT_EQ(AutosaveIntervalSetting(ini, 30), 30);
  EXPECT_EQ(AutosaveIntervalSetting(ini, std::nullopt), 30); // kept for later starts
  kqtest::WriteAll(ini, {'[', 'A', 'u', 't', 'o', 's', 'a', 'v', 'e', ']', '\n', 'I', 'n', 't', 'e',
                         'r', 'v', 'a', 'l', 'S', 'e', 'c', 'o', 'n', 'd', 's',  '=', '2', '\n'});
  EXPECT_EQ(AutosaveIntervalSetting(ini, std::nullopt), 60); // a stored value below 5 is not used
  const std::string huge = "[Autosave]\nIntervalSeconds=3000000\n";
  kqtest::WriteAll(ini, std::vector<uint8_t>(huge.begin(), huge.end()));
  EXPECT_EQ(AutosaveIntervalSetting(ini, std::nullopt), 60); // nor one past a day
}

} // namespace
