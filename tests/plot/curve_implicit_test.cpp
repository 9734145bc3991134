// The "any" curve traced straight into a recording sink: the chain of
// points, the tangent ends at the box border, doubles, points outside the
// box, vertical chords, and the ends of the tangent line.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/float_traits.h"
#include "plot/curve_implicit.h"
#include "plot/curve_test_support.h"

namespace curve_test {
namespace {

class ImplicitTrace : public CurveTest {
 protected:
  bool Trace(const CurveFrame& frame) {
    CurveFunction f(1);
    CurvePolyline polyline(sink_);
    return TraceImplicit(frame, f, Row(), polyline);
  }
  const std::vector<std::vector<PixelVertex>>& Lines() const { return sink_.lines; }

  RecordingSink sink_;
};

// The parabola x2 = x1^2 in the box -2..2 x -1..5 at 100 pixels a unit: it
// leaves the box through the left and right sides at x2 = 4.
constexpr const char* kParabola = "x2-SQR(x1)";
CurveFrame ParabolaFrame() { return CurveFrame(100, 100, {-2, 2, -1, 5}); }
XY OnParabola(Extended x) { return {x, x * x}; }
// Seven points along it, not in order along the curve.
std::vector<XY> ParabolaPoints() {
  std::vector<XY> out;
  for (const Extended x : {0.0L, 1.2L, -1.8L, 0.6L, -0.6L, 1.8L, -1.2L}) out.push_back(OnParabola(x));
  return out;
}

// Within a pixel of the parabola: the row of column c is 100 (5 - x^2) with
// x = c / 100 - 2.
bool NearParabola(const PixelVertex& v) {
  for (Extended dc = -1; dc <= 1; dc += 0.01L) {
    const Extended x = (v.x + dc) / 100 - 2;
    if (std::fabs(100 * (5 - x * x) - v.y) <= 1) return true;
  }
  return false;
}

// Points along an open curve: six chords between neighbours and one from
// each end point along its tangent to the border; the curve runs from the
// left side to the right side, every vertex on it.
TEST_F(ImplicitTrace, OpenCurveFromBorderToBorder) {
  Function(kParabola);
  Points(ParabolaPoints());
  ASSERT_TRUE(Trace(ParabolaFrame()));
  ASSERT_EQ(Lines().size(), 8u);
  Extended left = 400, right = 0;
  for (const auto& line : Lines()) {
    ASSERT_GE(line.size(), 2u);
    for (const PixelVertex& v : line) {
      EXPECT_TRUE(NearParabola(v)) << v.x << " " << v.y;
      left = std::min(left, v.x);
      right = std::max(right, v.x);
    }
  }
  // The chords to the border end where the tangent end projects onto the
  // curve: here within a pixel of the sides (columns 0 and 400).
  EXPECT_LE(left, 1);
  EXPECT_GE(right, 399);
  // The first start (x1 = 0) is joined to its best neighbour, then comes
  // back for its other direction.
  EXPECT_EQ(Lines()[0].front(), (PixelVertex{200, 500}));
  EXPECT_EQ(Lines()[1].front(), (PixelVertex{200, 500}));
}

// Points spread around an ellipse inside the box: a closed chain of as many
// chords as points, each from a point to a neighbour, none to the border.
TEST_F(ImplicitTrace, EllipseClosesWithoutTangentEnds) {
  Function("SQR(x1/3)+SQR(x2/2)-1");
  std::vector<XY> points;
  const int n = 16;
  for (int i = 0; i < n; ++i) {
    const Extended t = 2 * 3.14159265358979323846L * i / n;
    points.push_back({3 * std::cos(t), 2 * std::sin(t)});
  }
  Points(points);
  const CurveFrame frame(50, 50, {-4, 4, -3, 3});
  ASSERT_TRUE(Trace(frame));
  ASSERT_EQ(Lines().size(), static_cast<size_t>(n));
  std::vector<int> ends_at(n, 0);
  auto point_of = [&](const PixelVertex& v) {
    for (int i = 0; i < n; ++i)
      if (frame.Vertex({Float(0), points[i].x, points[i].y}) == v) return i;
    return -1;
  };
  for (const auto& line : Lines()) {
    const int a = point_of(line.front()), b = point_of(line.back());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0) << "a chord to the border";
    EXPECT_EQ((a - b + n) % n == 1 || (b - a + n) % n == 1, true) << a << " " << b;
    ++ends_at[a];
    ++ends_at[b];
  }
  for (int i = 0; i < n; ++i) EXPECT_EQ(ends_at[i], 2) << "point " << i;
}

// A second point with the start's coordinates is finished with it: the
// chords are those of the curve without it.
TEST_F(ImplicitTrace, DoublePointIsPassedOnce) {
  Function(kParabola);
  Points(ParabolaPoints());
  ASSERT_TRUE(Trace(ParabolaFrame()));
  const auto without = Lines();

  sink_.lines.clear();
  std::vector<XY> with_double = ParabolaPoints();
  with_double.insert(with_double.begin() + 1, with_double.front());
  Points(with_double);
  ASSERT_TRUE(Trace(ParabolaFrame()));
  EXPECT_EQ(Lines(), without);
}

// A point of the curve outside the box is neither a start (first in the row
// it would be the first) nor a candidate: the chords are those without it.
// On x2 = 3.4 + 0.8 (x1 - 1)^2 under the top edge x2 = 3.5 the points just
// above the edge lie nearer the start than the tangent ends at the sides.
TEST_F(ImplicitTrace, PointOutsideTheBoxIsNeitherStartNorCandidate) {
  struct Case {
    const char* function;
    CurveFrame frame;
    std::vector<XY> inside, outside;
  };
  const Case cases[] = {
      {kParabola, ParabolaFrame(), ParabolaPoints(), {OnParabola(2.5L), OnParabola(-2.2L)}},
      {"x2-3.4-0.8*SQR(x1-1)", CurveFrame(100, 100, {0, 4, 0, 3.5L}), {{1, 3.4L}}, {{0.5L, 3.6L}, {1.5L, 3.6L}}},
  };
  for (const Case& c : cases) {
    Function(c.function);
    sink_.lines.clear();
    Points(c.inside);
    ASSERT_TRUE(Trace(c.frame));
    const auto without = Lines();

    sink_.lines.clear();
    std::vector<XY> with_outside = c.inside;
    with_outside.insert(with_outside.begin(), c.outside.front());
    with_outside.insert(with_outside.end(), c.outside.begin() + 1, c.outside.end());
    Points(with_outside);
    ASSERT_TRUE(Trace(c.frame));
    EXPECT_EQ(Lines(), without) << c.function;
  }
}

TEST_F(ImplicitTrace, NoPointInTheBoxDrawsNothing) {
  Function(kParabola);
  Points({OnParabola(2.5L), OnParabola(-3)});
  ASSERT_TRUE(Trace(ParabolaFrame()));
  EXPECT_TRUE(Lines().empty());
}

// On the two branches x2 = +-0.05 of x2^2 = 0.0025, the start (0, 0.05) is
// joined to (0.34, 0.05) along its tangent (cost 0.34 units), not to the
// nearer (0.3, -0.05) across (0.316 units at an angle of atan(1/3): cost
// 0.316 x 10/9 = 0.351), though that comes first in the row.
TEST_F(ImplicitTrace, StartIsJoinedAlongItsTangentNotToTheNearestPoint) {
  Function("SQR(x2)-0.0025");
  Points({{0, 0.05L}, {0.3L, -0.05L}, {0.34L, 0.05L}});
  const CurveFrame frame(100, 100, {-2, 2, -1, 1});
  ASSERT_TRUE(Trace(frame));
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines()[0].front(), frame.Vertex({Float(0), 0, 0.05L}));
  EXPECT_EQ(Lines()[0].back(), frame.Vertex({Float(0), 0.34L, 0.05L}));
  for (const PixelVertex& v : Lines()[0]) EXPECT_EQ(v.y, 95);
}

