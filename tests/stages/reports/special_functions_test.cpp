// The special functions: values against the C++ library's special functions
// and hand values, to the accuracy of their approximations, and their domain
// reports.
#include "expr/special_functions.h"

#include <cmath>

#include "stages/reports/report_test.h"

namespace expr_test {
namespace {

using SpecialFunctionsTest = ReportTest;

// Builds a call node with one real operand and one integer that travels in a separate list,
// outside the operands. The integer is 32 bits wide so that orders such as 65535 or 32768 reach
// the node without turning negative on the way.
Node Int1(int opcode, int32_t n, Node x) { return Call(opcode, {std::move(x)}, {n}); }

TEST_F(SpecialFunctionsTest, BesselOrdersZeroAndOne) {
  // The rational and asymptotic forms of J and Y are good to about 1E-8; the
  // polynomials of Abramowitz and Stegun 9.8 to a few 1E-7 relative.
  for (Extended x : {0.1L, 1.0L, 2.5L, 5.0L, 7.999L, 8.0L, 12.0L, 30.0L}) {
    // The absolute bound suits J and Y here because they oscillate through zero, where a relative
    // bound would fail on a tiny error.
    EXPECT_EXT_NEAR(BesselJ0(x), std::cyl_bessel_j(0.0L, x), 2E-8L) << x;
    EXPECT_EXT_NEAR(BesselJ1(x), std::cyl_bessel_j(1.0L, x), 2E-8L) << x;
    // The library functions take x >= 0, so negative arguments are compared through parity: J0 is
    // even, J1 and I1 are odd.
    EXPECT_EXT_NEAR(BesselJ0(-x), std::cyl_bessel_j(0.0L, x), 2E-8L) << x;
    EXPECT_EXT_NEAR(BesselJ1(-x), -std::cyl_bessel_j(1.0L, x), 2E-8L) << x;
    EXPECT_EXT_NEAR(BesselY0(x), std::cyl_neumann(0.0L, x), 2E-8L) << x;
    // Y1 grows like -2/(pi x) near 0, so the bound widens with 1/x: 2E-7 at x = 0.1, and 2E-8 from
    // x = 1 on.
    EXPECT_EXT_NEAR(BesselY1(x), std::cyl_neumann(1.0L, x), 2E-8L * std::max(1.0L, 1 / x)) << x;
    EXPECT_EXT_REL(BesselI0(x), std::cyl_bessel_i(0.0L, x), 5E-7L) << x;
    EXPECT_EXT_REL(BesselI1(x), std::cyl_bessel_i(1.0L, x), 5E-7L) << x;
    EXPECT_EXT_REL(BesselI1(-x), -std::cyl_bessel_i(1.0L, x), 5E-7L) << x;
    EXPECT_EXT_REL(BesselK0(x), std::cyl_bessel_k(0.0L, x), 5E-7L) << x;
    EXPECT_EXT_REL(BesselK1(x), std::cyl_bessel_k(1.0L, x), 5E-7L) << x;
  }
  // At 0 the rational form is the quotient of its constant terms, which exceeds 1 by
  // 163/57568490411, about 2.8E-9. An exact comparison with 1 would fail.
  EXPECT_EQ(BesselJ0(0), 57568490574.0L / 57568490411.0L);
  EXPECT_EQ(BesselJ1(0), 0.0L);
}

TEST_F(SpecialFunctionsTest, BesselIntegerOrders) {
  // By the formula below, order 2 starts the recurrence at 2 ((2 + 8) div 2) = 10 and order 8 at 2
  // ((8 + 17) div 2) = 24, so the lowest order has the fewest steps to converge and gets the wider
  // bound.
  for (int n : {2, 3, 5, 8}) {
    for (Extended x : {0.5L, 2.0L, 7.0L, 10.0L, 20.0L}) {
      // The downward recurrence starts at 2 ((n + Trunc(Sqrt(40 n))) div 2): J2(2)
      // is good to 1.8E-7 only, higher orders to about 1E-8.
      EXPECT_EXT_NEAR(BesselJn(n, x), std::cyl_bessel_j(static_cast<Extended>(n), x), n == 2 ? 2E-7L : 2E-8L)
          << n << " " << x;
      const Extended y = std::cyl_neumann(static_cast<Extended>(n), x);
      // The bound is absolute while |y| <= 1 and relative above: Y8(0.5) is about -1E8, where an
      // absolute 5E-8 could not be met.
      EXPECT_EXT_NEAR(BesselYn(n, x), y, 5E-8L * std::max(1.0L, std::fabs(y))) << n << " " << x;
      EXPECT_EXT_REL(BesselIn(n, x), std::cyl_bessel_i(static_cast<Extended>(n), x), 1E-6L) << n << " " << x;
      EXPECT_EXT_REL(BesselKn(n, x), std::cyl_bessel_k(static_cast<Extended>(n), x), 1E-6L) << n << " " << x;
    }
  }
  // The recurrences divide by x, so x = 0 needs a result of its own: exactly 0 for orders above 0.
  EXPECT_EQ(BesselJn(2, 0), 0.0L);
  EXPECT_EQ(BesselIn(3, 0), 0.0L);
  // Odd orders change sign with x and even orders do not. Exact equality requires both signs of x
  // to go through the same arithmetic.
  EXPECT_EQ(BesselJn(3, -2.5L), -BesselJn(3, 2.5L));
  EXPECT_EQ(BesselJn(2, -2.5L), BesselJn(2, 2.5L));
  EXPECT_EQ(BesselIn(3, -2.5L), -BesselIn(3, 2.5L));
}

TEST_F(SpecialFunctionsTest, GammaBetaAndErrorFunction) {
  const Extended sqrt_pi = 1.77245385090551602730L;
  // The true value is 0 at both 1 and 2, so a relative error has no meaning here.
  EXPECT_EXT_NEAR(LogGammaOp(1), 0.0L, 2E-10L);
  EXPECT_EXT_NEAR(LogGammaOp(2), 0.0L, 2E-10L);
  EXPECT_EXT_REL(GammaPositiveOp(5), 24.0L, 1E-9L);
  EXPECT_EXT_REL(GammaOp(0.5L), sqrt_pi, 1E-9L);
  for (Extended x : {0.3L, 1.5L, 4.25L, 10.0L, 30.5L, 100.0L}) {
    EXPECT_EXT_REL(GammaOp(x), std::tgamma(x), 1E-9L) << x;
    EXPECT_EXT_NEAR(LogGammaOp(x), std::lgamma(x), 1E-9L * std::max(1.0L, std::fabs(std::lgamma(x)))) << x;
  }
  // Below 0 through the reflection formula: Gamma(-0.5) = -2 sqrt(pi), Gamma(-1.5) = 4/3 sqrt(pi).
  EXPECT_EXT_REL(GammaOp(-0.5L), -2 * sqrt_pi, 1E-9L);
  EXPECT_EXT_REL(GammaOp(-1.5L), 4 * sqrt_pi / 3, 1E-9L);
  EXPECT_EXT_REL(GammaOp(-7.3L), std::tgamma(-7.3L), 1E-9L);
  // B(2, 3) = 1! 2! / 4! = 2/24.
  EXPECT_EXT_REL(BetaOp(2, 3), 1.0L / 12, 1E-9L);
  EXPECT_EXT_REL(BetaPositiveOp(2, 3), 1.0L / 12, 1E-9L);
  EXPECT_EXT_REL(BetaOp(-0.5L, 2), -4.0L, 1E-9L);  // Gamma(-1/2) Gamma(2) / Gamma(3/2)
  EXPECT_EXT_REL(BetaPositiveOp(0.7L, 2.2L), std::beta(0.7L, 2.2L), 1E-9L);
  // P(a, x) and erf, converged to a relative term of 3E-7.
  EXPECT_EQ(IncGammaP(1, 0), 0.0L);
  EXPECT_EXT_NEAR(IncGammaP(1, 2), 1 - std::exp(-2.0L), 1E-6L);  // continued fraction
  // P(3, x) = 1 - e^-x (1 + x + x^2/2), and 1.5^2/2 = 1.125.
  EXPECT_EXT_NEAR(IncGammaP(3, 1.5L), 1 - std::exp(-1.5L) * (1 + 1.5L + 1.125L), 1E-6L);  // series
  EXPECT_EQ(ErrorFunction(0), 0.0L);
  for (Extended x : {0.1L, 0.5L, 1.0L, 2.0L, 3.5L}) {
    EXPECT_EXT_NEAR(ErrorFunction(x), std::erf(x), 1E-6L) << x;
    EXPECT_EQ(ErrorFunction(-x), -ErrorFunction(x)) << x;
  }
  // I_0.4(2, 3) = sum over j = 2..4 of C(4, j) 0.4^j 0.6^(4-j) = 0.5248.
  EXPECT_EXT_NEAR(IncBetaOp(2, 3, 0.4L), 0.5248L, 1E-6L);
  // The subtracted terms are those for j = 0 and 1: 0.1^4 + 4 * 0.1^3 * 0.9 = 0.0037, so the
  // expected value is 0.9963.
  EXPECT_EXT_NEAR(IncBetaOp(2, 3, 0.9L), 1 - (0.0001L * 1 + 4 * 0.001L * 0.9L), 1E-6L);  // via 1 - I_(1-x)(b, a)
  EXPECT_EQ(IncBetaOp(2.5L, 3, 0), 0.0L);
  EXPECT_EQ(IncBetaOp(2.5L, 3, 1), 1.0L);
  // Negative arguments that are not integers, such as -7.3, are inside the domain of gamma, so
  // nothing above may have raised the flag.
  EXPECT_FALSE(EvalError);
}

TEST_F(SpecialFunctionsTest, LegendreFunctions) {
  EXPECT_EQ(LegendreP(0, 0.3L), 1.0L);
  EXPECT_EQ(LegendreP(1, 0.3L), 0.3L);
  EXPECT_EXT_NEAR(LegendreP(2, 0.5L), -0.125L, 1E-18L);
  EXPECT_EXT_NEAR(LegendreP(3, 1), 1.0L, 1E-18L);
  EXPECT_EXT_NEAR(AssocLegendreP(2, 1, 0.5L), -1.29903810567665797014L, 1E-18L);  // -3 x sqrt(1 - x^2)
  EXPECT_EXT_NEAR(AssocLegendreP(1, 1, 0.6L), -0.8L, 1E-18L);                     // Condon-Shortley sign
  for (Extended x : {-1.0L, -0.7L, 0.0L, 0.25L, 0.9L}) {
    EXPECT_EXT_NEAR(AssocLegendreP(2, 2, x), 3 * (1 - x * x), 1E-17L) << x;
    for (int n = 0; n <= 9; ++n) {
      EXPECT_EXT_NEAR(LegendreP(n, x), std::legendre(n, x), 1E-16L) << n << " " << x;
      // m stops at n because m > n is a domain error for plgndr, not a zero.
      for (int m = 0; m <= n; ++m) {
        // The library's associated functions omit the factor (-1)^m.
        const Extended expected = ((m & 1) ? -1 : 1) * std::assoc_legendre(n, m, x);
        // Values grow quickly with m: at x = 0, n = m = 9 the magnitude is 17!! = 34459425, so the
        // bound becomes relative, about 3.4E-7 there.
        EXPECT_EXT_NEAR(AssocLegendreP(n, m, x), expected, 1E-14L * std::max(1.0L, std::fabs(expected)))
            << n << " " << m << " " << x;
      }
    }
  }
}

struct ReasonCase {
  const char* name;
  Node expression;
  const char* line1;
  const char* line2;  // the second line of a two-line reason, or ""
};

TEST_F(SpecialFunctionsTest, DomainReports) {
  const char* const besk = "besk function evaluation";
  const char* const besy = "besy function evaluation";
  // The literal is split because a hex escape takes in every hex digit that follows it: "\xF30"
  // would be read as one escape, out of range for a char. Where the next character is no hex
  // digit, as in "\xEEN", no split is needed.
  const char* const tail = "of n<0 order or of x\xF3" "0";
  // Negative orders are given as unsigned 16-bit values: 65535, 32769 and 32768 must be reported
  // like n < 0. Orders 0 and 1 of besk and besy report under the names besk0, besk1 and besy1,
  // while higher orders give the general two-line text.
  const ReasonCase cases[] = {
      {"BESJ(-1)", Int1(kOpBesj, 32767 + 2, C(1)), "n<0 order besj function evaluation", ""},
      {"BESI(65535)", Int1(kOpBesi, 65535, C(1)), "n<0 order besi function evaluation", ""},
      {"BESK0(-1)", Op(kOpBesk0, C(-1)), "besk0 function evaluation of x\xF3" "0", ""},
      {"BESK(0,-1)", Int1(kOpBesk, 0, C(-1)), "besk0 function evaluation of x\xF3" "0", ""},
      {"BESK(1,0)", Int1(kOpBesk, 1, C(0)), "besk1 function evaluation of x\xF3" "0", ""},
      {"BESK(2,0)", Int1(kOpBesk, 2, C(0)), besk, tail},
      {"BESK(-1,5)", Int1(kOpBesk, 65535, C(5)), besk, tail},
      {"BESY0(0)", Op(kOpBesy0, C(0)), "besy0 function evaluation of x\xF3" "0", ""},
      {"BESY(1,-2)", Int1(kOpBesy, 1, C(-2)), "besy1 function evaluation of x\xF3" "0", ""},
      {"BESY(3,0)", Int1(kOpBesy, 3, C(0)), besy, tail},
      {"GAMLN(0)", Op(kOpGamln, C(0)), "Unsuitable argument of gamln function", ""},
      {"GAMM(-1)", Op(kOpGamm, C(-1)), "gamm function evaluation of x\xF3" "0", ""},
      {"GAMMA(0)", Op(kOpGamma, C(0)), "gamma function evaluation of x=-k, (k\xEEN)", ""},
      {"GAMMA(-3)", Op(kOpGamma, C(-3)), "gamma function evaluation of x=-k, (k\xEEN)", ""},
      {"GAMMP(0,1)", Op(kOpGammp, C(0), C(1)), "gammp function evaluation of a\xF3" "0 or x<0", ""},
      {"GAMMP(1,-0.5)", Op(kOpGammp, C(1), C(-0.5L)), "gammp function evaluation of a\xF3" "0 or x<0", ""},
      {"GAMMP(1E6,1E6)", Op(kOpGammp, C(1E6L), C(1E6L)), "gammp function first argument too large", ""},
      {"BETA(-1,3)", Op(kOpBeta, C(-1), C(3)), "Unsuitable argument of beta function", ""},
      {"BETA(0.5,-0.5)", Op(kOpBeta, C(0.5L), C(-0.5L)), "Unsuitable argument of beta function", ""},
      {"BET(0,1)", Op(kOpBet, C(0), C(1)), "Unsuitable argument of bet function", ""},
      {"BETI(2,3,1.5)", Call(kOpBeti, {C(2), C(3), C(1.5L)}), "Wrong argument of beti function", ""},
      {"BETI(1E6,1E6,0.5)", Call(kOpBeti, {C(1E6L), C(1E6L), C(0.5L)}), "beti function argument too large", ""},
      {"LGNDR(1,1.5)", Int1(kOpLgndr, 1, C(1.5L)), "lgndr(x) function evaluation of \xB3x\xB3>1 ", ""},
      {"LGNDR(32768,0.5)", Int1(kOpLgndr, 32768, C(0.5L)), "lgndr(x) function evaluation of \xB3x\xB3>1 ", ""},
      {"PLGNDR(1,2,0.5)", Call(kOpPlgndr, {C(0.5L)}, {1, 2}),
       "plgndr(n,m,x) function evaluation of m<0 or m>n or \xB3x\xB3>1", ""},
  };
  for (const auto& c : cases) {
    // The preceding case leaves the flag set, so it is cleared here for the check at the end of
    // the loop to prove something about this case.
    EvalError = false;
    // Without a box there is no saved screen to search, so the test stops here. EvalReported
    // scripts one Enter, the answer to a single box.
    ASSERT_TRUE(EvalReported(c.expression)) << c.name;
    EXPECT_TRUE(BoxShows(c.line1)) << c.name << "\n" << box_screen_;
    if (*c.line2) {
      EXPECT_TRUE(BoxShows(c.line2)) << c.name << "\n" << box_screen_;
    }
    // Answering the box does not clear the flag; it stays set for the caller to see.
    EXPECT_TRUE(EvalError) << c.name;
  }
}

TEST_F(SpecialFunctionsTest, PrimitivesPassTheIntegerOrder) {
  // The value 2 is valid for besj but lies outside |x| <= 1, so the same operand makes plgndr
  // report below.
  XVector[1] = 2.0L;
  EXPECT_EQ(Eval(Int1(kOpBesj, 5, X(1))), BesselJn(5, 2.0L));
  // The integers are n, then m: {3, 1} means P(3, 1). Swapped, they would give m > n and a domain
  // report instead of a value.
  EXPECT_EXT_NEAR(Eval(Call(kOpPlgndr, {C(0.5L)}, {3, 1})), -0.32475952641916449254L, 1E-18L);
  // -(3/2)(5x^2 - 1) sqrt(1 - x^2) at 0.5
  EXPECT_TRUE(EvalReported(Call(kOpPlgndr, {X(1)}, {3, 1})));  // |x| > 1
  EXPECT_TRUE(EvalError);
}

}  // namespace
}  // namespace expr_test
