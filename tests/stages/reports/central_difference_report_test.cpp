// The curve tracer's central difference when the function cannot be
// evaluated: the domain-error box on the screen.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "plot/central_difference.h"
#include "stages/plot/curve_pixels.h"
#include "stages/screen_reports.h"

namespace curve_test {
namespace {

using CentralDifferenceTest = CurveDrawTest;

// A domain error ends the routine at once: D keeps its value, the
// coordinate is put back, EvalError stays set for the caller.
TEST_F(CentralDifferenceTest, DomainErrorLeavesTheDerivativeAsItWas) {
  Function("SQRT(x1)+x2");
  const ScreenReports screen_reports;
  headless::Session s;
  s.KeyWhen([&] { return s.ScreenContains("Approximation interruption!"); }, '\r');
  CurveFunction f(1);
  f.MoveTo(0, 1);
  Float D = 7;
  CentralDifference(f, 1, D, 0.5L);
  EXPECT_TRUE(f.Failed());
  EXPECT_EQ(D, 7);
  EXPECT_EQ(f.Coordinate(1), 0);
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
}  // namespace curve_test
