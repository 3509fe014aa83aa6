// The extra data points of a frame: shown and stored coordinates, list lines, and
// adding, changing and deleting points in the frame's block.
#include "editor/core/ExtraDataPoints.h"
#include "base/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kq {
// Compared field by field in these tests.
bool operator==(const TExtraDataPoint &a, const TExtraDataPoint &b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}
} // namespace kq

using namespace kq;

namespace {

std::vector<TExtraDataPoint> Points(const TKQFFrame &frame) {
  std::vector<TExtraDataPoint> out;
  for (size_t i = 0; i < frame.ExtraPointCount(); ++i)
    out.push_back(frame.ExtraPoint(i));
  return out;
}

TKQFFrame FrameWith(std::vector<TExtraDataPoint> points) {
  TKQFFrame frame;
  frame.SetExtraPoints(points);
  return frame;
}

} // namespace

TEST(ExtraDataPoints, ShownCoordinatesCountFromTheTopLeftAndWrapAtSixteenBits) {
  // A 100 x 80 frame: its centre (50, 40) is stored as (0, 0).
  const TExtraDataPoint centre = StoredPoint({50, 40, 7}, 100, 80);
  EXPECT_EQ(centre.X, 0);
  EXPECT_EQ(centre.Y, 0);
  EXPECT_EQ(centre.Z, 7);
  EXPECT_EQ(ExtraDataLine(centre, 100, 80), "50, 40, 7");

  const TExtraDataPoint corner = StoredPoint({0, 0, 0}, 100, 80);
  EXPECT_EQ(corner.X, -50);
  EXPECT_EQ(corner.Y, -40);

  // Past the 16-bit limits the values wrap both ways, and the extremes of a typed
  // number do not overflow.
  EXPECT_EQ(StoredPoint({32767 + 50, 0, 70000}, 100, 80).X, 32767);
  EXPECT_EQ(StoredPoint({0, 0, 70000}, 100, 80).Z, 70000 - 65536);
  EXPECT_EQ(StoredPoint({INT32_MIN, INT32_MAX, 0}, 100, 80).X, static_cast<int16_t>(0 - 50));
  EXPECT_EQ(ExtraDataLine({32767, -32768, -5}, 100, 80), "-32719, -32728, -5");
}

TEST(ExtraDataPoints, ListLinesReadBackPartByPart) {
  const std::vector<std::pair<std::string, TShownPoint>> cases = {{"50, 40, 7", {50, 40, 7}},
                                                                  {"-3, -4, -5", {-3, -4, -5}},
                                                                  {"0, 0, 0", {0, 0, 0}},
                                                                  {"1, x, 3", {1, 0, 3}},
                                                                  {"1, 2, 3 ", {1, 2, 3}},
                                                                  {"1,2,3", {1, 0, 0}},
                                                                  {"", {0, 0, 0}},
                                                                  {"12", {0, 0, 0}},
                                                                  {"1, 2", {1, 0, 0}},
                                                                  {"99999999999, 2, 3", {0, 2, 3}},
                                                                  {"1, 2, 3, 4", {1, 2, 0}}};
  for (const auto &[line, point] : cases)
    EXPECT_EQ(ParseExtraDataLine(line), point) << "'" << line << "'";
  for (const TExtraDataPoint p :
       {TExtraDataPoint{0, 0, 0}, TExtraDataPoint{-50, 39, -32768}, TExtraDataPoint{32767, -32768, 32767}})
    EXPECT_EQ(StoredPoint(ParseExtraDataLine(ExtraDataLine(p, 100, 80)), 100, 80), p);
}

TEST(ExtraDataPoints, AddEditAndDeleteWithTheSelectionThatFollows) {
  TKQFFrame frame;
  EXPECT_EQ(AddExtraPoint(frame, {1, 2, 3}), 0u);
  EXPECT_EQ(AddExtraPoint(frame, {4, 5, 6}), 1u);
  EXPECT_EQ(AddExtraPoint(frame, {7, 8, 9}), 2u);
  EXPECT_EQ(frame.ExtraSize(), 18);
  EXPECT_TRUE(EditExtraPoint(frame, 1, {-4, -5, -6}));
  EXPECT_FALSE(EditExtraPoint(frame, 3, {0, 0, 0}));
  EXPECT_EQ(Points(frame), (std::vector<TExtraDataPoint>{{1, 2, 3}, {-4, -5, -6}, {7, 8, 9}}));

  // The last of several: the new last one is selected.
  EXPECT_EQ(DeleteExtraPoint(frame, 2), 1);
  EXPECT_EQ(Points(frame), (std::vector<TExtraDataPoint>{{1, 2, 3}, {-4, -5, -6}}));
  // The first: the new first one.
  EXPECT_EQ(DeleteExtraPoint(frame, 0), 0);
  EXPECT_EQ(Points(frame), (std::vector<TExtraDataPoint>{{-4, -5, -6}}));
  // An index without a point changes nothing.
  EXPECT_EQ(DeleteExtraPoint(frame, 5), 0);
  // The only one: the block goes and nothing is selected.
  EXPECT_EQ(DeleteExtraPoint(frame, 0), -1);
  EXPECT_EQ(frame.ExtraSize(), 0);
  EXPECT_EQ(DeleteExtraPoint(frame, 0), -1);

  // A loaded block with stray bytes after its last whole point: a new point goes right
  // after that one, and deleting the last point empties the block.
  frame.ExtraData = {1, 0, 2, 0, 3, 0, 0xAB, 0xCD};
  EXPECT_EQ(AddExtraPoint(frame, {4, 5, 6}), 1u);
  EXPECT_EQ(frame.ExtraSize(), 12);
  EXPECT_EQ(Points(frame), (std::vector<TExtraDataPoint>{{1, 2, 3}, {4, 5, 6}}));
  frame.ExtraData.resize(8);
  EXPECT_EQ(DeleteExtraPoint(frame, 0), -1);
  EXPECT_EQ(frame.ExtraSize(), 0);
}

TEST(ExtraDataPoints, AFullFrameRefusesAnotherPoint) {
  TKQFFrame frame = FrameWith(std::vector<TExtraDataPoint>(MaxExtraPoints - 1));
  EXPECT_EQ(AddExtraPoint(frame, {1, 1, 1}), MaxExtraPoints - 1);
  EXPECT_LE(frame.ExtraSize() + 4u, 0xFFFFu); // still fits a companion file's block
  EXPECT_THROW(AddExtraPoint(frame, {2, 2, 2}), Error);
  EXPECT_EQ(frame.ExtraPointCount(), MaxExtraPoints);
}
