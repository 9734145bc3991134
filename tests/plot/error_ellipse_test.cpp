// The error ellipse of a covariance block: its semi-axes and angle.
#include "plot/error_ellipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

struct AxesCase {
  const char* name;
  double a, b, c;
  double su, sv, phi;
};

// By hand: the variances along phi and across it are the eigenvalues
// (a + b) / 2 +- sqrt(((a - b) / 2)^2 + c^2) of the block, phi the angle of
// the first eigenvector (pi/4 when a = b).
const AxesCase kAxesCases[] = {
    {"ZeroMatrix", 0, 0, 0, 0, 0, kPi / 4},
    {"OnlyY", 0, 4, 0, 0, 2, 0},
    {"OnlyX", 4, 0, 0, 2, 0, 0},
    // Correlation +1: eigenvalues 5 and 0, the segment along (1, 2), across
    // phi = 0.5 atan(4 / -3).
    {"CorrelationPlusOne", 1, 4, 2, 0, std::sqrt(5.0), 0.5 * std::atan(-4.0 / 3)},
    {"EqualVariancesPositiveCov", 4, 4, 1, std::sqrt(5.0), std::sqrt(3.0), kPi / 4},
    {"EqualVariancesNegativeCov", 4, 4, -1, std::sqrt(3.0), std::sqrt(5.0), kPi / 4},
    // Eigenvalues (3 +- sqrt 2) / 2, first eigenvector at 0.5 atan(1) = pi/8.
    {"Correlated", 2, 1, 0.5, std::sqrt((3 + std::sqrt(2.0)) / 2), std::sqrt((3 - std::sqrt(2.0)) / 2), kPi / 8},
    // A negative variance is taken as 0.
    {"NegativeVariance", -1, 4, 0, 0, 2, 0},
    // Not a covariance block (determinant -3, taken as 0): along pi/4 the
    // variance 3, across it -1, taken as 0.
    {"NegativeDeterminant", 1, 1, 2, std::sqrt(3.0), 0, kPi / 4},
};

class EllipseAxesFromBlock : public ::testing::TestWithParam<AxesCase> {};

TEST_P(EllipseAxesFromBlock, SemiAxesAndAngle) {
  const AxesCase& c = GetParam();
  const EllipseAxes e = ErrorEllipseAxes(c.a, c.b, c.c);
  EXPECT_NEAR(Extended(e.su), c.su, 2E-6);
  EXPECT_NEAR(Extended(e.sv), c.sv, 2E-6);
  EXPECT_NEAR(Extended(e.phi), c.phi, 2E-6);
}

INSTANTIATE_TEST_SUITE_P(Blocks, EllipseAxesFromBlock, ::testing::ValuesIn(kAxesCases),
                         [](const ::testing::TestParamInfo<AxesCase>& info) { return std::string(info.param.name); });

}  // namespace
