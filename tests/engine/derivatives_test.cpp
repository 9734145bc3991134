// The adaptive fourth-order central difference: exact cases where every
// intermediate value is known, the rule that chooses the step a second time,
// the restoring of the varied element, and accuracy against analytic
// derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <map>
#include <vector>

#include "engine/derivatives.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "expr/instruction_builder.h"
#include "platform/base/float_traits.h"
#include "support/test_names.h"

namespace {

int g_evals = 0;

// A step-table row for the working step h: h, 2h, 3h, 2h^5.
struct StepRow {
  Extended v[4];
  explicit StepRow(Extended h) : v{h, 2 * h, 3 * h, 2 * h * h * h * h * h} {}
};

class DerivativeTest : public testing::Test {
 protected:
  void SetUp() override {
    g_evals = 0;
    EvalError = false;
    XVector.fill(0.0L);
    AVector.fill(0.0L);
  }
  void TearDown() override { EvalError = false; }
};

Extended TwoXPlusOne(EvalVector&, EvalVector&) {
  ++g_evals;
  return 2 * XVector[1] + 1;
}

// Worked case: with h = 0.5 the differences are 2, 4 and 6, the fifth
// derivative estimate is exactly 0, the step stays h and the result is 2.
TEST_F(DerivativeTest, LinearFunctionGivesItsSlopeExactly) {
  XVector[1] = 1;
  XVector[2] = 7;
  const Extended row[4] = {0.5L, 1.0L, 1.5L, 0.0625L};
  Float d = 99;
  DerivByCoordinate(TwoXPlusOne, XVector, AVector, 1, d, row);
  EXPECT_EQ(Extended(d), 2.0L);
  EXPECT_EQ(g_evals, 11);  // not chosen again
  EXPECT_EQ(XVector[1], 1.0L);
  EXPECT_EQ(XVector[2], 7.0L);
}

Extended OnlyX2(EvalVector&, EvalVector&) {
  ++g_evals;
  return XVector[2] * XVector[2] + 3;
}

TEST_F(DerivativeTest, ElementTheFunctionDoesNotContainGivesZero) {
  XVector[1] = 2.5L;
  XVector[2] = -1.25L;
  const StepRow row(0.01L);
  Float d = 99;
  DerivByCoordinate(OnlyX2, XVector, AVector, 1, d, row.v);
  EXPECT_EQ(Extended(d), 0.0L);
  EXPECT_EQ(g_evals, 11);  // 0 is not more than 8 times 0
  EXPECT_EQ(XVector[1], 2.5L);
  EXPECT_EQ(XVector[2], -1.25L);
}

// An odd function given by its values at the points the algorithm asks for
// (x0 = 0, h = 0.5): F(h), F(2h), F(3h). With F(3h) chosen so that the fifth
// derivative estimate is exactly 0, the step stays h and
//   g = F(h) / h,  deriv = (8 E1 - E2) / 12h  with E1 = 2F(h), E2 = 2F(2h).
std::map<Extended, Extended> g_table;
Extended TableFunction(EvalVector&, EvalVector&) {
  ++g_evals;
  const Extended x = XVector[1];
  const Extended ax = std::fabs(x);
  const auto it = g_table.find(ax);
  if (it == g_table.end()) {
    ADD_FAILURE() << "evaluated at " << static_cast<double>(x);
    return 0;
  }
  return x < 0 ? -it->second : it->second;
}

struct RatioCase {
  const char* what;
  Extended f1, f2, f3;  // F(0.5), F(1), F(1.5)
  Extended deriv;       // expected result
  int evals;            // 11, or 15 when the step is chosen again
};
void PrintTo(const RatioCase& c, std::ostream* os) { *os << c.what; }

class DisagreementTest : public DerivativeTest, public testing::WithParamInterface<RatioCase> {};

TEST_P(DisagreementTest, StepIsChosenAgainOnlyAboveTheFactor8) {
  const RatioCase& c = GetParam();
  g_table = {{0.0L, 0.0L}, {0.5L, c.f1}, {1.0L, c.f2}, {1.5L, c.f3}};
  // Fifth-derivative estimate D3 - 4 D2 + 5 D1 must vanish for these cases.
  ASSERT_EQ(2 * c.f3 - 4 * 2 * c.f2 + 5 * 2 * c.f1, 0.0L);
  XVector[1] = 0;
  const Extended row[4] = {0.5L, 1.0L, 1.5L, 0.0625L};
  Float d = 99;
  DerivByCoordinate(TableFunction, XVector, AVector, 1, d, row);
  EXPECT_EQ(Extended(d), Extended(Float(c.deriv))) << c.what;
  EXPECT_EQ(g_evals, c.evals) << c.what;
  EXPECT_EQ(XVector[1], 0.0L);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, DisagreementTest,
    testing::Values(
        // g = 2, deriv = (16 + 80) / 6 = 16: exactly 8 times, not more.
        RatioCase{"ratio exactly 8", 1, -40, -165, 16, 11},
        // g = 2, deriv = (16 + 82) / 6 = 16.33...: above 8 times.
        RatioCase{"ratio above 8", 1, -41, -169, 98.0L / 6, 15},
        // g = 0 while deriv = 16 / 6: any non-zero against zero.
        RatioCase{"plain difference 0", 0, -8, -32, 16.0L / 6, 15},
        // g = 2 and deriv = (16 - 14.5) / 6 = 0.25 = g / 8: the smaller one is deriv.
        RatioCase{"deriv 8 times smaller", 1, 7.25L, 24, 0.25L, 11},
        // g = 2, deriv = (16 - 15.5) / 6: more than 8 times smaller.
        RatioCase{"deriv more than 8 times smaller", 1, 7.75L, 26, 0.5L / 6, 15}),
    test_names::ByWhat());

// x^5, with every argument it is evaluated at noted.
std::vector<Extended> g_arguments;
Extended RecordedQuintic(EvalVector&, EvalVector&) {
  ++g_evals;
  g_arguments.push_back(XVector[1]);
  const Extended x = XVector[1];
  return x * x * x * x * x;
}

// The second choice of the step with a fifth-derivative estimate that is not
// 0: x^5 at x0 = 1 with the working step h = 2 gives g = (3^5 + 1) / 4 = 61
// and q = 120 exactly, far from the derivative 5, so the step is chosen twice:
// first from G = g, then from G = deriv,
//   s = (1E-18 (|f0| + (|x0| + h) |G|) / |q|)^0.2.
// Computed with mpmath (40 digits) by these formulas:
//   s1 = 2.7360707002552507369E-4, deriv1 = 5 - 4 s1^4,
//   s2 = 1.6787566549707736657E-4, deriv2 = 5 - 4 s2^4 = 4.9999999999999968230.
TEST_F(DerivativeTest, SecondStepComesFromTheFirstResult) {
  XVector[1] = 1;
  const StepRow row(2);
  g_arguments.clear();
  Float d = 99;
  DerivByCoordinate(RecordedQuintic, XVector, AVector, 1, d, row.v);
  ASSERT_EQ(g_evals, 15);
  ASSERT_EQ(g_arguments.size(), 15u);
  // Evaluations 8 to 11 at x0 + s1, x0 - s1, x0 + 2 s1, x0 - 2 s1; 12 to 15 with s2.
  const Extended s1 = 2.7360707002552507369E-4L, s2 = 1.6787566549707736657E-4L;
  const Extended want[8] = {1 + s1, 1 - s1, 1 + 2 * s1, 1 - 2 * s1, 1 + s2, 1 - s2, 1 + 2 * s2, 1 - 2 * s2};
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(static_cast<double>(g_arguments[7 + i] - 1), static_cast<double>(want[i] - 1), 1e-15) << i;
  // The differences carry the rounding of the evaluations (about 1E-19 / s2).
  EXPECT_NEAR(static_cast<double>(Extended(d)), 4.9999999999999968230, 1e-14);
  EXPECT_EQ(XVector[1], 1.0L);
}

Extended Line(EvalVector&, EvalVector&) {
  ++g_evals;
  return AVector[1] + AVector[2] * XVector[1] - XVector[2];
}

TEST_F(DerivativeTest, ParameterDerivativeRestoresTheParameter) {
  XVector[1] = 3;
  XVector[2] = 4;
  AVector[1] = 0.5L;
  AVector[2] = 1.25L;
  AVector[3] = 9;
  const StepRow row(0.00125L);
  Float d = 0;
  DerivByParameter(Line, XVector, AVector, 2, d, row.v);
  EXPECT_NEAR(Extended(d), 3.0L, 1e-15L * 3);
  DerivByParameter(Line, XVector, AVector, 1, d, row.v);
  EXPECT_NEAR(Extended(d), 1.0L, 1e-15L);
  EXPECT_EQ(AVector[1], 0.5L);
  EXPECT_EQ(AVector[2], 1.25L);
  EXPECT_EQ(AVector[3], 9.0L);
  EXPECT_EQ(XVector[1], 3.0L);
  EXPECT_EQ(XVector[2], 4.0L);
}

// Smooth functions against their analytic derivatives (x1 varied, a1 = 1.5).
struct AnalyticCase {
  const char* what;
  Extended (*f)(Extended x, Extended a);
  Extended (*df)(Extended x, Extended a);
  Extended x0;
  Extended h;
};
void PrintTo(const AnalyticCase& c, std::ostream* os) { *os << c.what; }

Extended (*g_f)(Extended, Extended) = nullptr;
Extended Wrapped(EvalVector&, EvalVector&) {
  ++g_evals;
  return g_f(XVector[1], AVector[1]);
}

class AnalyticTest : public DerivativeTest, public testing::WithParamInterface<AnalyticCase> {};

TEST_P(AnalyticTest, AgreesWithTheAnalyticDerivative) {
  const AnalyticCase& c = GetParam();
  g_f = c.f;
  XVector[1] = c.x0;
  AVector[1] = 1.5L;
  const StepRow row(c.h);
  const Extended exact = c.df(c.x0, 1.5L);

  // The algorithm itself, in extended precision: the step balances truncation
  // against the rounding of one evaluation (1E-18), leaving about 1E-15.
  Extended e = 0;
  DerivByCoordinate(Wrapped, XVector, AVector, 1, e, row.v);
  EXPECT_LT(std::fabs(e - exact), 1e-13L * std::fabs(exact)) << c.what;
  EXPECT_EQ(XVector[1], c.x0);

  // Rounded to Float: a few units of the last Float digit on top.
  const Extended eps = std::ldexp(1.0L, -(static_cast<int>(kFloatSize) == 4   ? 24
                                          : static_cast<int>(kFloatSize) == 6 ? 40
                                                                               : 53));
  Float d = 0;
  DerivByCoordinate(Wrapped, XVector, AVector, 1, d, row.v);
  EXPECT_LT(std::fabs(Extended(d) - exact), (eps + 1e-13L) * std::fabs(exact)) << c.what;
  EXPECT_EQ(XVector[1], c.x0);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, AnalyticTest,
    testing::Values(
        AnalyticCase{"cubic", [](Extended x, Extended a) { return a * x * x * x - 2 * x * x + x - 5; },
                     [](Extended x, Extended a) { return 3 * a * x * x - 4 * x + 1; }, 1.3L, 0.01L},
        AnalyticCase{"quintic", [](Extended x, Extended) { return x * x * x * x * x; },
                     [](Extended x, Extended) { return 5 * x * x * x * x; }, -0.8L, 0.05L},
        AnalyticCase{"exp", [](Extended x, Extended a) { return std::exp(a * x); },
                     [](Extended x, Extended a) { return a * std::exp(a * x); }, 0.7L, 0.01L},
        AnalyticCase{"sin", [](Extended x, Extended) { return std::sin(x); },
                     [](Extended x, Extended) { return std::cos(x); }, 1.1L, 0.02L},
        AnalyticCase{"sin at 0", [](Extended x, Extended) { return std::sin(x) + 0.25L; },
                     [](Extended x, Extended) { return std::cos(x); }, 0.0L, 0.1L},
        AnalyticCase{"ratio", [](Extended x, Extended) { return (x + 1) / (x * x + 2); },
                     [](Extended x, Extended) { return (2 - 2 * x - x * x) / ((x * x + 2) * (x * x + 2)); },
                     0.4L, 0.01L},
        AnalyticCase{"large scale", [](Extended x, Extended) { return std::log(x); },
                     [](Extended x, Extended) { return 1 / x; }, 2.5E6L, 2.5E3L}),
    test_names::ByWhat());

// A compiled function evaluated through the evaluator table: d/da1 of
// sin(x1) * a1 is sin(x1).
TEST_F(DerivativeTest, CompiledFunctionThroughTheEvaluatorTable) {
  using namespace expr_test;
  InitEvalUnit();
  FillUserFuncTable();
  InstallFunction(1, Build(Op(kOpMult, Op(kOpSin, X(1)), A(1))));
  CurrentFunction = 1;
  XVector[1] = 0.3L;
  AVector[1] = 2;
  const StepRow row(0.002L);
  Float d = 0;
  DerivByParameter(UserFuncTable[1], XVector, AVector, 1, d, row.v);
  EXPECT_NEAR(Extended(d), std::sin(0.3L), 2e-7L);
  DerivByCoordinate(UserFuncTable[1], XVector, AVector, 1, d, row.v);
  EXPECT_NEAR(Extended(d), 2 * std::cos(0.3L), 4e-7L);
  EXPECT_EQ(AVector[1], 2.0L);
  EXPECT_EQ(XVector[1], 0.3L);
}

// After a domain error the evaluator returns stale values; whatever the
// quotient, the Float destination gets 0 and nothing overflows.
Extended HugeSlope(EvalVector&, EvalVector&) {
  ++g_evals;
  return XVector[1] * 1E4000L;
}

TEST_F(DerivativeTest, MeaninglessResultAfterDomainErrorIsNotStored) {
  XVector[1] = 1;
  const StepRow row(0.1L);
  EvalError = true;
  Float d = 5;
  EXPECT_NO_THROW(DerivByCoordinate(HugeSlope, XVector, AVector, 1, d, row.v));
  EXPECT_EQ(Extended(d), 0.0L);
  EXPECT_EQ(XVector[1], 1.0L);
  EvalError = false;
  EXPECT_THROW(DerivByCoordinate(HugeSlope, XVector, AVector, 1, d, row.v), RunTimeError);
}

}  // namespace
