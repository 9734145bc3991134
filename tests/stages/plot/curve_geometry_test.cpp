// The fitted curves in the frame buffer: every light-blue pixel lies within
// 1 pixel of the true curve of the fitted function (computed here from the
// published parameters), and the curve covers the box where it should.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stages/plot/curve_pixels.h"
#include "stages/plot/curve_tracer.h"

namespace curve_test {
namespace {

// York (1966), Pearson's data with York's weights; the published solution
// a1 = 5.47991022, a2 = -0.480533407 (York's line as recomputed by Reed 1989).
constexpr Extended kYorkA = 5.47991022L, kYorkB = -0.480533407L;

// The adjusted points of York's fit: each measured point moved onto the line
// along the least weighted distance, wx (X - x)^2 + wy (Y - y)^2.
std::vector<XY> YorkAdjustedPoints() {
  const Extended x[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
  const Extended y[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
  const Extended wx[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
  const Extended wy[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};
  std::vector<XY> out;
  for (int i = 0; i < 10; ++i) {
    const Extended X = (wx[i] * x[i] + wy[i] * kYorkB * (y[i] - kYorkA)) / (wx[i] + wy[i] * kYorkB * kYorkB);
    out.push_back({X, kYorkA + kYorkB * X});
  }
  return out;
}

// The implicit ellipse of the Run tests, a3 (x1-a1)^2 + 2 a4 (x1-a1)(x2-a2)
// + a5 (x2-a2)^2 = 1, with its exact least-squares parameters.
constexpr Extended kEllipse[] = {-0.99938016L, -2.93104929L, 0.08757307L, 0.01622996L, 0.07975383L};

// The point of the ellipse in direction t from its centre.
XY EllipseAt(Extended t) {
  const Extended c = std::cos(t), s = std::sin(t);
  const Extended r = 1 / std::sqrt(kEllipse[2] * c * c + 2 * kEllipse[3] * c * s + kEllipse[4] * s * s);
  return {kEllipse[0] + r * c, kEllipse[1] + r * s};
}

constexpr Extended kPi = 3.14159265358979323846264338L;

// The direction of (x, y) from the ellipse's centre.
Extended Direction(Extended x, Extended y) { return std::atan2(y - kEllipse[1], x - kEllipse[0]); }

class CurveGeometry : public CurveDrawTest {
 protected:
  static void EllipseFunction() {
    Function("a3*(x1-a1)^2+2*a4*(x1-a1)*(x2-a2)+a5*(x2-a2)^2-1",
             {kEllipse[0], kEllipse[1], kEllipse[2], kEllipse[3], kEllipse[4]});
  }
  // The ellipse spans about x -4.9 .. 2.9, y -6.8 .. 1.0.
  static PlotState EllipsePlot() { return FullSizePlot({-6, 4, -8, 2}); }

  // The curve of function 1 drawn as the graph draws it: light blue, the
  // curve box the graph range.
  void Draw(const PlotState& st, CurveMode mode) {
    graphics::SetColor(graphics::kLightBlue);
    DrawFittedCurve(st, st.GraphRange, adjusted_, function_points_, 1, mode);
  }
  // The plot box of st, absolute and inclusive.
  static std::array<int, 4> Box(const PlotState& st) {
    return {st.PlotBox.Left, st.PlotBox.Top, st.MaxX - st.PlotBox.Right, st.MaxY - st.PlotBox.Bottom};
  }
};

class YorksLine : public CurveGeometry, public ::testing::WithParamInterface<char> {};

TEST_P(YorksLine, FromEdgeToEdge) {
  Function("a1+a2*x1-x2", {kYorkA, kYorkB});
  Points(YorkAdjustedPoints());
  const PlotState st = FullSizePlot({0, 8, 1, 7});
  Draw(st, GetParam());

  // The line meets the box sides at x = 0 (y 5.48) and x = 8 (y 1.64).
  const ScreenSamples truth =
      SampleCurve(st, [](Extended x) { return XY{x, kYorkA + kYorkB * x}; }, -0.1L, 8.1L, 20000);
  EXPECT_GT(LightBluePixels().size(), 500u);
  EXPECT_EQ(PixelsOffTheCurve(truth), 0);
  const auto b = Box(st);
  EXPECT_EQ(SamplesNotCovered(truth, b[0], b[1], b[2], b[3]), 0);
}

// The "any" curve of the Run tests' ellipse through its adjusted points: the
// measured points of the Run test, each moved onto the fitted ellipse along
// its direction from the centre. They cover about 200 degrees of it; the
// chain runs through them and on along the tangents at both ends.
TEST_F(CurveGeometry, ImplicitEllipseOfTheRunTests) {
  EllipseFunction();
  const Extended x[] = {0.5, 1.2, 1.6, 1.86, 2.12, 2.36, 2.44, 2.36, 2.06, 1.74,
                        1.34, 0.9, -0.28, -0.78, -1.36, -1.9, -2.5, -2.88, -3.18, -3.44};
  const Extended y[] = {-0.12, -0.6, -1, -1.4, -2.54, -3.36, -4, -4.75, -5.25, -5.64,
                        -5.97, -6.32, -6.44, -6.44, -6.41, -6.25, -5.88, -5.5, -5.24, -4.86};
  std::vector<XY> points;
  for (int i = 0; i < 20; ++i) points.push_back(EllipseAt(Direction(x[i], y[i])));
  Points(points);
  const PlotState st = EllipsePlot();
  Draw(st, '3');

  EXPECT_EQ(PixelsOffTheCurve(SampleCurve(st, EllipseAt, 0, 2 * kPi, 40000)), 0);
  // From the last point counter-clockwise round to the first one (atan2
  // gives -141.6 and 61.9 degrees).
  const Extended from = Direction(x[0], y[0]), to = Direction(x[19], y[19]);
  const auto b = Box(st);
  EXPECT_EQ(SamplesNotCovered(SampleCurve(st, EllipseAt, to, from, 30000), b[0], b[1], b[2], b[3]), 0);
}

// The same ellipse with points spread around all of it: the chain closes.
TEST_F(CurveGeometry, ImplicitEllipseClosed) {
  EllipseFunction();
  std::vector<XY> points;
  for (int i = 0; i < 24; ++i) points.push_back(EllipseAt(2 * kPi * i / 24));
  Points(points);
  const PlotState st = EllipsePlot();
  Draw(st, '3');

  const ScreenSamples truth = SampleCurve(st, EllipseAt, 0, 2 * kPi, 40000);
  EXPECT_EQ(PixelsOffTheCurve(truth), 0);
  const auto b = Box(st);
  EXPECT_EQ(SamplesNotCovered(truth, b[0], b[1], b[2], b[3]), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, YorksLine, ::testing::Values('1', '2', '3'),
                         [](const ::testing::TestParamInfo<char>& info) {
                           return std::string("Mode") + info.param;
                         });

}  // namespace
}  // namespace curve_test
