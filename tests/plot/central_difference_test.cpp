// The tracer's own partial derivative: the plain central difference, the
// grown step for a step of 0, the coordinate put back.
#include "plot/central_difference.h"

#include <gtest/gtest.h>

#include "plot/curve_test_support.h"

namespace curve_test {
namespace {

using CentralDifferenceTest = CurveTest;

// (F(x0 + h) - F(x0 - h)) / 2h for x1^3 + 2 x2 at (2, 1), h = 0.01:
// 3 x0^2 + h^2 = 12.0001 by x1 and 2 by x2.
TEST_F(CentralDifferenceTest, CentralDifferenceWithTheGivenStep) {
  Function("x1^3+2*x2");
  CurveFunction f(1);
  f.MoveTo(2, 1);
  Float D = 0;
  CentralDifference(f, 1, D, 0.01L);
  EXPECT_NEAR(D, 12.0001L, 12 * FloatTolerance());
  CentralDifference(f, 2, D, 0.01L);
  EXPECT_NEAR(D, 2, 2 * FloatTolerance());
  EXPECT_EQ(f.Coordinate(1), 2);
  EXPECT_EQ(f.Coordinate(2), 1);
}

// With a step of 0 the step starts at |x0| c, or at the floor value when x0
// is 0: the floor of the 8-byte build (5E-328) lies below the smallest
// double, and the derivative of x1 at 0 is still 1 in every build. The first
// steps are so small against F that its rounding limits the result to a few
// parts in 10^4 (the 8-byte build starts at |x0| 1E-18).
TEST_F(CentralDifferenceTest, ZeroStepGrowsFromTheCoordinatesSize) {
  Function("x1^3+x1+x2");
  CurveFunction f(1);
  struct Case {
    Extended x0, derivative;
  };
  // d/dx1 (x1^3 + x1 + x2) = 3 x1^2 + 1.
  for (const Case& c : {Case{2, 13}, Case{-1, 4}, Case{0, 1}, Case{1E-30L, 1}, Case{1E5L, 3E10L + 1}}) {
    f.MoveTo(c.x0, 0);
    Float D = 0;
    CentralDifference(f, 1, D, 0);
    EXPECT_NEAR(D / c.derivative, 1, 1E-3) << "x0 = " << static_cast<double>(c.x0);
    EXPECT_EQ(f.Coordinate(1), c.x0);
  }
  EXPECT_LT(ZeroStep().floor, kFloatSize == 8 ? 4.9E-324L : 1E-38L);
}

// A function that does not depend on the coordinate: the step grows past the
// largest Float and the derivative is 0.
TEST_F(CentralDifferenceTest, ZeroStepOnAConstantGivesZero) {
  Function("x2^2");
  CurveFunction f(1);
  f.MoveTo(3, 2);
  Float D = 7;
  CentralDifference(f, 1, D, 0);
  EXPECT_EQ(D, 0);
  EXPECT_EQ(f.Coordinate(1), 3);
}

}  // namespace
}  // namespace curve_test
