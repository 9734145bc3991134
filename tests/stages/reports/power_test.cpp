// The power operator P (^): repeated products for small integer exponents,
// Exp(b Ln a) otherwise, negative bases with integer exponents of any size,
// and no false overflow where the power itself is representable.
#include <cmath>

#include "expr/elementary.h"
#include "stages/reports/report_test.h"

namespace expr_test {
namespace {

using PowerTest = ReportTest;

struct PowerCase {
  Extended a, b, expected, relative_tolerance;
};

TEST_F(PowerTest, ValuesAgainstHandValues) {
  const PowerCase cases[] = {
      {0, 0, 1, 0},                 // 0^0 = 1
      {-7.5L, 0, 1, 0},
      {0, 5, 0, 0},
      {0, 0.5L, 0, 0},
      {0, 13, 0, 0},
      {2, 12, 4096, 0},             // twelve products, exact
      {-2, 3, -8, 0},
      {-2, -2, 0.25L, 0},
      {-2, -3, -0.125L, 0},
      {3, -1, 1.0L / 3.0L, 0},
      {2, 13, 8192, 1E-18L},        // Exp(13 Ln 2)
      {10, 20, 1E20L, 1E-17L},
      {2, 0.5L, 1.41421356237309504880L, 1E-18L},
      {8, 1.0L / 3.0L, 2, 1E-18L},
      {-2, 13, -8192, 1E-18L},      // (-1)^13 2^13
      {-3, 14, 4782969, 3E-18L},       // Exp carries |b Ln a| units of rounding
      {-1, 100000, 1, 0},           // integer beyond 65535: still an integer
      {-1, 100001, -1, 0},
      {-1, 1E30L, 1, 0},            // every value this large is even
      {-0.5L, 65535, -std::ldexp(1.0L, -65535), 0},
      {2, -16000, std::ldexp(1.0L, -16000), 0},     // product overflows, the power does not
      {2, -16440, std::ldexp(1.0L, -16440), 0},     // a subnormal result
      {2, -65535, 0, 0},                            // below the range: 0, not an overflow
      {1E-3000L, 1E4920L, 0, 0},                    // b Ln a would overflow
  };
  for (const auto& c : cases) {
    EvalError = false;
    const Extended v = Eval(Op(kOpPower, C(c.a), C(c.b)));
    if (c.relative_tolerance == 0) {
      EXPECT_EQ(v, c.expected) << c.a << " ^ " << c.b;
    } else {
      EXPECT_EXT_REL(v, c.expected, c.relative_tolerance) << c.a << " ^ " << c.b;
    }
    EXPECT_FALSE(EvalError) << c.a << " ^ " << c.b;
  }
  EXPECT_TRUE(session_->Tones().empty());
}

TEST_F(PowerTest, AgainstTheLibraryPowerOverARange) {
  for (Extended a : {0.1L, 0.77L, 1.5L, 3.0L, 123.456L, 1E10L}) {
    for (Extended b : {-12.0L, -5.0L, -1.0L, 1.0L, 7.0L, 12.0L, 13.0L, 40.0L, -0.3L, 0.25L, 2.5L, -17.75L}) {
      const Extended expected = std::pow(a, b);
      EXPECT_EXT_REL(PowerOp(a, b), expected, 4E-17L) << a << " ^ " << b;
    }
  }
}

TEST_F(PowerTest, TrueOverflowIsARunTimeError) {
  int code = 0;
  try {
    Eval(Op(kOpPower, C(-2), C(100000)));  // |result| = 2^100000
  } catch (const RunTimeError& e) {
    code = e.Code();
  }
  EXPECT_EQ(code, kFloatOverflow);
  code = 0;
  try {
    Eval(Op(kOpPower, C(0.5L), C(-65535)));  // 2^65535
  } catch (const RunTimeError& e) {
    code = e.Code();
  }
  EXPECT_EQ(code, kFloatOverflow);
}

TEST_F(PowerTest, ZeroToANegativePowerAndNegativeToAFraction) {
  ASSERT_TRUE(EvalReported(Op(kOpPower, C(0), C(-1))));
  EXPECT_TRUE(BoxShows("Rising zero to the negative power"));
  EvalError = false;
  ASSERT_TRUE(EvalReported(Op(kOpPower, C(-8), C(1.0L / 3.0L))));
  EXPECT_TRUE(BoxShows("Rising negative number to the fractional power"));
}

}  // namespace
}  // namespace expr_test
