// The explicit modes traced straight into a recording sink: which points are
// anchors, where the segments start and end, the 4-pixel steps, the vertex
// buffer, zero derivatives and domain errors.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/curve_explicit.h"
#include "stages/plot/curve_pixels.h"
#include "stages/plot/curve_tracer.h"

namespace curve_test {
namespace {

class ExplicitTrace : public CurveDrawTest {
 protected:
  // Mode u (1 or 2) of function 1 in the frame, into the sink.
  bool Trace(const CurveFrame& frame, int u) {
    CurveFunction f(1);
    CurvePolyline polyline(sink_);
    return TraceExplicit(frame, f, Row(), u, polyline);
  }
  const std::vector<std::vector<PixelVertex>>& Lines() const { return sink_.lines; }

  RecordingSink sink_;
};

// The line x2 = 1 + x1 / 2 in a box 0..10 x 0..10 at 40 pixels a unit (the
// box 400 x 400 pixels).
constexpr const char* kLine = "a1+a2*x1-x2";
const std::vector<Extended> kLineParams = {1, 0.5L};
CurveFrame LineFrame() { return CurveFrame(40, 40, {0, 10, 0, 10}); }
// The row of a vertex at x on that line.
Extended LineRow(Extended column) { return 40 * (10 - (1 + column / 40 / 2)); }

TEST_F(ExplicitTrace, OnePointGivesTwoSegmentsFromEdgeToEdge) {
  Function(kLine, kLineParams);
  Points({{4, 3}});
  ASSERT_TRUE(Trace(LineFrame(), 1));
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0].front().x, 0);  // the left edge
  EXPECT_EQ(Lines()[0].back(), (PixelVertex{160, 280}));  // the point (4, 3)
  EXPECT_EQ(Lines()[1].front(), (PixelVertex{160, 280}));
  EXPECT_EQ(Lines()[1].back().x, 400);  // the right edge
  for (const auto& line : Lines())
    for (const PixelVertex& v : line) EXPECT_NEAR(v.y, LineRow(v.x), 0.5 + 1e-9) << v.x;
}

// Points with x1 outside [0, 10) are not anchors; with none inside nothing
// is traced.
TEST_F(ExplicitTrace, OnlyPointsInsideTheHalfOpenRangeAreAnchors) {
  Function(kLine, kLineParams);
  Points({{10, 6}, {-1, 0.5L}, {4, 3}, {12, 7}});
  ASSERT_TRUE(Trace(LineFrame(), 1));
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0].back(), (PixelVertex{160, 280}));
  EXPECT_EQ(Lines()[1].back().x, 400);

  sink_.lines.clear();
  Points({{10, 6}, {-1, 0.5L}, {12, 7}});
  ASSERT_TRUE(Trace(LineFrame(), 1));
  EXPECT_TRUE(Lines().empty());
}

// Between two anchors on the line the chord is the line itself: vertices
// every 4 pixels along it, D = (4 / 40) / sqrt(1 + 0.5^2) units of x1 apart.
// From the box edges the chord runs level at the anchor's height: vertices
// every 4 pixels of x1.
TEST_F(ExplicitTrace, StraightLineInFourPixelSteps) {
  Function(kLine, kLineParams);
  Points({{2, 2}, {8, 5}});
  ASSERT_TRUE(Trace(LineFrame(), 1));
  ASSERT_EQ(Lines().size(), 3u);
  const Extended D = 0.1L / std::sqrt(1.25L);
  const std::vector<PixelVertex>& middle = Lines()[1];
  ASSERT_EQ(middle.size(), static_cast<size_t>(std::ceil(6 / D)) + 1);
  for (size_t i = 0; i + 1 < middle.size(); ++i) {
    EXPECT_NEAR(middle[i].x, 40 * (2 + i * D), 0.5 + 1e-6) << i;
    EXPECT_NEAR(middle[i].y, LineRow(40 * (2 + i * D)), 0.5 + 1e-6) << i;
  }
  EXPECT_EQ(middle.back(), (PixelVertex{320, 200}));
  for (const size_t s : {0u, 2u})
    for (size_t i = 1; i + 1 < Lines()[s].size(); ++i) EXPECT_EQ(Lines()[s][i].x - Lines()[s][i - 1].x, 4);
}

