// The side-correlation sum: the order in which the points of a function are
// taken (along a line, round a closed curve, by nearest neighbours), the ring
// of neighbour products against residuals computed here from the gradients
// of the functions, and the walks that end early without hanging or dividing
// by zero.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "matrix/float_matrix.h"
#include "matrix/int_matrix.h"
#include "platform/base/exit_handler.h"
#include "platform/base/float_traits.h"
#include "results/side_correlation.h"
#include "results/side_correlation_fixture.h"
#include "support/eval_reset.h"

namespace {

using namespace side_correlation_test;


// Residuals in units of their uncertainty across the function, chosen so
// that every order of the points gives another ring sum.
const Extended kOffsets[] = {0.8L, 1.9L, -0.6L, 0.35L, -1.4L, -0.9L, 1.1L, 0.2L, -0.45L, 1.6L, -1.2L, 0.7L};

TEST(SideCorrelationSD, TwoAndEight) {
  EXPECT_EQ(Extended(SideCorrelationSD(2)), Extended(Float(std::sqrt(0.5L))));
  EXPECT_EQ(Extended(SideCorrelationSD(8)), Extended(Float(std::sqrt(0.1L))));
}

// A line a1 + a2 x1 - x2 = 0 through 8 points, listed out of their order along
// it; a second function with a single point adds nothing.
TEST_F(SideCorrelation, PointsOnALineAreTakenInTheirOrderAlongIt) {
  Functions(2, {"a1+a2*x1-x2", "x1-a1"}, {1, 0.5L});
  const Extended xs[] = {0.1L, 0.7L, 1.5L, 2.2L, 3.1L, 4, 5.3L, 6};
  const Extended gn = std::sqrt(0.5L * 0.5L * 0.01L + 0.04L);  // |G| in sigma units, G = (0.5, -1)
  for (int i = 0; i < 8; ++i) {
    const Extended x = xs[i], y = 1 + 0.5L * x;
    // obs - adj = t S G / sqrt(G S G^T): a residual of t uncertainties.
    const Extended t = kOffsets[i];
    Point({x + t * 0.01L * 0.5L / gn, y - t * 0.04L / gn}, {x, y}, {0.1L, 0.2L});
  }
  Point({0.5L, 0.5L}, {1, 0.5L}, {0.1L, 0.1L});
  const std::optional<Float> got = Sum({{5, 2, 8, 1, 7, 3, 6, 4}, {9}});
  Vec z;
  for (int p = 1; p <= 8; ++p) z.push_back(Z(p, {0.5L, -1}));
  EXPECT_NEAR(static_cast<double>(z[1]), 1.9, 1e-6);
  ExpectSum(got, Ring(z), z);
}

// Twelve points round the ellipse (x1/3)^2 + (x2/2)^2 = 1, unevenly spaced and
// listed out of order: walked round once, each point taken in its turn.
TEST_F(SideCorrelation, ClosedCurveIsWalkedRoundOnce) {
  Functions(2, {"(x1/a1)^2+(x2/a2)^2-1"}, {3, 2});
  Vec theta;
  for (int k = 0; k < 12; ++k) theta.push_back(2 * std::numbers::pi_v<long double> * k / 12 + 0.15L * std::sin(1.7L * k));
  for (int k = 0; k < 12; ++k) {
    const Extended x = 3 * std::cos(theta[static_cast<size_t>(k)]), y = 2 * std::sin(theta[static_cast<size_t>(k)]);
    const Extended gx = 2 * x / 9, gy = 2 * y / 4, len = std::sqrt(gx * gx + gy * gy);
    const Extended t = kOffsets[k] * 0.05L;  // sigma 0.05 in both coordinates
    Point({x + t * gx / len, y + t * gy / len}, {x, y}, {0.05L, 0.05L});
  }
  const std::optional<Float> got = Sum({{7, 12, 1, 4, 9, 2, 11, 5, 3, 10, 6, 8}});
  Vec z;
  for (int p = 1; p <= 12; ++p) z.push_back(Z(p, {2 * Adj(p, 1) / 9, 2 * Adj(p, 2) / 4}));
  ExpectSum(got, Ring(z), z);
}

// 13 points on the sine a1 SIN(x1) - x2 = 0 over a full period, x1 = k pi/6,
// listed out of order. Scaled to the range of x1 (2 pi), x2 counts pi times,
// so the crest (k = 3) and the trough (k = 9) lie farthest from the middle of
// the box (pi, 0): (pi/2)^2 + pi^2 = 1.25 pi^2 against (2 pi/3)^2 + 0.75 pi^2 =
// 1.19 pi^2 for k = 2 and 10 and pi^2 for the ends (the observed points move
// the middle by less than 0.002 and the ranges by less than 0.2 %). The walker starts there, inside the curve,
// and goes towards the middle (for the crest: k = 4, 5, ... 12), runs out of
// the box beyond the end, and goes from its start the other way (k = 2, 1,
// 0); the chain walked first is read backwards, so the pieces join into the
// order k = 0..12 along the curve and the ring closes between the two ends.
// From the trough the same ring follows.
TEST_F(SideCorrelation, OpenCurveFromInsideIsWalkedBothWaysFromItsStart) {
  Functions(2, {"a1*SIN(x1)-x2"}, {1});
  const Extended t[] = {0.8L, 1.9L, -0.6L, 0.35L, -1.4L, -0.9L, 1.1L, 0.2L, -0.45L, 1.6L, -1.2L, 0.7L, -1.7L};
  const Extended s1 = 0.004L, s2 = 0.002L;
  for (int k = 0; k <= 12; ++k) {
    const Extended x = std::numbers::pi_v<long double> * k / 6, y = std::sin(x);
    // obs - adj = t S G / sqrt(G S G^T), G = (cos x1, -1): a residual of t.
    const Extended g1 = std::cos(x), gn = std::sqrt(s1 * s1 * g1 * g1 + s2 * s2);
    Point({x + t[k] * s1 * s1 * g1 / gn, y - t[k] * s2 * s2 / gn}, {x, y}, {s1, s2});
  }
  const std::optional<Float> got = Sum({{6, 11, 2, 13, 9, 4, 1, 8, 12, 3, 10, 5, 7}});
  Vec z;
  for (int p = 1; p <= 13; ++p) z.push_back(Z(p, {std::cos(Adj(p, 1)), -1}));
  EXPECT_NEAR(static_cast<double>(z[12]), -1.7, 1e-3);
  ExpectSum(got, Ring(z), z);
}

// Two circles of one function: the walker closes the first at its start
// point (the closing product completes its ring), starts again on the second
// and walks it round: the sum is the two rings.
TEST_F(SideCorrelation, ClosingAtTheStartBeginsAChainOnTheNextBranch) {
  Functions(2, {"((x1-a1)^2+x2^2-1)*(x1^2+x2^2-1)"}, {5});
  for (int k = 0; k < 12; ++k) {
    const Extended th = 0.3L + 2 * std::numbers::pi_v<long double> * (k % 6) / 6, cx = k < 6 ? 0 : 5;
    const Extended x = cx + std::cos(th), y = std::sin(th);
    Point({cx + (1 + kOffsets[k] * 0.01L) * std::cos(th), (1 + kOffsets[k] * 0.01L) * std::sin(th)}, {x, y},
          {0.01L, 0.01L});
  }
  const std::optional<Float> got = Sum({{1, 8, 3, 12, 5, 10, 2, 7, 4, 9, 6, 11}});
  // On circle c the gradient is that of its own factor times the other factor.
  Vec za, zb;
  for (int p = 1; p <= 12; ++p) {
    const Extended x = Adj(p, 1), y = Adj(p, 2);
    const Extended f0 = x * x + y * y - 1, f5 = (x - 5) * (x - 5) + y * y - 1;
    const Vec g = {2 * (x - 5) * f0 + 2 * x * f5, 2 * y * f0 + 2 * y * f5};
    (p <= 6 ? za : zb).push_back(Z(p, g));
  }
  Vec all = za;
  all.insert(all.end(), zb.begin(), zb.end());
  ExpectSum(got, Ring(za) + Ring(zb), all);
}

// d = 3: A is farthest from the middle of the box, B nearer to A than C: the
// chain A, B, C (adjusted points on the plane x3 = a1).
TEST_F(SideCorrelation, ThreePointsInSpaceChainFromTheFarthest) {
  Functions(3, {"x3-a1"}, {0});
  Point({0, 0, 0.5L}, {0, 0, 0}, {1, 1, 1});        // A
  Point({1, 0.1L, -0.25L}, {1, 0.1L, 0}, {1, 1, 0.5L});  // B
  Point({0.3L, 1, 2}, {0.3L, 1, 0}, {1, 1, 2});       // C
  const std::optional<Float> got = Sum({{3, 1, 2}});
  const Extended za = 0.5L, zb = -0.5L, zc = 1;
  ExpectSum(got, za * zb + zb * zc + zc * za, {za, zb, zc});
}

// d = 3, a tilted plane, the points along a line in x1 listed out of order:
// the nearest-neighbour chain takes them in their order along x1. Every x2
// is 0 (observed and adjusted): a coordinate without range, which neither
// scales the distances nor gives a derivative step of 0.
TEST_F(SideCorrelation, NearestNeighboursInSpaceAndACoordinateWithoutRange) {
  Functions(3, {"x3-a1-a2*x1"}, {0.5L, 0.25L});
  const Extended xs[] = {0, 1, 2.5L, 3, 4.5L, 6};
  for (int i = 0; i < 6; ++i) {
    const Extended x = xs[i], z3 = 0.5L + 0.25L * x;
    Point({x - kOffsets[i] * 0.02L, 0, z3 + kOffsets[i] * 0.1L}, {x, 0, z3}, {0.1L, 0.1L, 0.2L});
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  const std::optional<Float> got = Sum({{4, 6, 1, 3, 5, 2}});
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
  Vec z;
  for (int p = 1; p <= 6; ++p) z.push_back(Z(p, {-0.25L, 0, 1}));
  ExpectSum(got, Ring(z), z);
}

// d = 2 with every point at one place in x1 (observed and adjusted): no walk
// (its steps in x1 would be 0); the points are chained, all at one adjusted
// place, in the order of their positions.
TEST_F(SideCorrelation, PlaneCurveWithoutRangeInOneCoordinateIsChained) {
  Functions(2, {"x2-a1*x1"}, {2});
  for (int i = 0; i < 4; ++i) Point({1, 2 + kOffsets[i] * 0.1L}, {1, 2}, {0.1L, 0.1L});
  std::feclearexcept(FE_ALL_EXCEPT);
  const std::optional<Float> got = Sum({{3, 1, 4, 2}});
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
  Vec z;
  for (int p : {3, 1, 4, 2}) z.push_back(Z(p, {-2, 1}));
  ExpectSum(got, Ring(z), z);
}

// The walker along the x1 axis of x1 x2 = 0 steps exactly 1/1024 at a time
// (the range 125/128 over 1000) and reaches x1 = 0, where both derivatives
// are exactly 0 and the tangent has no direction: the walk ends there and
// the points beyond are chained from the point taken last, so the ring is
// still in their order along the axis.
TEST_F(SideCorrelation, ZeroGradientEndsTheWalk) {
  Functions(2, {"x1*x2"}, {});
  const Extended xs[] = {-0.48828125L, -0.3L, -0.1L, 0.2L, 0.35L, 0.48828125L};
  const Extended t[] = {0.25L, -0.1L, 0.2L, -0.25L, 0.05L, 0.15L};
  for (int i = 0; i < 6; ++i) Point({xs[i], t[i]}, {xs[i], 0}, {0.1L, 0.1L});
  std::feclearexcept(FE_ALL_EXCEPT);
  const std::optional<Float> got = Sum({{1, 5, 3, 6, 2, 4}});
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
  Vec z;
  for (int p = 1; p <= 6; ++p) z.push_back(Z(p, {0, Adj(p, 1)}));
  ExpectSum(got, Ring(z), z);
}

// Adjusted points off the unit circle x1^2 + x2^2 = 1 (a run that did not
// converge leaves such points): the walker is pulled onto the circle and goes
// round it without ever meeting a point or leaving the box. The bound of its
// steps ends the walk, and the points are chained from the start: P4 is
// farthest from the middle, then P2, P1 and P3 follow as nearest neighbours.
TEST_F(SideCorrelation, WalkerGoingRoundWithoutMeetingPointsIsBounded) {
  Functions(2, {"x1^2+x2^2-a1"}, {1});
  const Vec adj[] = {{0, 3}, {2, 0}, {-2, 0.5L}, {0.5L, -2}};
  for (int p = 0; p < 4; ++p) {
    const Vec& a = adj[p];
    const Extended r = 1 + kOffsets[p] * 0.001L;
    Point({a[0] * r, a[1] * r}, a, {0.01L, 0.01L});
  }
  const std::optional<Float> got = Sum({{1, 2, 3, 4}});
  Vec z;
  for (int p : {4, 2, 1, 3}) z.push_back(Z(p, {2 * Adj(p, 1), 2 * Adj(p, 2)}));
  ExpectSum(got, Ring(z), z);
}

// 1/x2 has no zero: the pull towards smaller |f| would climb without end.
// Bounded, it lifts the walker off the row of points, which it then passes
// by; each point becomes a chain of its own, and only the last chain's ring
// remains: z of the last start squared.
TEST_F(SideCorrelation, PullTowardsACurveThatIsNeverReachedIsBounded) {
  Functions(2, {"1/x2"}, {});
  Point({0, 1.1L}, {0, 1}, {0.1L, 0.1L});
  Point({1, 0.9L}, {1, 1}, {0.1L, 0.1L});
  const std::optional<Float> got = Sum({{1, 2}});
  const Extended zb = Z(2, {0, -1});
  ExpectSum(got, zb * zb, {zb});
}

TEST_F(SideCorrelation, FunctionsWithOnePointAddNothing) {
  Functions(2, {"a1+a2*x1-x2", "x1-a1"}, {1, 0.5L});
  Point({0, 2}, {0, 1}, {0.1L, 0.1L});
  Point({1, 1}, {1, 1.5L}, {0.1L, 0.1L});
  const std::optional<Float> got = Sum({{1}, {2}});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(Extended(*got), 0.0L);
}

}  // namespace
