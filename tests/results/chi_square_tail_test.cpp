// The chi-square tail probability against the regularised incomplete gamma
// function, its normalisation Gamma(n)/n^n, and the exact zeros far out.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>

#include "platform/base/float_traits.h"
#include "results/chi_square_tail.h"

namespace {

// Gamma(n)/n^n from mpmath 1.3.0 (mp.dps = 40: gamma(n)/n**n).
struct GammaCase {
  Extended n;
  Extended want;
};
const GammaCase kGammaCases[] = {
    {0.5L, 2.506628274631000502415765L},  // sqrt(2 pi)
    {1, 1},
    {2, 0.25L},
    {3, 0.07407407407407407407407L},
    {10, 0.000036288L},
    {37.5L, 2.123226397012601734576e-17L},
    {100, 9.33262154439441526817e-45L},
    {149, 4.007392582862741195322e-66L},
    {149.5L, 2.426533964692841729457e-66L},
};

TEST(GammaOverPower, IntegersAndHalfIntegers) {
  for (const GammaCase& c : kGammaCases) {
    EXPECT_NEAR(static_cast<double>(GammaOverPower(c.n) / c.want), 1.0, 1e-15) << "n = " << static_cast<double>(c.n);
  }
}

// The tail on the side of X against mpmath 1.3.0 (mp.dps = 40):
// gammainc(nu/2, 0, x/2, regularized=True) for x < nu, else
// gammainc(nu/2, x/2, inf, regularized=True); cross-checked with
// scipy.stats.chi2 1.17 (cdf, sf) to 14 digits. stirling is the factor by which
// sqrt(2 pi / n) falls short of Gamma(n) e^n / n^n (mpmath, n = nu/2), the
// normalisation used from nu = 300 on; 1 below.
struct TailCase {
  int nu;
  Extended x;
  Extended want;
  Extended stirling;
};
const TailCase kTailCases[] = {
    {1, 0.25L, 0.38292492254802620728L, 1},
    {1, 1, 0.31731050786291410283L, 1},
    {1, 4, 0.045500263896358414401L, 1},
    {2, 0.5L, 0.22119921692859513175L, 1},
    {2, 2, 0.3678794411714423216L, 1},
    {2, 6, 0.049787068367863942979L, 1},
    {3, 0.75L, 0.1386149195954583146L, 1},
    {3, 3, 0.39162517627108895548L, 1},
    {3, 8, 0.046011705689231373552L, 1},
    {10, 0.5L, 6.6117105610342470462e-6L, 1},
    {10, 1, 0.00017211562995584077811L, 1},
    {10, 10, 0.44049328506521241144L, 1},
    {10, 19, 0.04026268234060994862L, 1},
    {10, 40, 0.000016944743930067383904L, 1},
    {100, 72, 0.015620320007951323332L, 1},
    {100, 100, 0.48119168452795671811L, 1},
    {100, 128, 0.030979601223687822212L, 1},
    {299, 250, 0.017979729539694688743L, 1},
    {299, 299, 0.48912362652541365295L, 1},
    {299, 348, 0.026765308607146889342L, 1},
    {300, 251, 0.018154929982926795241L, 1.0005557090816329554L},
    {300, 300, 0.48914177025064031513L, 1.0005557090816329554L},
    {300, 349, 0.026946154479469954735L, 1.0005557090816329554L},
    {1000, 800, 8.1093810787991597857e-7L, 1.0001666805341012918L},
    {1000, 910, 0.019642234031703421442L, 1.0001666805341012918L},
    {1000, 1000, 0.49405285382923964195L, 1.0001666805341012918L},
    {1000, 1090, 0.024426615212326171102L, 1.0001666805341012918L},
    {1000, 1250, 1.0129793877298198255e-7L, 1.0001666805341012918L},
    {5000, 4500, 1.1679887350324445981e-7L, 1.0000333338887172781L},
    {5000, 4800, 0.021659687865363329415L, 1.0000333338887172781L},
    {5000, 5000, 0.49734037889234512195L, 1.0000333338887172781L},
    {5000, 5200, 0.02381899802074065451L, 1.0000333338887172781L},
    // Where wrong extrapolation weights of the Romberg table show (with 1/(F + 1)
    // in place of 1/(F - 1) the first seven are 24/27000 to 206/27000 off),
    // and nu = 2, X = 5, which ends above the exact tail by more than 1/27000.
    // Closed forms with h = x/2, evaluated with mpmath 1.3.0 (mp.dps = 40) and
    // equal to gammainc as above: for even nu,
    //   Q(x; nu) = e^-h (1 + h + h^2/2! + ... + h^(nu/2-1)/(nu/2-1)!),
    // for odd nu,
    //   Q(x; nu) = erfc(sqrt h) + sqrt(2x/pi) e^-h (1 + x/3 + x^2/(3 5) + ...),
    // nu/2 - 1/2 terms in the sum; below nu the lower tail 1 - Q. So
    // Q(5; 2) = e^-2.5 and Q(6; 8) = e^-3 (1 + 3 + 9/2 + 27/6) = 13 e^-3.
    {2, 1.37890625L, 0.4981495565037538602238L, 1},
    {3, 2.380859375L, 0.5027924108502535696303L, 1},
    {4, 3.5625L, 0.5315610676950500869102L, 1},
    {8, 6, 0.3527681112177687412685L, 1},
    {9, 6.828125L, 0.344991376407099075342L, 1},
    {12, 9.38671875L, 0.3304074233868360075648L, 1},
    {16, 12.8984375L, 0.3198312807744119677478L, 1},
    {2, 5, 0.08208499862389879516953L, 1},
};

std::string TailName(const ::testing::TestParamInfo<TailCase>& info) {
  std::ostringstream s;
  s << "nu" << info.param.nu << "_x" << static_cast<double>(info.param.x);
  std::string name = s.str();
  for (char& c : name)
    if (c == '.') c = 'p';
  return name;
}

class ChiSquareTailTable : public ::testing::TestWithParam<TailCase> {};

// The bound: the integral stops where the integrand has fallen by e^-10.2
// (solved to within 0.1, so by at least e^-10.1). The integrand is log-concave
// in t, so the part cut off is at most e^-10.1 of the whole tail (for a
// log-concave density the tail beyond a point, over the density there, does
// not grow further out). With the Stirling normalisation the result is the
// stirling factor larger.
// The Romberg table stops when two levels in a row agree to 1/27000 with the
// level before them; the levels then converge, and the last one lies far
// nearer the integral over its interval than 1/27000. With 1.5/27000:
//   (1 - e^-10.1 - 1.5/27000) <= P / (exact * stirling) <= 1 + 1.5/27000,
// widened by 2E-6 in the single build, whose abscissae are rounded to 24 bits
// (n |e^t - 1| |t| 2^-24 stays below 2E-6 over every interval here).
TEST_P(ChiSquareTailTable, WithinTheCutAndTheTolerance) {
  const TailCase& c = GetParam();
  const Extended cut = std::exp(-10.1L);
  const Extended tolerance = 1.5L / 27000 + (kFloatSize == 4 ? 2e-6L : 0);
  const Extended ratio = ChiSquareTail(c.x, c.nu) / (c.want * c.stirling);
  EXPECT_GE(ratio, 1 - cut - tolerance) << static_cast<double>(ratio - 1);
  EXPECT_LE(ratio, 1 + tolerance) << static_cast<double>(ratio - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChiSquareTailTable, ::testing::ValuesIn(kTailCases), TailName);

// Two levels agreeing by chance early in the table, before it converges,
// would stop a table that asks for one agreement only: 0.87 % below the exact
// tail for nu = 2, X = 0.83203125 (at level 4) and 2.0E-4 above it for
// nu = 5, X = 4.80078125 (level 5), by a model of such an integration in
// mpmath 1.3.0 (mp.dps = 30). Two agreements in a row stop it only once it
// converges. The exact tails (1 - e^-h, and 1 - erfc(sqrt h) - sqrt(2x/pi)
// e^-h (1 + x/3), h = x/2) are 0.34033003693931031073 and
// 0.55932613841121967507.
TEST(ChiSquareTail, TwoLevelsAgreeingByChanceDoNotStopTheTable) {
  const Extended tolerance = 0.5L / 27000 + (kFloatSize == 4 ? 2e-6L : 0);
  const Extended cut = std::exp(-10.1L);
  for (const auto& [x, nu, exact] : {std::tuple{0.83203125L, 2, 0.34033003693931031073L},
                                     std::tuple{4.80078125L, 5, 0.55932613841121967507L}}) {
    const Extended ratio = ChiSquareTail(x, nu) / exact;
    EXPECT_GE(ratio, 1 - cut - tolerance) << nu << " " << static_cast<double>(ratio - 1);
    EXPECT_LE(ratio, 1 + tolerance) << nu << " " << static_cast<double>(ratio - 1);
  }
}

// The regularised incomplete gamma functions for a = nu/2 below 150, as the
// reference of the scan below: the lower tail by its power series (no
// cancellation), the upper one by its finite closed forms (even nu: e^-h
// sum h^j/j!; odd: erfc(sqrt h) + e^-h sum h^(j-1/2)/Gamma(j+1/2)). Abramowitz
// and Stegun 6.5.29, 26.4.4 and 26.4.5. libm's last bits move these by far
// less than the tolerance.
Extended ExactLowerTail(int nu, Extended x) {
  const Extended a = nu / 2.0L, h = x / 2;
  Extended term = 1, sum = 1;
  for (int k = 1; k < 10000 && term > 1e-25L * sum; ++k) {
    term *= h / (a + k);
    sum += term;
  }
  return std::exp(a * std::log(h) - h - std::lgamma(a + 1)) * sum;
}
Extended ExactUpperTail(int nu, Extended x) {
  const Extended h = x / 2;
  if (nu % 2 == 0) {
    Extended term = 1, sum = 1;
    for (int j = 1; j < nu / 2; ++j) sum += term *= h / j;
    return std::exp(-h) * sum;
  }
  Extended term = std::sqrt(h) / std::tgamma(1.5L), sum = 0;  // h^(1/2) / Gamma(3/2)
  for (int j = 1; j <= nu / 2; ++j) {
    sum += term;
    term *= h / (j + 0.5L);
  }
  return std::erfc(std::sqrt(h)) + std::exp(-h) * sum;
}

// Over 1 to 40 degrees of freedom and chi^2/fd from 1/64 to 5 (X = nu k/64,
// exact in every build) the tail lies within the cut below the exact one and
// never measurably above it: the table stops only once it converges.
TEST(ChiSquareTail, WithinTheCutOverAScanOfTheTails) {
  const Extended tolerance = 0.5L / 27000 + (kFloatSize == 4 ? 2e-6L : 0);
  const Extended cut = std::exp(-10.1L);
  for (int nu = 1; nu <= 40; ++nu) {
    for (int k = 1; k <= 320; ++k) {
      const Extended x = nu * static_cast<Extended>(k) / 64;
      const Extended exact = x < nu ? ExactLowerTail(nu, x) : ExactUpperTail(nu, x);
      const Extended ratio = ChiSquareTail(x, nu) / exact;
      ASSERT_GE(ratio, 1 - cut - tolerance) << nu << " " << static_cast<double>(x);
      ASSERT_LE(ratio, 1 + tolerance) << nu << " " << static_cast<double>(x);
    }
  }
}

// X = Nu lies in the upper tail: 0.4405 for 10 degrees of freedom, not the
// lower 0.5595 (mpmath, as above).
TEST(ChiSquareTail, AtTheDegreesOfFreedomTheUpperTail) {
  EXPECT_NEAR(static_cast<double>(ChiSquareTail(10, 10)), 0.44049328506521241144, 0.44 * 1e-4);
}

// The switch to the Stirling normalisation is at 300 degrees of freedom
// (n = 150): there the result is 1.000556 times the exact tail, at 299 not.
TEST(ChiSquareTail, StirlingNormalisationFromThreeHundredDegrees) {
  EXPECT_NEAR(static_cast<double>(ChiSquareTail(299, 299) / 0.48912362652541365295L), 1.0, 1e-4);
  EXPECT_GT(static_cast<double>(ChiSquareTail(300, 300) / 0.48914177025064031513L), 1.0004);
}

// Far out in either tail the interval lies beyond the extended range (the
// exact values are below e^-11350): exactly 0. Lower: 10 with 5000 degrees
// of freedom (ln(10/5000) = -6.2 < -11350/2500); upper: 25000 with 5000
// (ln 5 > ln(11350/2500)) and 30000 with 2 (ln 15000 > ln 11350).
TEST(ChiSquareTail, ExactZeroFarOut) {
  EXPECT_EQ(ChiSquareTail(10, 5000), 0.0L);
  EXPECT_EQ(ChiSquareTail(25000, 5000), 0.0L);
  EXPECT_EQ(ChiSquareTail(30000, 2), 0.0L);
  // Far beyond the reach (X/Nu of 2E30 or 1E35): 0 at once; there the end
  // point of the interval could not be found to within the tolerance.
  EXPECT_EQ(ChiSquareTail(1E30L, 1), 0.0L);
  EXPECT_EQ(ChiSquareTail(1E38L, 1000), 0.0L);
  EXPECT_EQ(ChiSquareTail(1E-30L, 1000), 0.0L);
  // Just inside the reach the tails are tiny but not 0.
  EXPECT_GT(ChiSquareTail(2000, 5000), 0.0L);
  EXPECT_GT(ChiSquareTail(20000, 2), 0.0L);
}

// An exact fit: the lower tail at 0.
TEST(ChiSquareTail, ZeroChiSquareIsTheLowerTailAtZero) {
  EXPECT_EQ(ChiSquareTail(0, 8), 0.0L);
  EXPECT_EQ(ChiSquareTail(0, 1), 0.0L);
}

}  // namespace