// Each step of a chord is projected to the nearest point of the curve in
// screen pixels. On x2 = x1^2 at 100 pixels a unit of x1 and 25 of x2, the
// chord from (0, 0) to (1, 1) has steps D1 = D2 = 0.04 / sqrt(1 + 0.25^2);
// the nearest point x to the step (r, r) minimises
// (100 (x - r))^2 + (25 (x^2 - r))^2, found here by bisection on its slope.
TEST_F(ImplicitTrace, ChordStepsAreProjectedInScreenPixels) {
  Function(kParabola);
  Points({{0, 0}, OnParabola(1)});
  const CurveFrame frame(100, 25, {-2, 2, -1, 5});
  ASSERT_TRUE(Trace(frame));
  ASSERT_FALSE(Lines().empty());
  const std::vector<PixelVertex>& chord = Lines()[0];
  ASSERT_EQ(chord.back(), frame.Vertex({Float(0), 1, 1}));
  const Extended D = 0.04L / std::sqrt(1 + 0.0625L);
  ASSERT_EQ(chord.size(), static_cast<size_t>(std::ceil(1 / D)) + 2);  // C, the steps, one past P, P
  for (size_t i = 1; i + 2 < chord.size(); ++i) {
    const Extended r = i * D;
    auto slope = [r](Extended x) { return 2 * 10000 * (x - r) + 4 * 625 * x * (x * x - r); };
    Extended lo = -1, hi = 2;
    for (int n = 0; n < 100; ++n) ((slope((lo + hi) / 2) < 0) ? lo : hi) = (lo + hi) / 2;
    const Extended x = (lo + hi) / 2;
    EXPECT_NEAR(chord[i].x, 100 * (x + 2), 1) << i;
    EXPECT_NEAR(chord[i].y, 25 * (5 - x * x), 1) << i;
  }
}