// In mode 2 the same line is traced along x2: from the bottom edge upwards,
// the rows falling 4 pixels of x2 at a time from the edge to the anchor.
TEST_F(ExplicitTrace, ModeTwoTracesAlongTheSecondVariable) {
  Function(kLine, kLineParams);
  Points({{4, 3}});
  ASSERT_TRUE(Trace(LineFrame(), 2));
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0].front().y, 400);  // x2 = 0, the bottom edge
  EXPECT_EQ(Lines()[0].back(), (PixelVertex{160, 280}));
  EXPECT_EQ(Lines()[1].back().y, 0);  // x2 = 10, the top edge
  for (size_t i = 1; i + 1 < Lines()[0].size(); ++i) EXPECT_EQ(Lines()[0][i].y - Lines()[0][i - 1].y, -4);
  for (const auto& line : Lines())
    for (const PixelVertex& v : line) EXPECT_NEAR(v.x, 40 * 2 * (10 - v.y / 40 - 1), 1 + 1e-9) << v.y;
}

// A curve box of zero height gives Newton a derivative step of 0: the step
// grows from the coordinate's size, and the line x2 = 1 + x1 / 2 still
// gets its vertices, at x2 = 3 only where x1 = 4 (row 0 of the box).
TEST_F(ExplicitTrace, ZeroHeightBoxTracesWithTheGrownStep) {
  Function(kLine, kLineParams);
  Points({{4, 3}});
  ASSERT_TRUE(Trace(CurveFrame(40, 40, {0, 10, 3, 3}), 1));
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0].back(), (PixelVertex{160, 0}));
  for (const auto& line : Lines())
    for (const PixelVertex& v : line) EXPECT_NEAR(v.y, 40 * (3 - (1 + v.x / 80)), 0.5 + 1e-9) << v.x;
}

// The circle x1^2 + x2^2 = 1 has two points at x1 = 0; the first of them in
// the row is the anchor, and its branch is traced.
TEST_F(ExplicitTrace, OfTwoPointsAtOneAbscissaTheFirstIsTheAnchor) {
  Function("SQR(x1)+SQR(x2)-1");
  const CurveFrame frame(100, 100, {-1, 1, -1.5L, 1.5L});  // the centre at row 150
  for (const bool lower_first : {true, false}) {
    sink_.lines.clear();
    Points(lower_first ? std::vector<XY>{{0, -1}, {0, 1}} : std::vector<XY>{{0, 1}, {0, -1}});
    ASSERT_TRUE(Trace(frame, 1));
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0].back(), (PixelVertex{100, lower_first ? 250.0L : 50.0L}));
    for (const auto& line : Lines())
      for (const PixelVertex& v : line) EXPECT_TRUE(lower_first ? v.y >= 150 : v.y <= 150) << v.x << " " << v.y;
  }
}

// On F = (x2 - 1)(x1 - 3)^2 the derivative by x2 is exactly 0 at x1 = 3: no
// vertex there, and the polyline goes straight from x1 = 2 to x1 = 4.
TEST_F(ExplicitTrace, ZeroDerivativeGivesNoVertexAndTheLineBridgesIt) {
  Function("(x2-1)*SQR(x1-3)");
  Points({{50, 1}});
  ASSERT_TRUE(Trace(CurveFrame(4, 4, {0, 100, 0, 100}), 1));  // steps of exactly 1 in x1
  ASSERT_EQ(Lines().size(), 2u);
  const std::vector<PixelVertex>& first = Lines()[0];
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(first[2], (PixelVertex{8, 396}));
  EXPECT_EQ(first[3], (PixelVertex{16, 396}));
  EXPECT_EQ(first.size(), 50u);  // x1 = 0 .. 50 but 3
}

// Whether two vertices lie beyond opposite edges of a viewport w x h pixels.
bool Across(const PixelVertex& a, const PixelVertex& b, Extended w, Extended h) {
  return (a.y < 0 && b.y > h) || (b.y < 0 && a.y > h) || (a.x < 0 && b.x > w) || (b.x < 0 && a.x > w);
}
bool AnyPairAcross(const std::vector<std::vector<PixelVertex>>& lines, Extended w, Extended h) {
  for (const auto& line : lines)
    for (size_t i = 1; i < line.size(); ++i)
      if (Across(line[i - 1], line[i], w, h)) return true;
  return false;
}

