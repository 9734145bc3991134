// The plot box of the dialogs and of the graphics screen, the equal scales,
// the automatic ranges and the pixel positions of the points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/base/float_traits.h"
#include "plot/layout.h"
#include "plot/plot_points.h"

namespace {

using plot_test::Points;

// Agreement of a range bound that went through a few Float stores.
::testing::AssertionResult Near(Float got, Extended want, Extended tol) {
  if (std::fabs(Extended(got) - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << static_cast<double>(Extended(got)) << ", want "
                                       << static_cast<double>(want);
}
Extended Tol() { return kFloatSize == 4 ? 2e-6L : 1e-10L; }

struct LayoutCase {
  int width, height;
  PlotBoxRecord preliminary, screen480, screen350;
};

// The margins worked out by hand with exact decimal arithmetic: preliminary
// Right = round(639 * 0.333 - 539 * 0.00333 w), Left = 2 Right,
// Top = Bottom = round(239.5 - 2.245 h); final Right = round(159.75 - 1.3475 w),
// Left = 3 Right, then both moved until Left - 75 <= Right - 25, and
// Top = round(MaxY * 0.333 - (MaxY - 30) * 0.00333 h), Bottom = 2 Top.
const LayoutCase kLayouts[] = {
    {100, 100, {66, 33, 15, 15}, {75, 25, 10, 20}, {75, 25, 10, 20}},
    {75, 60, {156, 78, 105, 105}, {143, 93, 70, 140}, {143, 93, 52, 104}},
    {50, 50, {246, 123, 127, 127}, {209, 159, 85, 170}, {209, 159, 63, 126}},
    {1, 1, {422, 211, 237, 237}, {341, 291, 158, 316}, {341, 291, 115, 230}},
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PreliminaryAndFinalMargins) {
  const LayoutCase& c = GetParam();
  PlotSettingsRecord settings;
  settings.WidthPercent = static_cast<int16_t>(c.width);
  settings.HeightPercent = static_cast<int16_t>(c.height);
  EXPECT_EQ(PreliminaryLayout(settings), c.preliminary);
  for (const int max_y : {479, 349}) {
    PlotState st;
    st.MaxX = 639;
    st.MaxY = max_y;
    FinalLayout(st, settings);
    EXPECT_EQ(st.PlotBox, max_y == 479 ? c.screen480 : c.screen350) << "640 x " << max_y + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(GraphSizes, Layouts, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return "Width" + std::to_string(info.param.width) + "Height" +
                                  std::to_string(info.param.height);
                         });

// x 0 .. 10 and y 0 .. 1 on the full-size box of a 640 x 480 screen: the box
// first becomes square (449 wide, Left = 0.6 (639 - 449) = 114), the y range
// 10 wide about 0.5; growing by 2 % a step, the box reaches the old left
// margin 75 after k steps with (639 - 449 * 1.02^k) 0.6 <= 75, k = 7; one step
// back leaves Left = round((639 - 449 * 1.02^6) 0.6) = 80,
// Right = round(80 * 0.66667) = 53 and a y range 10 / 1.02^6 wide about 0.5.
TEST(EqualScales, WideRangeGrowsTheBoxAndShrinksTheYRange) {
  Float xmin = 0, xmax = 10, ymin = 0, ymax = 1;
  int left = 75, right = 25, top = 10, bottom = 20;
  ApplyEqualScales(xmin, xmax, ymin, ymax, left, right, top, bottom, 1, 639, 479);
  EXPECT_EQ(left, 80);
  EXPECT_EQ(right, 53);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(bottom, 20);
  EXPECT_EQ(Extended(xmin), 0);
  EXPECT_EQ(Extended(xmax), 10);
  const Extended half = 5 / std::pow(1.02L, 6);
  EXPECT_TRUE(Near(ymin, 0.5L - half, Tol()));  // about -3.94
  EXPECT_TRUE(Near(ymax, 0.5L + half, Tol()));  // about 4.94
  // A unit is about as long on both axes: 506 / 10 = 50.6 and
  // 449 / (10 / 1.02^6) = 50.56 pixels.
  const Extended per_x = (639 - left - right) / (Extended(xmax) - Extended(xmin));
  const Extended per_y = (479 - top - bottom) / (Extended(ymax) - Extended(ymin));
  EXPECT_NEAR(static_cast<double>(per_x), 50.6, 1e-12);
  EXPECT_NEAR(static_cast<double>(per_y), static_cast<double>(44.9L * std::pow(1.02L, 6)), 1e-4);
}

// x 0 .. 1 and y 0 .. 10: the x range becomes as wide as the y range about its
// middle 0.5, the box square: 639 - 114 - 76 = 449 = 479 - 10 - 20.
TEST(EqualScales, TallRangeWidensTheXRangeInASquareBox) {
  Float xmin = 0, xmax = 1, ymin = 0, ymax = 10;
  int left = 75, right = 25, top = 10, bottom = 20;
  ApplyEqualScales(xmin, xmax, ymin, ymax, left, right, top, bottom, 1, 639, 479);
  EXPECT_EQ(Extended(xmin), -4.5);
  EXPECT_EQ(Extended(xmax), 5.5);
  EXPECT_EQ(Extended(ymin), 0);
  EXPECT_EQ(Extended(ymax), 10);
  EXPECT_EQ(left, 114);
  EXPECT_EQ(right, 76);
}

// Pixels 1.29 times as high as wide (a 640 x 350 screen): the box is 1.29 H
// columns wide, H = 349 - 10 - 20 = 319 rows: round(411.51) = 412 columns,
// Left = round(0.6 (639 - 411.51)) = 136, Right = 639 - 136 - 412 = 91.
TEST(EqualScales, TallPixelsMakeTheBoxWider) {
  Float xmin = 0, xmax = 1, ymin = 0, ymax = 10;
  int left = 75, right = 25, top = 10, bottom = 20;
  ApplyEqualScales(xmin, xmax, ymin, ymax, left, right, top, bottom, 1.29L, 639, 349);
  EXPECT_EQ(left, 136);
  EXPECT_EQ(right, 91);
}

TEST(EqualScales, FinalLayoutAppliesThemOnlyForEqualScales) {
  PlotSettingsRecord settings;
  PlotState st;
  st.GraphRange = {0, 1, 0, 10};
  FinalLayout(st, settings);
  EXPECT_EQ(Extended(st.GraphRange.xmin), 0);
  settings.RangeSetting = '2';
  FinalLayout(st, settings);
  EXPECT_EQ(Extended(st.GraphRange.xmin), -4.5);
  EXPECT_EQ(st.PlotBox, (PlotBoxRecord{114, 76, 10, 20}));
}

// The example of two points (0, 0) and (10, 5) with the error bars 1 in x and
// 0.5 in y.
class AutoRanges : public ::testing::Test {
 protected:
  Points p{{{0, 0, 1, 0.5}, {10, 5, 1, 0.5}}};
  PlotSettingsRecord settings;
  PlotState st;

  void ExpectRange(Extended xmin, Extended xmax, Extended ymin, Extended ymax) {
    EXPECT_EQ(Extended(st.GraphRange.xmin), xmin);
    EXPECT_EQ(Extended(st.GraphRange.xmax), xmax);
    EXPECT_EQ(Extended(st.GraphRange.ymin), ymin);
    EXPECT_EQ(Extended(st.GraphRange.ymax), ymax);
  }
};

TEST_F(AutoRanges, MeasuringPointsWithAndWithoutErrorFigures) {
  const PlotInput in = p.Before();
  FirstAutoRange(st, in);
  ExpectRange(-1, 11, -0.5, 5.5);
  settings.MeasuredStyle = '1';
  MeasuredAutoRange(st, in, settings);
  ExpectRange(0, 10, 0, 5);
  for (const PointStyle figures : {'2', '3'}) {
    settings.MeasuredStyle = figures;
    MeasuredAutoRange(st, in, settings);
    ExpectRange(-1, 11, -0.5, 5.5);
  }
}

TEST_F(AutoRanges, FirstRangeHoldsBothPointSetsWithTheirBarsWhateverTheStyles) {
  // Adjusted points moved to (1, 1) and (12, 4) with bars 2 and 0.25.
  Points adj{{{1, 1, 2, 0.25}, {12, 4, 2, 0.25}}};
  const PlotInput in = p.After(adj);
  settings.MeasuredStyle = settings.AdjustedStyle = '4';
  FirstAutoRange(st, in);
  ExpectRange(-1, 14, -0.5, 5.5);
}

TEST_F(AutoRanges, AdjustedPointsGoOnFromTheMeasuredRangeOrStartAnew) {
  Points adj{{{1, 1, 2, 0.25}, {12, 4, 2, 0.25}}};
  const PlotInput in = p.After(adj);
  settings.MeasuredStyle = '1';
  settings.AdjustedStyle = '1';
  MeasuredAutoRange(st, in, settings);
  AdjustedAutoRange(st, in, settings);
  ExpectRange(0, 12, 0, 5);
  settings.AdjustedStyle = '3';
  MeasuredAutoRange(st, in, settings);
  AdjustedAutoRange(st, in, settings);
  ExpectRange(-1, 14, 0, 5);
  // Measuring points skipped: the adjusted points alone.
  settings.MeasuredStyle = '4';
  MeasuredAutoRange(st, in, settings);
  AdjustedAutoRange(st, in, settings);
  ExpectRange(-1, 14, 0.75, 4.25);
}

TEST_F(AutoRanges, BothSetsSkippedOrAUserRangeKeepTheRange) {
  Points adj{{{1, 1, 2, 0.25}, {12, 4, 2, 0.25}}};
  const PlotInput in = p.After(adj);
  FirstAutoRange(st, in);
  settings.MeasuredStyle = settings.AdjustedStyle = '4';
  MeasuredAutoRange(st, in, settings);
  AdjustedAutoRange(st, in, settings);
  ExpectRange(-1, 14, -0.5, 5.5);
  st.GraphRange = {2, 3, 2, 3};
  settings.RangeSetting = '3';
  settings.MeasuredStyle = settings.AdjustedStyle = '2';
  MeasuredAutoRange(st, in, settings);
  AdjustedAutoRange(st, in, settings);
  ExpectRange(2, 3, 2, 3);
}

TEST(ErrorBarTest, SquareRootOfTheVarianceAndNoBarBelowZero) {
  BlockDiagonalMatrix cov(2, 2);
  *cov.ElemPtr(1, 1) = 2.25;
  *cov.ElemPtr(2, 2) = -1e-20;  // what rounding can leave of an exact point's variance
  EXPECT_EQ(ErrorBar(cov, 1), 1.5L);
  EXPECT_EQ(ErrorBar(cov, 2), 0);
}

// The pixel conversion on the full-size 640 x 480 box (75, 25, 10, 20): 539
// columns and 449 rows.
class Pixels : public ::testing::Test {
 protected:
  PlotState st;
  void SetUp() override {
    st.PlotBox = {75, 25, 10, 20};
    st.AllocatePixels(3);
  }
};

TEST_F(Pixels, PointsFromTheirCoordinates) {
  Points p{{{0, 0, 0, 0}, {10, 5, 0, 0}, {2.5, 1, 0, 0}}};
  st.GraphRange = {0, 10, 0, 5};
  ConvertPixels(st, p.Before());
  EXPECT_EQ(Extended(st.PixelsPerUnitX), Extended(Float(53.9L)));
  EXPECT_EQ(Extended(st.PixelsPerUnitY), Extended(Float(89.8L)));
  // Columns 75 + 53.9 x, rows 10 + 89.8 (5 - y): 2.5 -> 75 + 134.75 = 210;
  // y 1 -> 10 + 359.2 = 369.
  EXPECT_EQ(st.MeasuredPixelX, (std::vector<int32_t>{0, 75, 614, 210}));
  EXPECT_EQ(st.MeasuredPixelY, (std::vector<int32_t>{0, 459, 10, 369}));
  EXPECT_EQ(st.AdjustedPixelX, st.MeasuredPixelX);
  EXPECT_EQ(st.AdjustedPixelY, st.MeasuredPixelY);
}

TEST_F(Pixels, ZeroWidthPutsThePointsOnTheMiddleLineOfTheBox) {
  Points p{{{3, 0, 0, 0}, {3, 5, 0, 0}, {3, 2, 0, 0}}};
  st.GraphRange = {3, 3, 0, 5};
  ConvertPixels(st, p.Before());
  EXPECT_EQ(Extended(st.PixelsPerUnitX), 0);
  // (639 + 75 - 25) div 2 = 344.
  EXPECT_EQ(st.MeasuredPixelX, (std::vector<int32_t>{0, 344, 344, 344}));
  st.GraphRange = {0, 5, 2, 2};
  ConvertPixels(st, p.Before());
  EXPECT_EQ(Extended(st.PixelsPerUnitY), 0);
  // (479 + 10 - 20) div 2 = 234.
  EXPECT_EQ(st.MeasuredPixelY, (std::vector<int32_t>{0, 234, 234, 234}));
}

TEST_F(Pixels, APointFarBeyondATypedRangeStaysOutsideTheBox) {
  // Beyond 16 bits on either side, and far beyond 32 bits.
  Points p{{{1e4, 0.5, 0, 0}, {-1e30, 0.5, 0, 0}, {0.5, 1e30, 0, 0}}};
  st.GraphRange = {0, 1, 0, 1};
  ConvertPixels(st, p.Before());
  EXPECT_EQ(st.MeasuredPixelX[1], 75 + 5390000);
  EXPECT_EQ(st.MeasuredPixelX[2], 75 - kFarPixel);
  EXPECT_EQ(st.MeasuredPixelY[3], 10 - kFarPixel);
  for (size_t i = 1; i <= 3; ++i) EXPECT_FALSE(st.Inside(st.MeasuredPixelX[i], st.MeasuredPixelY[i])) << i;
}

}  // namespace