// The line x1 = 1 through (1, 3) and (1, 2.5): the tangent is vertical, the
// nearest candidate of the first start is the point below it, and that chord
// runs straight down the screen in steps of 4 pixels.
TEST_F(ImplicitTrace, ChordStraightDownIsTracedDownwards) {
  Function("x1-1");
  Points({{1, 3}, {1, 2.5L}});
  ASSERT_TRUE(Trace(CurveFrame(100, 100, {0, 2, 0, 4})));
  ASSERT_EQ(Lines().size(), 3u);  // down to the point, up to the top, down to the bottom
  const std::vector<PixelVertex>& down = Lines()[0];
  EXPECT_EQ(down.front(), (PixelVertex{100, 100}));
  EXPECT_EQ(down.back(), (PixelVertex{100, 150}));
  for (size_t i = 1; i < down.size(); ++i) {
    EXPECT_EQ(down[i].x, 100);
    // Each step 4 pixels down; the step after the point is projected too
    // before the point itself ends the chord.
    if (i + 2 < down.size()) {
      EXPECT_EQ(down[i].y - down[i - 1].y, 4) << i;
    }
  }
  EXPECT_EQ(Lines()[1].back().y, 0);
  EXPECT_EQ(Lines()[2].back().y, 400);
}

// The tangent line through (x0, y0) with the normal (Fx, Fy), cut at the box
// 0..4 x 0..2; the ends worked out by hand.
TEST(ClipTangentLine, EndsAtTheBoxEdges) {
  const CurveFrame frame(100, 100, {0, 4, 0, 2});
  struct Case {
    Extended x0, y0, Fx, Fy;
    XY A, B;
  };
  const Case cases[] = {
      {1, 1, 1, 0, {1, 0}, {1, 2}},           // vertical
      {1, 1, 0, 1, {0, 1}, {4, 1}},           // horizontal
      {1, 1, -0.25L, 1, {0, 0.75L}, {4, 1.75L}},  // slope 1/4: both sides
      {1, 1, -1, 1, {0, 0}, {2, 2}},          // slope 1: bottom and top
      {2, 1, 2, 1, {1.5L, 2}, {2.5L, 0}},     // slope -2: A at the top, B at the bottom
      // Nearly vertical: the heights at the sides lie beyond the range of Float.
      {1, 1, 1E10L, 4 * kFloat.min_normal, {1, 2}, {1, 0}},
  };
  for (const Case& c : cases) {
    Float Ax, Ay, Bx, By;
    ClipTangentLine(frame, c.x0, c.y0, c.Fx, c.Fy, Ax, Ay, Bx, By);
    EXPECT_NEAR(Ax, c.A.x, 1e-9) << c.Fx << " " << c.Fy;
    EXPECT_NEAR(Ay, c.A.y, 1e-9) << c.Fx << " " << c.Fy;
    EXPECT_NEAR(Bx, c.B.x, 1e-9) << c.Fx << " " << c.Fy;
    EXPECT_NEAR(By, c.B.y, 1e-9) << c.Fx << " " << c.Fy;
  }
}

}  // namespace
}  // namespace curve_test
