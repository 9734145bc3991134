// The axes: ranges rounded to round ticks, the common power of ten, the box
// shrinking in one direction, and the ticks, numbers and dotted grid drawn in
// the frame buffer. Expected pixels come from the tick geometry of the data
// (box width / number of intervals) and from the font's own widths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/base/float_traits.h"
#include "platform/graphics.h"
#include "plot/axis_ticks.h"
#include "plot/plot_state.h"
#include "stages/plot/axes.h"
#include "stages/plot/frame_snapshot.h"

namespace {

namespace g = graphics;
using plot_test::DrawLineAt;
using plot_test::DrawnAlone;
using plot_test::DrawTextAt;
using plot_test::Frame;
using plot_test::Rect;
using plot_test::TextWidthAt;

// Margins giving a box of 540 x 448 pixels: ticks at whole or sevenths of
// pixels, never at a half.
constexpr int kLeft = 75, kRight = 24, kTop = 11, kBottom = 20;
constexpr int kBoxWidth = 639 - kLeft - kRight, kBoxHeight = 479 - kTop - kBottom;
static_assert(kBoxWidth == 540 && kBoxHeight == 448);

struct Axes {
  Float xmin, xmax, ymin, ymax;
  int left = kLeft, right = kRight, bottom = kBottom, top = kTop;
};

Axes Draw(Extended x1, Extended x2, Extended y1, Extended y2, bool grid, bool numbers) {
  g::Init();
  Axes a{x1, x2, y1, y2};
  DrawAxes(grid, numbers, a.xmin, a.xmax, a.ymin, a.ymax, a.left, a.right, a.bottom, a.top);
  return a;
}

// The fixed text of v with the given decimals, at least four characters.
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", 4, decimals, v);
  return buf;
}

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// --- The range table -----------------------------------------------------------

struct RangeCase {
  const char* name;
  double max;        // the range is 0 .. max
  double rounded;    // the upper bound once rounded to ticks
  int e, kd, count;  // decade exponent, label shift, intervals
};

// By hand: the width is brought into (1, 10] by powers of ten, the step is
// 0.5 above 5, 0.2 from 2.4 to 5 and 0.1 below, the middle is rounded to a
// step and the ticks go out from it; e grows by kd until every number is
// below 10.
const RangeCase kRangeCases[] = {
    {"ZeroToSeven", 7, 7, 0, 0, 14},          // 14 steps of 0.5
    {"ZeroToThousand", 1000, 1000, 3, 1, 20},  // 0 .. 10 in hundreds: 20 steps of 0.5, then kd 1
    {"ZeroToOne", 1, 1, 0, 1, 20},             // 0 .. 10 in tenths, back by kd 1
    {"ZeroTo2_05", 2.05, 2.1, 0, 0, 21},       // middle 1.0 (10.25 steps), 11 steps up of 0.1
    {"ZeroTo1_95", 1.95, 2.0, 0, 0, 20},       // middle 1.0 (9.75 steps), 10 steps up
};

class AxisRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AxisRange, RoundsToTicksWithACommonPowerOfTen) {
  const RangeCase& c = GetParam();
  Float lo = 0, hi = c.max;
  const AxisTicks t = RoundAxisToTicks(lo, hi);
  EXPECT_EQ(t.e, c.e);
  EXPECT_EQ(t.kd, c.kd);
  EXPECT_EQ(t.count, c.count);
  // Back in the user's units the bounds are the round values, up to the
  // 1E-10 enlargement of the step.
  const Axes a = Draw(0, c.max, 0, 7, false, true);
  EXPECT_NEAR(Extended(a.xmin), 0, 1E-6 * c.rounded);
  EXPECT_NEAR(Extended(a.xmax), c.rounded, 1E-6 * c.rounded);
  EXPECT_LE(a.xmin, 0);
  EXPECT_GE(a.xmax, c.max);
}

