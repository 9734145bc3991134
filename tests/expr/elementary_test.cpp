// The elementary functions against the standard library and hand values: the
// trigonometric and hyperbolic functions, the step H and the sign SGN.
#include <cmath>

#include "expr/elementary.h"
#include "expr/expr_test_support.h"

namespace expr_test {
namespace {

using ElementaryTest = ExprTest;

struct UnaryCase {
  int opcode;
  Extended x;
  Extended expected;
  // Multiplied by |expected| to give the allowed difference. A 0 marks a row that must match
  // exactly, such as tanh(12000) = 1, where the result has rounded to its limit.
  Extended relative_tolerance;
};

// The tolerances rule out the textbook formulas: at x = 1E-20 both exponentials round to 1 in
// extended precision, so (e^x - e^-x)/2 gives 0, while the row allows an error of only 1E-39.
TEST_F(ElementaryTest, UnaryFunctionsAgainstReferenceValues) {
  const UnaryCase cases[] = {
      // Hand values (tables of the functions, 20 digits).
      {kOpExp, 1, 2.71828182845904523536L, 1E-18L},
      {kOpLn, 10, 2.30258509299404568402L, 1E-18L},
      {kOpSqrt, 2, 1.41421356237309504880L, 1E-19L},
      {kOpSin, 0.5L, 0.479425538604203000273L, 1E-18L},
      {kOpCos, 0.5L, 0.877582561890372716116L, 1E-18L},
      {kOpTan, 1, 1.55740772465490223051L, 1E-18L},
      {kOpCtan, 1, 0.642092615934330703006L, 1E-18L},
      {kOpArctan, 1, 0.785398163397448309616L, 1E-18L},
      {kOpArctan, -1E30L, -1.57079632679489661923L, 1E-18L},
      {kOpSinh, 1, 1.17520119364380145688L, 1E-18L},
      {kOpCosh, 1, 1.54308063481524377848L, 1E-18L},
      {kOpTanh, 1, 0.761594155955764888119L, 1E-18L},
      {kOpTanh, -0.5L, -0.462117157260009758502L, 1E-18L},
      // Where (e^x - e^-x)/2 would cancel or overflow.
      {kOpSinh, 1E-20L, 1E-20L, 1E-19L},
      {kOpTanh, 1E-20L, 1E-20L, 1E-19L},
      {kOpTanh, 12000, 1, 0},
      {kOpTanh, -12000, -1, 0},
      {kOpTanh, 0, 0, 0},
      {kOpSinh, 0, 0, 0},
      {kOpCosh, 0, 1, 0},
      {kOpCosh, 11000, std::cosh(11000.0L), 1E-17L},
  };
  for (const auto& c : cases) {
    XVector[1] = c.x;
    // Each row is rebuilt as function 1 and run through the evaluator table, so the opcode's
    // dispatch is tested along with its arithmetic.
    const Extended v = Eval(Op(c.opcode, X(1)));
    if (c.relative_tolerance == 0) {
      EXPECT_EQ(v, c.expected) << OperatorName(c.opcode) << "(" << c.x << ")";
    } else {
      EXPECT_EXT_REL(v, c.expected, c.relative_tolerance)
          << OperatorName(c.opcode) << "(" << c.x << ")";
    }
  }
  // Large arguments count as ordinary input: neither tanh(-12000) nor cosh(11000) may raise the
  // error flag.
  EXPECT_FALSE(EvalError);
}

// The two functions split at zero differently: H is 1 only for x > 0, SGN is 1 for x >= 0, and -0
// counts as 0. 1E-4940 is a denormal extended value that a double would turn into 0, so these rows
// also show that the operand is never narrowed.
TEST_F(ElementaryTest, StepAndSignAtZeroAndMinusZero) {
  struct {
    Extended x, h, sgn;
  } const cases[] = {
      {0.0L, 0, 1}, {-0.0L, 0, 1}, {1E-4940L, 1, 1}, {-1E-4940L, 0, -1}, {3, 1, 1}, {-3, 0, -1},
  };
  for (const auto& c : cases) {
    XVector[1] = c.x;
    EXPECT_EQ(Eval(Op(kOpH, X(1))), c.h) << c.x;
    EXPECT_EQ(Eval(Op(kOpSgn, X(1))), c.sgn) << c.x;
  }
}

TEST_F(ElementaryTest, TangentNearItsPoleIsLargeNotReported) {
  // The computed cosine at the extended pi/2 is tiny but not 0.
  const Extended v = Eval(Op(kOpTan, Op(kOpDiv, Call(kOpPi), C(2))));
  // The constant pi lies about 6E-19 below the true value, so its half is about 3E-19 short of the
  // pole and the tangent comes to about 3.3E18.
  EXPECT_GT(std::fabs(v), 1E18L);
  EXPECT_TRUE(std::isfinite(v));
  // Here the sine is about 6E-19 and the cosine -1, so the quotient is about -1.7E18; hence the
  // absolute value below.
  const Extended w = Eval(Op(kOpCtan, Call(kOpPi)));
  EXPECT_GT(std::fabs(w), 1E18L);
  EXPECT_FALSE(EvalError);
}

TEST_F(ElementaryTest, TangentAndCotangentAgainstSinOverCos) {
  for (Extended x : {-3.0L, -1.2L, 0.3L, 2.0L, 10.0L, 1000.5L}) {
    // Called directly, without an instruction list. 1E-18 is about nine times the extended
    // epsilon, which leaves room for a different rounding of the quotient.
    EXPECT_EXT_REL(TangentOp(x), std::sin(x) / std::cos(x), 1E-18L) << x;
    EXPECT_EXT_REL(CotangentOp(x), std::cos(x) / std::sin(x), 1E-18L) << x;
  }
}

}  // namespace
}  // namespace expr_test
