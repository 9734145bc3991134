// DrawFittedCurve as the graph calls it: the curve box viewport, the end of a
// curve at a domain error with its one message, arithmetic faults, degenerate
// ranges and boxes, and lines towards a pole.
#include "stages/plot/curve_tracer.h"
#include "stages/screen_reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/base/run_time_error.h"
#include "platform/headless/headless.h"
#include "stages/plot/curve_pixels.h"

namespace curve_test {
namespace {

class DrawCurve : public CurveDrawTest {
 protected:
  void Draw(const PlotState& st, const RangeRecord& box, CurveMode mode, int k = 1) {
    graphics::SetColor(graphics::kLightBlue);
    DrawFittedCurve(st, box, adjusted_, function_points_, k, mode);
  }
  // The light-blue pixels outside the rectangle (absolute, inclusive).
  static int PixelsOutside(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (const auto& [x, y] : LightBluePixels()) n += x < x1 || x > x2 || y < y1 || y > y2;
    return n;
  }
};

// The box over the graph is up: its yellow frame crosses the middle of the
// screen. The key comes once the box has waited a moment, so the box's own
// discarding of waiting keys does not take it.
void AcknowledgeGraphBox(headless::Session& s) {
  s.KeyWhen(
      [&s, since = std::optional<uint64_t>()]() mutable {
        if (graphics::PixelAt(319, 239) != graphics::kYellow) return false;
        if (!since) since = s.NowMs();
        return s.NowMs() > *since;
      },
      'x');
}

// The line x2 = 2 + x1 / 4 on the graph 0..10 x 0..5 (53.9 and 89.8 pixels a unit).
constexpr const char* kLine = "a1+a2*x1-x2";
const std::vector<Extended> kLineParams = {2, 0.25L};
XY OnLine(Extended x) { return {x, 2 + x / 4}; }

TEST_F(DrawCurve, DrawsOnlyInsideItsCurveBox) {
  Function(kLine, kLineParams);
  Points({OnLine(3), OnLine(7)});
  const PlotState st = FullSizePlot({0, 10, 0, 5});
  const RangeRecord box{2, 6, 1, 4};
  Draw(st, box, '1');
  // Columns 75 + Round(2 * 53.9) .. 75 + Round(6 * 53.9), rows 10 + Round(1 * 89.8) .. 10 + Round(4 * 89.8).
  const int x1 = 75 + 108, x2 = 75 + 323, y1 = 10 + 90, y2 = 10 + 359;
  EXPECT_EQ(PixelsOutside(x1, y1, x2, y2), 0);
  const ScreenSamples truth = SampleCurve(st, OnLine, 2, 6, 10000);
  EXPECT_EQ(PixelsOffTheCurve(truth), 0);
  EXPECT_EQ(SamplesNotCovered(truth, x1, y1, x2, y2), 0);
  const graphics::Viewport v = graphics::GetViewport();
  EXPECT_EQ(v.x1, 0);
  EXPECT_EQ(v.y1, 0);
  EXPECT_EQ(v.x2, 639);
  EXPECT_EQ(v.y2, 479);
  EXPECT_TRUE(v.clip);
}

TEST_F(DrawCurve, OtherModesAndInvertedCurveBoxesDrawNothing) {
  Function(kLine, kLineParams);
  Points({OnLine(3), OnLine(7)});
  const PlotState st = FullSizePlot({0, 10, 0, 5});
  struct Case {
    RangeRecord box;
    CurveMode mode;
  };
  for (const Case& c : {Case{{0, 10, 0, 5}, '4'}, Case{{0, 10, 0, 5}, '0'}, Case{{6, 2, 0, 5}, '1'},
                        Case{{0, 10, 4, 1}, '2'}, Case{{6, 2, 0, 5}, '3'}, Case{{0, 10, 4, 1}, '3'}}) {
    XVector[1] = XVector[2] = 99;
    Draw(st, c.box, c.mode);
    EXPECT_TRUE(LightBluePixels().empty()) << c.mode << " " << c.box.xmin << " " << c.box.ymin;
    EXPECT_EQ(XVector[1], 99) << "nothing evaluated";
    EXPECT_EQ(graphics::GetViewport().x2, 639);
  }
}

// A graph range of zero width or height: only the middle line of the box,
// nothing traced.
TEST_F(DrawCurve, ScaleZeroDrawsOnlyTheMiddleLineOfTheBox) {
  Function(kLine, kLineParams);
  Points({OnLine(3)});
  struct Case {
    bool zero_x, zero_y;
    int lit;
  };
  // Column Round((75 + 639 - 25) / 2) = 344 from row 458 up to row 11; row
  // Round((10 + 479 - 20) / 2) = 234 from column 76 to column 613.
  for (const Case& c : {Case{true, false, 448}, Case{false, true, 538}, Case{true, true, 448 + 538 - 1}}) {
    graphics::Init();
    PlotState st = FullSizePlot({0, 10, 0, 5});
    if (c.zero_x) st.PixelsPerUnitX = 0;
    if (c.zero_y) st.PixelsPerUnitY = 0;
    XVector[1] = 99;
    Draw(st, st.GraphRange, '3');
    EXPECT_EQ(static_cast<int>(LightBluePixels().size()), c.lit);
    if (c.zero_x) {
      EXPECT_EQ(graphics::PixelAt(344, 458), graphics::kLightBlue);
      EXPECT_EQ(graphics::PixelAt(344, 11), graphics::kLightBlue);
    }
    if (c.zero_y) {
      EXPECT_EQ(graphics::PixelAt(76, 234), graphics::kLightBlue);
      EXPECT_EQ(graphics::PixelAt(613, 234), graphics::kLightBlue);
    }
    EXPECT_EQ(XVector[1], 99) << "nothing evaluated";
  }
}

// F = x2 - 2 - x1/4 + 0 SQRT(6 - x1) leaves its domain at x1 = 6: the two
// segments up to the point at x1 = 4 stay, the third is not drawn, the
// message comes once and the flag is clear again.
TEST_F(DrawCurve, DomainErrorKeepsTheSegmentsDrawnAndShowsTheMessageOnce) {
  Function("a1+a2*x1-x2+0*SQRT(6-x1)", kLineParams);
  Points({OnLine(2), OnLine(4)});
  const PlotState st = FullSizePlot({0, 10, 0, 5});
  const ScreenReports screen_reports;
  headless::Session s;
  // One answer for each box; a box more would find the script empty and fail.
  s.KeyWhen([&] { return s.ScreenContains("Approximation interruption!"); }, '\r');
  s.KeyWhen(
      [&] {
        return s.ScreenContains("Curve beyond domain.") && s.ScreenContains("Try to change the plot range.") &&
               s.ScreenContains("OK");
      },
      '\r');
  Draw(st, st.GraphRange, '1');
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_FALSE(EvalError);
  EXPECT_FALSE(s.ScreenContains("Curve beyond domain."));

  const ScreenSamples up_to_4 = SampleCurve(st, OnLine, 0, 4, 5000);
  EXPECT_EQ(PixelsOffTheCurve(up_to_4), 0);
  EXPECT_EQ(SamplesNotCovered(up_to_4, 0, 0, 639, 479), 0);
  EXPECT_EQ(PixelsOutside(0, 0, 75 + 216, 479), 0);  // nothing right of x1 = 4 (column 75 + 215.6)
  EXPECT_EQ(graphics::GetViewport().x2, 639);
}

// Over a graph both boxes are graphics boxes; the next function is drawn as
// usual, in the colour the curves were given.
TEST_F(DrawCurve, AfterADomainErrorTheNextCurveIsDrawnAsUsual) {
  Function("a1+a2*x1-x2+0*LN(x1-5)", kLineParams, 1);
  Function("a1+a2*x1-x2", kLineParams, 2);
  FunctionCount = 2;
  Points({OnLine(2), OnLine(8)}, 2);
  const PlotState st = FullSizePlot({0, 10, 0, 5});
  const ScreenReports screen_reports;
  headless::Session s;
  AcknowledgeGraphBox(s);  // the domain error in the 1-st function
  AcknowledgeGraphBox(s);  // "Curve beyond domain."
  GraphicsActive = true;
  Draw(st, st.GraphRange, '1', 1);
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_FALSE(EvalError);
  EXPECT_EQ(graphics::GetColor(), graphics::kLightBlue);

  DrawFittedCurve(st, st.GraphRange, adjusted_, function_points_, 2, '3');
  const ScreenSamples truth = SampleCurve(st, OnLine, 0, 10, 20000);
  EXPECT_EQ(PixelsOffTheCurve(truth), 0);
  EXPECT_EQ(SamplesNotCovered(truth, 75, 10, 614, 459), 0);
}

// exp(1E5 x1) overflows the extended range beyond x1 = 0.114: run-time error
// 205, raised with the exit handler in place (the plot's), not reported here.
TEST_F(DrawCurve, ArithmeticFaultEndsThroughTheExitHandlerInPlace) {
  Function("x2-EXP(1E5*x1)");
  Points({{0.5L, 1}});
  const PlotState st = FullSizePlot({0, 1, 0, 2});
  int reported = 0;
  const ScopedExitHandler plot_handler([&](int) { ++reported; });
  for (const CurveMode mode : {'1', '3'}) {
    try {
      Draw(st, st.GraphRange, mode);
      ADD_FAILURE() << "no run-time error in mode " << mode;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.Code(), kFloatOverflow);
      ASSERT_TRUE(e.Handler());
      e.Handler()(e.Code());
    }
  }
  EXPECT_EQ(reported, 2);
}

// x2 = 1 / (x1 - a1) with the pole a1 = 5 + 1E-12: the step of 0.125 meets
// x1 = 5 exactly, where x2 = -1E12, some 2E13 pixels below the box. The line
// to that vertex and on from it keeps its direction: straight down from the
// lower branch, and straight up the whole box to the upper branch.
TEST_F(DrawCurve, LinesTowardsAVertexFarOutsideKeepTheirDirection) {
  const Extended pole = 5 + 1E-12L;
  Function("x2*(x1-a1)-1", {pole});
  Points({{10, 1 / (10 - pole)}});
  // 32 pixels a unit of x1 (steps of exactly 0.125 from the edge), 449 / 22.4 of x2.
  const PlotState st = FullSizePlot({0, 539.0L / 32, -11.2L, 11.2L});
  Draw(st, st.GraphRange, '1');
  auto row = [&](Extended y) { return 10 + PixelFromReal(st.PixelsPerUnitY * (st.GraphRange.ymax - y)); };
  const int bottom = 479 - 20;
  // x1 = 4.875 (column 75 + 156): x2 = -8; x1 = 5.125 (column 75 + 164): x2 = 8.
  for (int r = row(8); r <= bottom; ++r) EXPECT_EQ(graphics::PixelAt(75 + 164, r), graphics::kLightBlue) << r;
  for (int r = row(-8); r <= bottom; ++r) EXPECT_EQ(graphics::PixelAt(75 + 156, r), graphics::kLightBlue) << r;
  for (int column = 75 + 157; column <= 75 + 163; ++column)
    for (int r = 10; r <= bottom; ++r) EXPECT_NE(graphics::PixelAt(column, r), graphics::kLightBlue) << column;
}

}  // namespace
}  // namespace curve_test
