/*
 * Checks that FirstFrameImage opens a sprite file and returns its first frame's composite as an
 * ARGB image of the canvas size. It must throw an Error for a document without frames or with a
 * canvas too large for a preview.
 */
#include "document/FirstFrameImage.h"

#include "base/Error.h"
#include "document/ChannelFile.h"
#include "document/KQF.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kq;

namespace {

// Returns the message of the Error that FirstFrameImage throws, or "no error" when it succeeds;
// exceptions of other types pass through.
std::string ErrorOf(const std::filesystem::path &file) {
  try {
    FirstFrameImage(file);
  } catch (const Error &e) {
    return e.what();
  }
  return "no error";
}

} // namespace

TEST(FirstFrameImage, TakesTheFirstFramesComposite) {
  kqtest::TempDir dir;
  TKQF doc(3, 2);
  doc.AddFrames(2);
  for (int f = 0; f < 2; ++f) {
    TKQFLayer &layer = doc.GetFrame(f).Layers[1];
    doc.EnsureLayerPlanes(layer);
    layer.Pixels.assign(6, f == 0 ? 0xF800 : 0x001F);
    layer.Alpha.assign(6, 255);
    layer.Alpha[5] = 0;
    doc.GetFrame(f).Dirty = true;
  }
  doc.SaveToFile(dir / "two.kqf");
  const Image image = FirstFrameImage(dir / "two.kqf");
  ASSERT_EQ(image.width(), 3);
  ASSERT_EQ(image.height(), 2);
  // Frame 0's red 0xF800 widens to 0xF8 at alpha 255, so frame 1's blue never shows; pixel (2, 1)
  // is index 5, the one left at alpha 0.
  EXPECT_EQ(image.pixel(0, 0), 0xFFF80000u);
  EXPECT_EQ(AlphaOf(image.pixel(2, 1)), 0);
}

TEST(FirstFrameImage, RefusesWhatItCannotShow) {
  kqtest::TempDir dir;
  TKQF(5, 5).SaveToFile(dir / "empty.kqf");
  EXPECT_NE(ErrorOf(dir / "empty.kqf").find("no frames"), std::string::npos) << ErrorOf(dir / "empty.kqf");

  // One pixel placed far from the centre makes a canvas of about 64000 x 64000: refused
  // before the document's planes are made.
  TKQ_File far('X');
  far.Width = 2;
  far.Height = 2;
  far.AddFrames(1);
  const std::vector<uint8_t> plane = {1, 0, 0, 0};
  far.StoreFrame(0, plane, {});
  far.GetFrame(0).X = -32000;
  far.GetFrame(0).Y = -32000;
  far.SaveToFile(dir / "far.kqx");
  const std::string error = ErrorOf(dir / "far.kqx");
  EXPECT_NE(error.find("larger than a preview is made for"), std::string::npos) << error;
}
