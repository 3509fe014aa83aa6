// The names a PNG series export offers and writes, and the files it would replace.
#include "document/PngSeriesNames.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using kq::ExistingSeriesFiles;
using kq::FirstFileOfSeries;
using kq::OfferedSeriesName;
namespace fs = std::filesystem;

TEST(PngSeriesNames, OfferedNamesKeepTheirStemApartFromTheNumbers) {
  // A stem ending in a letter takes the digits directly; one ending in a digit, like s1, gets an
  // underscore so its digit stays apart from the frame number.
  EXPECT_EQ(OfferedSeriesName("d/tank.kqf"), fs::path("d/tank0000.png"));
  EXPECT_EQ(OfferedSeriesName("d/s1.kqz"), fs::path("d/s1_0000.png"));
  EXPECT_EQ(OfferedSeriesName("d/unit.v2.kqf"), fs::path("d/unit.v2_0000.png"));
  EXPECT_EQ(OfferedSeriesName("Untitled"), fs::path("Untitled0000.png"));
  // An empty stem leaves just the number.
  EXPECT_EQ(OfferedSeriesName("d/.kqf"), fs::path("d/0000.png"));
}

TEST(PngSeriesNames, ATypedNameBecomesTheFirstFileOfItsSeries) {
  // A name already ending in four digits and .png keeps its case. .PNG after other text becomes
  // .png. A name without .png, like hero.v2, takes the digits after the whole name.
  const std::pair<const char *, const char *> cases[] = {
      {"d/hero0000.png", "d/hero0000.png"}, {"d/hero0000.PNG", "d/hero0000.PNG"},
      {"d/hero.png", "d/hero0000.png"},     {"d/hero.PNG", "d/hero0000.png"},
      {"d/hero", "d/hero0000.png"},         {"d/hero.v2", "d/hero.v20000.png"},
      {"d/0000.png", "d/0000.png"}};
  for (const auto &[typed, first] : cases)
    EXPECT_EQ(FirstFileOfSeries(typed), fs::path(first)) << typed;
}

TEST(PngSeriesNames, CountsTheFilesAnExportWouldReplace) {
  kqtest::TempDir dir;
  for (const char *name : {"t0000.png", "t0000z.png", "t0002s.png", "t0003.png", "other0000.png"})
    kqtest::WriteAll(dir / name, {1});
  // Three frames cover t0000.png, t0000z.png and t0002s.png; four add t0003.png. other0000.png
  // belongs to no t series.
  EXPECT_EQ(ExistingSeriesFiles(dir / "t0000.png", 3), 3);
  EXPECT_EQ(ExistingSeriesFiles(dir / "t0000.png", 4), 4);
  EXPECT_EQ(ExistingSeriesFiles(dir / "u0000.png", 4), 0);
}

} // namespace