TEST_P(AxisRange, NumbersStandCentredUnderTheirTicks) {
  const RangeCase& c = GetParam();
  const Axes a = Draw(0, c.max, 0, 7, false, true);
  const Frame drawn;
  ASSERT_EQ(a.left, kLeft);
  ASSERT_EQ(a.right, kRight);
  const int axis_row = 479 - a.bottom;
  const double tick_px = double(kBoxWidth) / c.count;
  const double tick_value = (c.rounded / c.count) / std::pow(10.0, c.e);  // in scaled units
  const int decimals = c.kd + 1;
  const std::string exponent = std::to_string(c.e);
  auto number = [&](int i) { return Fixed(i * tick_value, decimals) + (c.e != 0 ? "*10" : ""); };
  // The label period: neighbouring numbers (with the exponent) 10 pixels apart.
  int w = std::max(TextWidthAt(number(0), 4), TextWidthAt(number(c.count), 4));
  if (c.e != 0) w += TextWidthAt(exponent, 3);
  int k = 1;
  while (k * tick_px - 10 < w) ++k;

  for (int i = 1; i <= c.count; ++i) {
    const int px = kLeft + RoundHalfEven(i * tick_px);
    // Between the neighbouring numbered ticks, right of the y axis.
    const Rect window{std::max(px - int(k * tick_px / 2), kLeft + 1), axis_row - 1, px + int(k * tick_px / 2), 479};
    if ((i - 1) % k != 0) {
      EXPECT_NE(drawn.At(px, axis_row - 1), g::kBlue) << "tick " << i;  // no tick mark
      continue;
    }
    const std::string text = number(i);
    const Frame alone = DrawnAlone([&] {
      DrawLineAt(px, axis_row - 1, px, axis_row + 1);
      DrawTextAt(px, axis_row + 2, 4, g::HJustify::kCentre, g::VJustify::kTop, text);
      if (c.e != 0)
        DrawTextAt(px + int(0.7 * TextWidthAt(text, 3)), axis_row, 3, g::HJustify::kLeft, g::VJustify::kTop, exponent);
    });
    EXPECT_EQ(drawn.PixelsOf(g::kBlue, window), alone.PixelsOf(g::kBlue, window)) << "tick " << i << " " << text;
  }
  // Tick 0 at the left edge gets nothing (the y axis has its own tick there).
  EXPECT_NE(drawn.At(kLeft, axis_row - 1), g::kBlue);
}