// x2 = 0.8 / x1 with the points from x1 = 0.16 on; the range begins just
// left of the pole, as the automatic range does. The first vertex
// (x1 = -1E-9, x2 = -8E8) lies far below the box, the next ones far above:
// the pole between them is no line, and nothing is drawn left of x1 = 0.8 / 6
// where the curve enters the box at its top.
TEST_F(ExplicitTrace, APoleDrawsNoLineAcrossTheBox) {
  Function("a1/x1+a2-x2", {0.8L, 0});
  Points({{0.16L, 5}, {0.4L, 2}, {1, 0.8L}, {1.6L, 0.5L}});
  const PlotState st = FullSizePlot({-1E-9L, 2, 0, 6});
  const CurveFrame frame(st.PixelsPerUnitX, st.PixelsPerUnitY, st.GraphRange);
  ASSERT_TRUE(Trace(frame, 1));
  ASSERT_FALSE(Lines().empty());
  EXPECT_GT(Lines().front().front().y, 1E9);  // the first vertex, at the pole's left far below
  EXPECT_FALSE(AnyPairAcross(Lines(), 539, 449));

  graphics::SetColor(graphics::kLightBlue);
  DrawFittedCurve(st, st.GraphRange, adjusted_, function_points_, 1, '1');
  const int entry = 75 + static_cast<int>(st.PixelsPerUnitX * (0.8L / 6));  // about column 111
  int left_of_entry = 0;
  for (const auto& [x, y] : LightBluePixels()) left_of_entry += x < entry - 3;
  EXPECT_EQ(left_of_entry, 0);
  const ScreenSamples truth = SampleCurve(st, [](Extended t) { return XY{t, 0.8L / t}; }, 0.8L / 6, 2, 20000);
  EXPECT_EQ(PixelsOffTheCurve(truth), 0);
  EXPECT_EQ(SamplesNotCovered(truth, 76, 11, 613, 458), 0);
}

// A steep but continuous curve: the line x2 = 1000 (x1 - c) + 5 crosses the
// box 0..10 x 0..10 between two vertices 4 pixels apart, one far below the
// box and one far above it. The point half way between them lies between
// them: the line still crosses, on every row of the box.
TEST_F(ExplicitTrace, ASteepContinuousCurveStillCrossesTheBox) {
  Function("a1*(x1-a2)+a3-x2", {1000, 5.05L, 5});
  Points({{9, 3955}});  // on the line, far above the box: the chord runs level
  ASSERT_TRUE(Trace(LineFrame(), 1));
  EXPECT_TRUE(AnyPairAcross(Lines(), 400, 400));  // vertices at x1 = 5.0 and 5.1

  // On the full-size graph the vertices lie 4 / 53.9 apart: the crossing is
  // put half way between the 68th and the 69th, far from both.
  const PlotState st = FullSizePlot({0, 10, 0, 10});
  const Extended c = 68.5L * 4 / st.PixelsPerUnitX;
  Function("a1*(x1-a2)+a3-x2", {1000, c, 5});
  Points({{9, 1000 * (9 - c) + 5}});
  graphics::SetColor(graphics::kLightBlue);
  DrawFittedCurve(st, st.GraphRange, adjusted_, function_points_, 1, '1');
  std::vector<char> row_drawn(graphics::kHeight, 0);
  for (const auto& [x, y] : LightBluePixels()) row_drawn[static_cast<size_t>(y)] = 1;
  for (int y = 11; y <= 458; ++y) EXPECT_TRUE(row_drawn[static_cast<size_t>(y)]) << "row " << y;
}

// The diagonal of a box 539 x 449 pixels is about 700 pixels long: 177
// vertices in one segment, drawn as two polylines of the buffer, the second
// starting with the last vertex of the first; on the screen the whole line.
TEST_F(ExplicitTrace, SegmentLongerThanTheBufferIsDrawnCompletely) {
  Function("x2-x1");
  Points({{0, 0}, {9.999L, 9.999L}});
  const PlotState st = FullSizePlot({0, 10, 0, 10});
  ASSERT_TRUE(Trace(CurveFrame(st.PixelsPerUnitX, st.PixelsPerUnitY, st.GraphRange), 1));
  ASSERT_EQ(Lines().size(), 3u);  // the diagonal in two parts, then the last 0.001 to the edge
  EXPECT_EQ(Lines()[0].size(), 160u);
  EXPECT_EQ(Lines()[1].front(), Lines()[0].back());
  // Steps of D from x1 = 0 while below 9.999, then the anchor itself.
  const Extended ratio = st.PixelsPerUnitY / st.PixelsPerUnitX;
  const Extended D = (4 / st.PixelsPerUnitX) / std::sqrt(1 + ratio * ratio);
  EXPECT_EQ(Lines()[0].size() + Lines()[1].size() - 1, static_cast<size_t>(std::ceil(9.999L / D)) + 1);
  EXPECT_EQ(Lines()[0].size() + Lines()[1].size() - 1, 177u);

  graphics::SetColor(graphics::kLightBlue);
  DrawFittedCurve(st, st.GraphRange, adjusted_, function_points_, 1, '1');
  const ScreenSamples truth = SampleCurve(st, [](Extended t) { return XY{t, t}; }, 0, 10, 20000);
  EXPECT_EQ(PixelsOffTheCurve(truth), 0);
  EXPECT_EQ(SamplesNotCovered(truth, 0, 0, 639, 479), 0);
}

}  // namespace
}  // namespace curve_test
