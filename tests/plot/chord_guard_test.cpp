// Every chord of the tracer ends. Each fixture here would trace forever
// without the guard of chord_steps.h: the running coordinate stops moving
// where the Float spacing grows beyond the step. (They run under the test
// runner's time limit.)
#include "plot/chord_steps.h"

#include <gtest/gtest.h>

#include "plot/curve_explicit.h"
#include "plot/curve_implicit.h"
#include "plot/curve_test_support.h"

namespace curve_test {
namespace {

class ChordGuard : public CurveTest {
 protected:
  RecordingSink sink_;
};

// A box 30 spacings wide about x1 = 1 and a step of 0.375 spacing: below 1,
// where the spacing is half as large, each step rounds up to one spacing;
// at 1 the step rounds away and x1 stays. The segment ends there, drawn.
TEST_F(ChordGuard, ExplicitSegmentStopsWhereItsStepNoLongerMovesIt) {
  const Extended eps = FloatSpacingAtOne();
  Function("x2-1");
  Points({{1 - 15 * eps, 1}});
  const CurveFrame frame(4 / (0.375L * eps), 100, {1 - 15 * eps, 1 + 15 * eps, 0, 2});
  CurveFunction f(1);
  CurvePolyline polyline(sink_);
  ASSERT_TRUE(TraceExplicit(frame, f, Row(), 1, polyline));
  ASSERT_EQ(sink_.lines.size(), 1u);
  EXPECT_EQ(sink_.lines[0].size(), 31u);  // x1 = 1 - 15 eps .. 1 in steps of eps / 2
  EXPECT_EQ(sink_.lines[0].back().x, frame.CurveToPixel(1, 1));
}

// A box narrower than a pixel takes Float spacings: a level chord's step of
// a tenth of a spacing never moves it.
TEST_F(ChordGuard, ImplicitChordStopsWhereItsStepNoLongerMovesIt) {
  const Extended eps = FloatSpacingAtOne();
  Function("x2-1");
  Points({{1 - 10 * eps, 1}, {1 + 10 * eps, 1}});
  const CurveFrame frame(4 / (0.1L * eps), 100, {1 - 15 * eps, 1 + 15 * eps, 0, 2});
  CurveFunction f(1);
  CurvePolyline polyline(sink_);
  ASSERT_TRUE(TraceImplicit(frame, f, Row(), polyline));
  EXPECT_EQ(sink_.lines.size(), 3u);  // start 1 to the left end and to start 2, start 2 to the right end
}

// Steps that move far less than planned: a chord of 10 steps is allowed
// 2 x 10 + 8 steps, and none that does not move.
TEST(ChordSteps, AllowsTwiceTheLengthAndSlack) {
  ChordSteps steps(10);
  for (int i = 1; i <= 28; ++i) EXPECT_TRUE(steps.Next(true)) << i;
  EXPECT_FALSE(steps.Next(true));
  EXPECT_FALSE(ChordSteps(10).Next(false));
}

}  // namespace
}  // namespace curve_test