INSTANTIATE_TEST_SUITE_P(Ranges, AxisRange, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(AxisNumberText, FixedWithBlanksInFrontAndThePowerOfTen) {
  EXPECT_EQ(AxisNumberText(0.5L, {0, 0, 0.5L, 14}), " 0.5");
  EXPECT_EQ(AxisNumberText(7, {0, 0, 0.5L, 14}), " 7.0");
  EXPECT_EQ(AxisNumberText(-2.5L, {0, 0, 0.5L, 14}), "-2.5");
  EXPECT_EQ(AxisNumberText(0.05L, {3, 1, 0.05L, 20}), "0.05*10");
  EXPECT_EQ(AxisNumberText(1.0000000024L, {9, 9, 2E-10L, 25}), "1.0000000024*10");
  // A bound a hair below zero is written as zero, without a minus sign.
  EXPECT_EQ(AxisNumberText(-7E-10L, {0, 0, 0.5L, 14}), " 0.0");
  EXPECT_EQ(AxisNumberText(-1E-10L, {3, 1, 0.05L, 20}), "0.00*10");
}

// --- The y axis ------------------------------------------------------------------

// Tick marks of the y axis at rows MaxY - bottom - Round(j * height / count).
std::vector<bool> YTickMarks(const Frame& f, const Axes& a, int count) {
  std::vector<bool> marked;
  for (int j = 0; j <= count; ++j) {
    const int py = 479 - a.bottom - RoundHalfEven(j * double(479 - a.top - a.bottom) / count);
    marked.push_back(f.At(a.left - 2, py) == g::kBlue && f.At(a.left - 1, py) == g::kBlue);
  }
  return marked;
}

TEST(YAxis, TwentyOneIntervalsNumberEverySecondTickFromTheLowest) {
  Axes a = Draw(0, 7, 0, 2.05, false, true);
  std::vector<bool> marked = YTickMarks(Frame(), a, 21);
  for (int j = 0; j <= 21; ++j) EXPECT_EQ(marked[static_cast<size_t>(j)], j % 2 == 0) << "tick " << j;
  a = Draw(0, 7, 0, 1.95, false, true);
  marked = YTickMarks(Frame(), a, 20);
  for (int j = 0; j <= 20; ++j) EXPECT_TRUE(marked[static_cast<size_t>(j)]) << "tick " << j;
}

struct YCase {
  const char* name;
  double max;
  int e, count, decimals;
  double tick_value;  // scaled units
};

class YNumbers : public ::testing::TestWithParam<YCase> {};

// The numbers end W4 + 3 pixels left of the box, W4 the width of the exponent
// text at size 4 ("0" when there is none); the exponent stands raised by 2
// pixels, ending 3 pixels left of the box.
TEST_P(YNumbers, EndW4Plus3PixelsLeftOfTheBox) {
  const YCase& c = GetParam();
  const Axes a = Draw(0, c.max, 0, c.max, false, true);
  const Frame drawn;
  ASSERT_EQ(a.left, kLeft);
  ASSERT_EQ(a.bottom, kBottom);
  const std::string exponent = std::to_string(c.e);
  const int w4 = TextWidthAt(exponent, 4), w3 = TextWidthAt(exponent, 3);
  const double tick_px = double(kBoxHeight) / c.count;
  for (int j = 0; j <= c.count; ++j) {
    const int py = 479 - kBottom - RoundHalfEven(j * tick_px);
    const std::string text = Fixed(j * c.tick_value, c.decimals) + (c.e != 0 ? "*10" : "");
    const Rect window{0, py - int(tick_px / 2), kLeft, py + int(tick_px / 2)};
    const Frame alone = DrawnAlone([&] {
      DrawLineAt(kLeft, py, kLeft - 2, py);
      DrawTextAt(kLeft - w4 - 3, py, 4, g::HJustify::kRight, g::VJustify::kCentre, text);
      if (c.e != 0) DrawTextAt(kLeft - w3 - 3, py - 2, 3, g::HJustify::kLeft, g::VJustify::kCentre, exponent);
    });
    EXPECT_EQ(drawn.PixelsOf(g::kBlue, window), alone.PixelsOf(g::kBlue, window)) << "tick " << j << " " << text;
    EXPECT_LE(drawn.InkOf(g::kBlue, {0, py - 3, kLeft - 3, py + 3}).x2, kLeft - 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, YNumbers,
                         ::testing::Values(YCase{"NoPowerOfTen", 7, 0, 14, 1, 0.5},
                                           YCase{"TimesTenToTheThird", 1000, 3, 20, 2, 0.05}),
                         [](const ::testing::TestParamInfo<YCase>& info) { return std::string(info.param.name); });

// --- Ticks and grid ----------------------------------------------------------------

TEST(Grid, DarkGreyDotsOneInFourFromTheAxesAndTicksUnder) {
  const Axes a = Draw(0, 7, 0, 7, true, true);
  const Frame f;
  const int axis_row = 479 - kBottom;
  std::vector<int> columns, rows;
  for (int i = 1; i <= 14; ++i) columns.push_back(kLeft + RoundHalfEven(i * 540.0 / 14));
  for (int j = 0; j <= 14; ++j) rows.push_back(axis_row - 32 * j);
  auto on_a_row = [&](int y) { return std::find(rows.begin(), rows.end(), y) != rows.end(); };
  auto on_a_column = [&](int x) { return std::find(columns.begin(), columns.end(), x) != columns.end(); };
  // The x grid runs up from the axis row: pattern 4444 leaves the first pixel
  // and sets every fourth one from the second.
  for (const int px : columns)
    for (int y = kTop; y <= axis_row; ++y) {
      if (on_a_row(y)) continue;
      EXPECT_EQ(f.At(px, y) == g::kDarkGray, (axis_row - y) % 4 == 1) << px << "," << y;
    }
  // The y grid runs right from the left edge, 540 pixels.
  for (const int py : rows)
    for (int x = kLeft; x <= kLeft + kBoxWidth; ++x) {
      if (on_a_column(x)) continue;
      EXPECT_EQ(f.At(x, py) == g::kDarkGray, (x - kLeft) % 4 == 1) << x << "," << py;
    }
  EXPECT_EQ(f.At(kLeft + kBoxWidth + 4, axis_row), 0);  // nothing beyond
  // A tick mark is drawn before its grid line, which covers its upper pixel.
  for (const int px : columns) {
    EXPECT_EQ(f.At(px, axis_row - 1), g::kDarkGray);
    EXPECT_EQ(f.At(px, axis_row + 1), g::kBlue);
    EXPECT_EQ(f.At(px, axis_row), (px - kLeft) % 4 == 1 ? g::kDarkGray : g::kBlue);
  }
  for (const int py : rows) {
    EXPECT_EQ(f.At(kLeft, py), g::kBlue);
    EXPECT_EQ(f.At(kLeft - 2, py), g::kBlue);
  }
  EXPECT_EQ(a.top, kTop);
}

TEST(Grid, ClearedAxisNumbersDrawNoTicksEither) {
  Draw(0, 7, 0, 7, true, false);
  const Frame f;
  EXPECT_EQ(f.Count(g::kBlue), 0);
  EXPECT_GT(f.Count(g::kDarkGray), 14 * 100);
}

TEST(Grid, ClearedGridDrawsOnlyTicksAndNumbers) {
  Draw(0, 7, 0, 7, false, true);
  const Frame f;
  EXPECT_EQ(f.Count(g::kDarkGray), 0);
  EXPECT_EQ(f.Count(g::kBlue, {kLeft + 1, kTop, 639, 479 - kBottom - 2}), 0);  // nothing inside the box
  EXPECT_GT(f.Count(g::kBlue), 0);
}

// --- The box ------------------------------------------------------------------------

// The pixels per unit of x over those of y, for the box and the range.
double ScaleRatio(int width, int height, Extended xw, Extended yw) { return double((width / xw) / (height / yw)); }

TEST(PlotBox, WideningOnlyYMakesTheBoxNarrowerNotLower) {
  // 0 .. 2.05 grows to 0 .. 2.1 (by 2.1 / 2.05), 0 .. 1000 keeps its width:
  // width Round(540 * 2.05 / 2.1) = 527, the 112 free columns shared 75 : 24
  // (left Round(112 * 75 / 99) = 85, right 27).
  const Axes a = Draw(0, 1000, 0, 2.05, false, false);
  EXPECT_EQ(a.left, 85);
  EXPECT_EQ(a.right, 27);
  EXPECT_EQ(a.top, kTop);
  EXPECT_EQ(a.bottom, kBottom);
  // The scales keep their ratio up to the rounding to whole pixels.
  EXPECT_NEAR(ScaleRatio(639 - a.left - a.right, 479 - a.top - a.bottom, a.xmax - a.xmin, a.ymax - a.ymin) /
                  ScaleRatio(kBoxWidth, kBoxHeight, 1000, 2.05),
              1, 1.0 / 527);
}

TEST(PlotBox, WideningOnlyXMakesTheBoxLower) {
  // height Round(448 * 2.05 / 2.1) = 437, the 42 free rows shared 20 : 11
  // (bottom Round(42 * 20 / 31) = 27, top 15).
  const Axes a = Draw(0, 2.05, 0, 1000, false, false);
  EXPECT_EQ(a.left, kLeft);
  EXPECT_EQ(a.right, kRight);
  EXPECT_EQ(a.bottom, 27);
  EXPECT_EQ(a.top, 15);
  EXPECT_NEAR(ScaleRatio(639 - a.left - a.right, 479 - a.top - a.bottom, a.xmax - a.xmin, a.ymax - a.ymin) /
                  ScaleRatio(kBoxWidth, kBoxHeight, 2.05, 1000),
              1, 1.0 / 437);
}

// --- Ranges that must not hang, overflow or stop the program ------------------------
// Each of these ran for ever or ended the program before its guard (run under
// the test runner's time limit).

TEST(AxesGuards, AnAxisOfZeroWidthGetsNoTicksNumbersOrGrid) {
  const Axes a = Draw(3, 3, 0, 7, true, true);
  EXPECT_EQ(a.xmin, 3);
  EXPECT_EQ(a.xmax, 3);
  EXPECT_EQ(a.left, kLeft);
  EXPECT_EQ(a.right, kRight);
  EXPECT_EQ(a.top, kTop);
  EXPECT_EQ(a.bottom, kBottom);
  const Frame f;
  const int axis_row = 479 - kBottom;
  EXPECT_EQ(f.Count(g::kBlue, {kLeft + 1, axis_row - 1, 639, 479}), 0);   // no x ticks or numbers
  EXPECT_EQ(f.Count(g::kDarkGray, {kLeft + 1, axis_row - 31, 639, axis_row - 1}), 0);  // no x grid
  EXPECT_GT(f.Count(g::kBlue, {0, 0, kLeft, 479}), 0);                     // the y axis as usual

  const Axes b = Draw(0, 7, -2.5, -2.5, true, true);
  EXPECT_EQ(b.ymin, -2.5);
  EXPECT_EQ(b.ymax, -2.5);
  const Frame fy;
  EXPECT_EQ(fy.Count(g::kBlue, {0, 0, kLeft, 479}), 0);
  EXPECT_EQ(fy.Count(g::kDarkGray, {kLeft, 0, kLeft + 30, 479}), 0);  // no y grid before the first x tick

  Draw(1E30L, 1E30L, 5, 5, true, true);
  EXPECT_EQ(Frame().Count(0), 640 * 480);
}

// The number of significant bits of Float: 1 + 2^-p is the first such sum
// that rounds back to 1 (a tie, to the even 1).
int FloatBits() {
  int p = 1;
  while (Float(1 + std::ldexp(1.0L, -p)) != 1) ++p;
  return p;
}

TEST(AxesGuards, BoundsThatCannotBeResolvedAtTheTickStep) {
  // 2^(p+2) .. 2^(p+2) + 16, two units of the last place: in tens the width is
  // 1.6 (step 0.1) and the last place is 0.5, so no step moves a bound.
  const int p = FloatBits();
  const Extended lo = std::ldexp(1.0L, p + 2), hi = lo + 16;
  ASSERT_EQ(Float(hi) - Float(lo), 16);
  Float x1 = lo, x2 = hi;
  EXPECT_EQ(RoundAxisToTicks(x1, x2).count, 0);
  const Axes a = Draw(lo, hi, 0, 7, true, true);
  EXPECT_NEAR(Extended(a.xmin), lo, 1E-6L * lo);
  EXPECT_NEAR(Extended(a.xmax), hi, 1E-6L * lo);
  // The box keeps its width (with 53 bits the two bounds, scaled to the
  // numbers' decade and back, even become one value) and the y axis is drawn.
  EXPECT_EQ(a.left, kLeft);
  EXPECT_EQ(a.right, kRight);
  EXPECT_GT(Frame().Count(g::kBlue, {0, 0, kLeft, 479}), 0);
}

TEST(AxesGuards, CoordinatesNearOneBillionSpreadOverFive) {
  // Exact emulation in rationals (each store rounded to the Float's bits):
  // with 40 or 53 bits the middle 1000000002.4 is 5000000012 steps of 0.2,
  // 12 steps down and 13 up give 25 intervals and the numbers 1.0000000000
  // .. 1.0000000050 times 10^9; with 24 bits 1E9 + 5 is 1E9, a zero width.
  Float x1 = 1E9L, x2 = 1E9L + 5;
  const AxisTicks t = RoundAxisToTicks(x1, x2);
  if (kFloatSize == 4) {
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.e, 0);
  } else {
    EXPECT_EQ(t.count, 25);
    EXPECT_EQ(t.e, 9);
    EXPECT_EQ(t.kd, 9);
    EXPECT_EQ(AxisNumberText(x2, t), "1.0000000050*10");
  }
  const Axes a = Draw(1E9L, 1E9L + 5, 0, 7, true, true);
  EXPECT_LE(a.xmin, 1E9L);
  EXPECT_GE(a.xmax, Float(1E9L + 5));
  EXPECT_EQ(a.xmax - a.xmin == 0, kFloatSize == 4);
}

TEST(AxesGuards, BoundsNearTheLargestFloat) {
  const Extended big = kFloat.max_value;
  Axes a;
  EXPECT_NO_THROW(a = Draw(big / 2, big, 0, 7, true, true));
  EXPECT_LE(a.xmin, big / 2);
  EXPECT_GE(Extended(a.xmax), big * (1 - 1E-6L));
  EXPECT_NO_THROW(a = Draw(-big, big, -big, -big / 3, true, true));
  EXPECT_LE(Extended(a.xmin), -big * (1 - 1E-6L));
  EXPECT_GE(Extended(a.xmax), big * (1 - 1E-6L));
  EXPECT_LE(Extended(a.ymin), -big * (1 - 1E-6L));
  EXPECT_GE(a.ymax, -big / 3);
  // The ticks stay inside the box: no grid line right of it.
  EXPECT_EQ(Frame().Count(g::kDarkGray, {639 - a.right + 1, 0, 639, 479}), 0);
}

TEST(ScaleRangesByPow10, MultipliesOrDividesEachBoundOneDecadeAtATime) {
  Float x1 = 1.5L, x2 = -2, y1 = 3, y2 = 4;
  ScaleRangesByPow10(-1, 2, -1, x1, x2, y1, y2);
  EXPECT_EQ(x1, 150);
  EXPECT_EQ(x2, -200);
  EXPECT_NEAR(Extended(y1), 0.3L, 1E-6L);
  EXPECT_NEAR(Extended(y2), 0.4L, 1E-6L);
  ScaleRangesByPow10(1, 2, -1, x1, x2, y1, y2);
  EXPECT_NEAR(Extended(x1), 1.5L, 1E-6L);
  EXPECT_NEAR(Extended(y2), 4, 1E-6L);
  // Beyond the largest Float: the largest Float.
  Float z1 = -Float(kFloat.max_value), z2 = kFloat.max_value, z3 = 0, z4 = 0;
  ScaleRangesByPow10(-1, 1, 0, z1, z2, z3, z4);
  EXPECT_EQ(Extended(z2), kFloat.max_value);
  EXPECT_EQ(Extended(z1), -kFloat.max_value);
}

}  // namespace
