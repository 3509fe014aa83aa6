// File > Export > As PNGs and File > Import > From PNGs on the real window, with the
// file choices, the save question and the progress answered by the test.
#include "document/PngIO.h"
#include "document/PngSeries.h"
#include "gui/DocumentTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

using namespace kq;
namespace fs = std::filesystem;
using B = TUserPrompts::TButton;
using kqtest::App;
using kqtest::QPath;

namespace {

std::set<std::string> Files(const fs::path &dir) {
  std::set<std::string> out;
  for (const auto &entry : fs::directory_iterator(dir))
    out.insert(entry.path().filename().string());
  return out;
}

// A sprite of three frames in folder/tank.kqf, opened in the window.
void OpenTank(App &app, const fs::path &folder) {
  fs::create_directories(folder);
  auto doc = kqtest::MakeSprite(6, 4, {1, 2, 1}, [](int f, int l) {
    return kqtest::LayerFill{static_cast<uint16_t>(0x1234 * (f + 1) + l),
                             static_cast<uint8_t>(l == 1 ? 255 : 0)};
  });
  doc->GetFrame(1).SideCols.assign(doc->PlaneSize(), 0);
  doc->GetFrame(1).SideCols[3] = 1;
  doc->SaveToFile(folder / "tank.kqf");
  app->OpenFile(folder / "tank.kqf");
}

} // namespace

TEST(PngSeriesCommands, ExportWritesNineFilesForThreeFramesAndLeavesTheSpriteAlone) {
  App app;
  const fs::path folder = app.dir / "work";
  OpenTank(app, folder);
  EXPECT_TRUE(app->Export1->isEnabled());
  app.prompts->saveNames = {QPath(folder / "tank0000.png")};
  app->AsPNG1->trigger();
  ASSERT_EQ(app.prompts->saveStarts.size(), 1u);
  EXPECT_EQ(app.prompts->saveStarts[0], QPath(folder / "tank0000.png")) << "the offered name";
  std::set<std::string> expected = {"tank.kqf"};
  for (const char *n : {"0000", "0001", "0002"})
    for (const char *suffix : {"", "s", "z"})
      expected.insert(std::string("tank") + n + suffix + ".png");
  EXPECT_EQ(Files(folder), expected);
  EXPECT_EQ(app.prompts->progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(app->Ed.FileName(), (folder / "tank.kqf").string());
  EXPECT_FALSE(app->Ed.Modified);
  // No side colours in frame 0: its side image is black with the sprite's alpha.
  const Image side = LoadPng(folder / "tank0000s.png");
  EXPECT_EQ(side.pixel(0, 0), MakeARGB(255, 0, 0, 0));
  EXPECT_EQ(LoadPng(folder / "tank0001s.png").pixel(3, 0), MakeARGB(255, 0, 255, 0));

  // A name typed without ".png" is a base; a stop part way writes nothing.
  app.prompts->saveNames = {QPath(folder / "other")};
  app.prompts->stopProgressAt = 2;
  app->AsPNG1->trigger();
  EXPECT_EQ(Files(folder), expected);
  app.prompts->stopProgressAt = -1;
  app.prompts->saveNames = {QPath(folder / "other")};
  app->AsPNG1->trigger();
  EXPECT_TRUE(fs::exists(folder / "other0002z.png"));

  // Cancelled: nothing.
  const auto before = Files(folder);
  app->AsPNG1->trigger();
  EXPECT_EQ(Files(folder), before);
}

TEST(PngSeriesCommands, ImportMakesAnUntitledModifiedSpriteOfTheSeries) {
  App app;
  const fs::path folder = app.dir / "work";
  OpenTank(app, folder);
  ExportPngSeries(*app->Ed.Document, folder / "s0000.png");
  fs::copy_file(folder / "s0001.png", folder / "s0004.png"); // after the gap: ignored
  // Chosen at 0001: the series still starts at 0000.
  app.prompts->openNames = {QPath(folder / "s0001.png")};
  app->FromPNGs1->trigger();
  ASSERT_TRUE(app->Ed.Document);
  EXPECT_EQ(app->Ed.Document->FrameCount(), 3);
  EXPECT_EQ(app->Ed.FileName(), "Untitled");
  EXPECT_TRUE(app->Ed.Modified);
  EXPECT_EQ(app->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [Untitled*] 4x"));
  EXPECT_FALSE(app->SaveButton->isEnabled());
  EXPECT_FALSE(app->Save1->isEnabled());
  EXPECT_TRUE(app->SaveAsButton->isEnabled());
  EXPECT_TRUE(app->Recovery->HasChanges()); // the autosave takes the imported sprite
  EXPECT_TRUE(app->AutosaveQuietTimer->isActive());
  EXPECT_EQ(app->Ed.Document->GetFrame(1).SideCols[3], 255);
  EXPECT_EQ(app->Ed.Document->GetFrame(1).LayerCount(), 1);
  EXPECT_EQ(app.prompts->openFilters,
            std::vector<QString>{QStringLiteral("Portable Network Graphics (*0000.png)")});
  EXPECT_EQ(app.prompts->progress.back(), (std::pair<int, int>{3, 3}));
}

TEST(PngSeriesCommands, ImportAsksToSaveFirstAndAFailureKeepsTheOpenSprite) {
  App app;
  const fs::path folder = app.dir / "work";
  OpenTank(app, folder);
  ExportPngSeries(*app->Ed.Document, folder / "s0000.png");
  fs::copy_file(folder / "s0001.png", folder / "gap0001.png");
  app->SetModified();
  TKQF *open = app->Ed.Document.get();

  // Cancel at the question: no chooser.
  app.prompts->answers = {B::Cancel};
  app->FromPNGs1->trigger();
  EXPECT_TRUE(app.prompts->openFilters.empty());
  ASSERT_EQ(app.prompts->texts.size(), 1u);
  EXPECT_EQ(app.prompts->texts[0], QStringLiteral("Do you want to save <tank.kqf> before continuing?"));

  // No, then a series without its 0000: reported, the sprite stays open and modified.
  app.prompts->answers = {B::No};
  app.prompts->openNames = {QPath(folder / "gap0001.png")};
  app->FromPNGs1->trigger();
  ASSERT_EQ(app.prompts->texts.size(), 3u);
  EXPECT_TRUE(app.prompts->texts[2].contains(QStringLiteral("gap0000.png")))
      << app.prompts->texts[2].toStdString();
  EXPECT_EQ(app->Ed.Document.get(), open);
  EXPECT_TRUE(app->Ed.Modified);

  // A damaged image likewise; and a stop part way.
  kqtest::WriteAll(folder / "bad0000.png", {0x89, 'P', 'N', 'G'});
  app.prompts->answers = {B::No};
  app.prompts->openNames = {QPath(folder / "bad0000.png")};
  app->FromPNGs1->trigger();
  EXPECT_EQ(app.prompts->texts.size(), 5u);
  app.prompts->answers = {B::No};
  app.prompts->openNames = {QPath(folder / "s0000.png")};
  app.prompts->stopProgressAt = 2;
  app->FromPNGs1->trigger();
  EXPECT_EQ(app.prompts->texts.size(), 6u) << "a stop is no error";
  EXPECT_EQ(app->Ed.Document.get(), open);
  EXPECT_EQ(app->Ed.FileName(), (folder / "tank.kqf").string());

  // Cancel in the chooser: nothing.
  app.prompts->answers = {B::No};
  app->FromPNGs1->trigger();
  EXPECT_EQ(app->Ed.Document.get(), open);
}
