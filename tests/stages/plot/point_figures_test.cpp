// The point figures: the marker, the error rectangle whole and cut at the
// box, and the error ellipse of a covariance block, whole, cut, collapsed
// and degenerate. Expected outlines are built from the corners and the
// geometry of the data, drawn alone with the platform's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "plot/error_ellipse.h"
#include "plot/layout.h"
#include "plot/plot_state.h"
#include "stages/plot/frame_snapshot.h"
#include "stages/plot/point_figures.h"

namespace {

namespace g = graphics;
using plot_test::DrawnAlone;
using plot_test::Frame;
using Pixels = std::vector<std::pair<int, int>>;

constexpr Extended kPi = std::numbers::pi_v<Extended>;

// The full-size box on the 640 x 480 screen: columns 75 .. 614, rows 10 .. 459.
PlotState FullSizeBox() {
  PlotState st;
  st.PlotBox = {75, 25, 10, 20};
  return st;
}

template <class Draw>
Pixels Drawn(Draw draw) {
  return DrawnAlone([&] {
    g::SetColor(g::kLightRed);
    draw();
  }).PixelsOf(g::kLightRed);
}

// The polyline through the points, drawn alone.
Pixels Outline(const std::vector<g::Point>& points) {
  return Drawn([&] { g::DrawPoly(points); });
}

TEST(PointMarker, TheSameThreeByThreeSquareForBothSizes) {
  Pixels ring;
  for (int y = 199; y <= 201; ++y)
    for (int x = 299; x <= 301; ++x)
      if (x != 300 || y != 200) ring.emplace_back(x, y);
  for (const int r : {1, 2}) EXPECT_EQ(Drawn([&] { DrawPointMarker(300, 200, r, r); }), ring) << "r = " << r;
}

struct AreaCase {
  int width_percent, height_percent, half_size;
};

// Final layouts on 640 x 480 (left, right, top, bottom) and their share of
// the full area 539 x 449: 100 %: 75, 25, 10, 20 -> 1.0; 75 %, 60 %: 143, 93,
// 70, 140 -> 0.748 * 0.599 = 0.448; 50 %: 209, 159, 85, 170 -> 0.503 *
// 0.499 = 0.251; 1 %: 341, 291, 158, 316 -> 0.013 * 0.011.
TEST(PointMarker, HalfSizeTwoAboveFourTenthsOfTheFullArea) {
  for (const AreaCase c : {AreaCase{100, 100, 2}, AreaCase{75, 60, 2}, AreaCase{50, 50, 1}, AreaCase{1, 1, 1}}) {
    PlotState st;
    PlotSettingsRecord settings;
    settings.WidthPercent = static_cast<int16_t>(c.width_percent);
    settings.HeightPercent = static_cast<int16_t>(c.height_percent);
    FinalLayout(st, settings);
    EXPECT_EQ(MarkerHalfSize(st), c.half_size) << c.width_percent << " %, " << c.height_percent << " %";
  }
}

// --- Error rectangles --------------------------------------------------------------

TEST(ErrorRectangle, ClosedWithNoClipAndWhollyInside) {
  const PlotState st = FullSizeBox();
  const Pixels closed = Drawn([] { g::Rectangle(280, 190, 320, 210); });
  EXPECT_EQ(closed.size(), 2u * 41 + 2 * 19);
  EXPECT_EQ(Drawn([&] { DrawErrorRectangle(st, 300, 200, 20, 10, true); }), closed);
  EXPECT_EQ(Drawn([&] { DrawErrorRectangle(st, 300, 200, 20, 10, false); }), closed);
  // NoClip draws it whole also where it reaches beyond the box.
  EXPECT_EQ(Drawn([&] { DrawErrorRectangle(st, 600, 200, 30, 10, true); }),
            Drawn([] { g::Rectangle(570, 190, 630, 210); }));
}

struct CutCase {
  const char* name;
  int xc, yc, hx, hy;
  std::vector<g::Point> outline;  // corners inside, outer corners moved onto the box
};

// The box: columns 75 .. 614 and rows 10 .. 459; a corner moved onto it lies
// one pixel inside (76, 613, 11 or 458).
const CutCase kCutCases[] = {
    // Corners 630 and 570: the right side is cut off; three sides from the
    // moved top right corner round to the moved bottom right one.
    {"RightSide", 600, 200, 30, 10, {{613, 190}, {570, 190}, {570, 210}, {613, 210}}},
    {"LeftSide", 80, 200, 20, 10, {{76, 210}, {100, 210}, {100, 190}, {76, 190}}},
    {"BottomSide", 300, 455, 20, 10, {{320, 458}, {320, 445}, {280, 445}, {280, 458}}},
    // Rows 5 and 25, columns 570 and 630: the top and the right side are cut
    // off; the left side from the moved top left corner, then the bottom.
    {"TopAndRightSides", 600, 15, 30, 10, {{570, 11}, {570, 25}, {613, 25}}},
    {"BottomAndLeftSides", 80, 455, 20, 10, {{100, 458}, {100, 445}, {76, 445}}},
};

class ErrorRectangleCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ErrorRectangleCut, AtTheBox) {
  const CutCase& c = GetParam();
  const PlotState st = FullSizeBox();
  const Pixels drawn = Drawn([&] { DrawErrorRectangle(st, c.xc, c.yc, c.hx, c.hy, false); });
  EXPECT_EQ(drawn, Outline(c.outline));
  for (const auto& [x, y] : drawn) EXPECT_TRUE(st.Inside(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorRectangleCut, ::testing::ValuesIn(kCutCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(ErrorRectangle, CornersAllOutsideDrawNothing) {
  const PlotState st = FullSizeBox();
  EXPECT_TRUE(Drawn([&] { DrawErrorRectangle(st, 300, 200, 400, 300, false); }).empty());
  // Half-sides far beyond the screen do not wrap round into it.
  EXPECT_TRUE(Drawn([&] { DrawErrorRectangle(st, 300, 200, kFarPixel, kFarPixel, false); }).empty());
}

TEST(ErrorRectangle, HalfSidesZeroCollapseOntoThePoint) {
  const PlotState st = FullSizeBox();
  EXPECT_EQ(Drawn([&] { DrawErrorRectangle(st, 300, 200, 0, 0, false); }), (Pixels{{300, 200}}));
}

// --- Error ellipses ----------------------------------------------------------------

Pixels DrawnEllipse(const PlotState& st, int px, int py, double a, double b, double c, double scale, bool no_clip) {
  const EllipseAxes e = ErrorEllipseAxes(a, b, c);
  return Drawn([&] { DrawErrorEllipse(st, px, py, e.su, e.sv, e.phi, scale, scale, no_clip); });
}

TEST(ErrorEllipse, ZeroMatrixCollapsesOntoThePoint) {
  EXPECT_EQ(DrawnEllipse(FullSizeBox(), 300, 200, 0, 0, 0, 20, false), (Pixels{{300, 200}}));
}

TEST(ErrorEllipse, UncertaintyOnlyInYIsAVerticalSegment) {
  Pixels segment;
  for (int y = 180; y <= 220; ++y) segment.emplace_back(300, y);  // half-length 10 * sqrt(4)
  EXPECT_EQ(DrawnEllipse(FullSizeBox(), 300, 200, 0, 4, 0, 10, true), segment);
  Pixels across;
  for (int x = 280; x <= 320; ++x) across.emplace_back(x, 200);
  EXPECT_EQ(DrawnEllipse(FullSizeBox(), 300, 200, 4, 0, 0, 10, true), across);
}

TEST(ErrorEllipse, CorrelationPlusOneIsASegmentAlongOneTwo) {
  // Half-length sqrt 5 along (1, 2) / sqrt 5: the ends at +-(1, 2) units,
  // 20 pixels a unit, y up: (320, 160) and (280, 240).
  const Pixels drawn = DrawnEllipse(FullSizeBox(), 300, 200, 1, 4, 2, 20, true);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), std::make_pair(320, 160));
  EXPECT_EQ(drawn.back(), std::make_pair(280, 240));
  for (const auto& [x, y] : drawn) EXPECT_LE(std::abs(2 * (x - 300) + (y - 200)), 2) << x << "," << y;
}

TEST(ErrorEllipse, OutlineFollowsTheEllipse) {
  // su = 3 along 0.3 rad, sv = 1.5 across, 20 pixels a unit.
  const Extended su = 3, sv = 1.5, phi = 0.3L, scale = 20;
  const Pixels drawn = Drawn([&] { DrawErrorEllipse(FullSizeBox(), 300, 200, su, sv, phi, scale, scale, true); });
  // Every pixel within 1.5 pixels of the true outline.
  for (const auto& [x, y] : drawn) {
    Extended nearest = 1E9L;
    for (int k = 0; k < 3600; ++k) {
      const Extended t = 2 * kPi * k / 3600;
      const Extended ox = scale * (su * std::cos(t) * std::cos(phi) - sv * std::sin(t) * std::sin(phi));
      const Extended oy = scale * (su * std::cos(t) * std::sin(phi) + sv * std::sin(t) * std::cos(phi));
      nearest = std::min(nearest, std::hypot(x - 300 - ox, 200 - y - oy));
    }
    EXPECT_LE(nearest, 1.5L) << x << "," << y;
  }
  // Its extent: 20 * sqrt((su cos phi)^2 + (sv sin phi)^2) = 58.0 pixels to
  // each side, 20 * sqrt((su sin phi)^2 + (sv cos phi)^2) = 33.1 up and down.
  const plot_test::Ink ink = DrawnAlone([&] {
    g::SetColor(g::kLightRed);
    DrawErrorEllipse(FullSizeBox(), 300, 200, su, sv, phi, scale, scale, true);
  }).InkOf(g::kLightRed);
  EXPECT_NEAR(ink.x2 - 300, 58.0, 1);
  EXPECT_NEAR(300 - ink.x1, 58.0, 1);
  EXPECT_NEAR(200 - ink.y1, 33.1, 1);
  EXPECT_NEAR(ink.y2 - 200, 33.1, 1);
}

// A large ellipse is closed all round: with chords of about 11 pixels one
// left out would leave a gap. Every point of the true outline has a drawn
// pixel within 1.5 pixels.
TEST(ErrorEllipse, ALargeOutlineIsClosed) {
  // su = 9 along 0.3 rad, sv = 6 across, 20 pixels a unit: semi-axes of
  // 180 and 120 pixels about the middle of the screen.
  const Extended su = 9, sv = 6, phi = 0.3L, scale = 20;
  const Pixels drawn = Drawn([&] { DrawErrorEllipse(FullSizeBox(), 320, 240, su, sv, phi, scale, scale, true); });
  ASSERT_FALSE(drawn.empty());
  int gaps = 0;
  for (int k = 0; k < 3600; ++k) {
    const Extended t = 2 * kPi * k / 3600;
    const Extended ox = 320 + scale * (su * std::cos(t) * std::cos(phi) - sv * std::sin(t) * std::sin(phi));
    const Extended oy = 240 - scale * (su * std::cos(t) * std::sin(phi) + sv * std::sin(t) * std::cos(phi));
    Extended nearest = 1E9L;
    for (const auto& [x, y] : drawn) nearest = std::min(nearest, std::hypot(x - ox, y - oy));
    if (nearest > 1.5L) ++gaps;
  }
  EXPECT_EQ(gaps, 0);
}

TEST(ErrorEllipse, CutAtTheBoxDrawsOnlyInside) {
  const PlotState st = FullSizeBox();
  // A circle of 40 pixels about (600, 200) crosses the right side at 614.
  const Pixels drawn = DrawnEllipse(st, 600, 200, 4, 4, 0, 20, false);
  ASSERT_FALSE(drawn.empty());
  int leftmost = 640;
  for (const auto& [x, y] : drawn) {
    EXPECT_TRUE(st.Inside(x, y)) << x << "," << y;
    leftmost = std::min(leftmost, x);
  }
  EXPECT_LE(leftmost, 561);
  // The same circle with NoClip reaches 640.
  EXPECT_GE(DrawnAlone([&] {
              g::SetColor(g::kLightRed);
              DrawErrorEllipse(st, 600, 200, 2, 2, 0, 20, 20, true);
            }).InkOf(g::kLightRed).x2,
            639);
}

TEST(ErrorEllipse, WhollyOutsideTheBoxDrawsNothing) {
  EXPECT_TRUE(DrawnEllipse(FullSizeBox(), 30, 200, 1, 1, 0, 10, false).empty());
  EXPECT_TRUE(DrawnEllipse(FullSizeBox(), 300, 470, 1, 1, 0, 5, false).empty());
}

TEST(ErrorEllipse, FarLargerThanTheScreenDoesNotWrapRound) {
  // Offsets of 2^32 + 100 pixels: wrapped to 32 bits they would land 100
  // pixels from the centre.
  const Extended su = 4294967396.0L;
  EXPECT_TRUE(Drawn([&] { DrawErrorEllipse(FullSizeBox(), 300, 200, su, su, 0, 1, 1, false); }).empty());
}

}  // namespace
