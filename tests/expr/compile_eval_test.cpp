// Function texts compiled and evaluated through the evaluator table, against
// values worked out by hand or with mpmath 1.3 at 30 digits. (How the
// evaluators share their result slots and read changed vectors is tested on
// built instruction lists in evaluator_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"

namespace {

struct Case {
  const char* text;
  int d;
  int r;
  std::vector<Extended> x;  // x1..xd
  std::vector<Extended> a;  // a1..ar
  Extended expected;
};

class CompileEval : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEvalUnit();
    AllocResultSlots();
    FillUserFuncTable();
    FunctionCount = 1;
    EvalError = false;
  }
  void TearDown() override { DiscardCompiledFunctions(); }

  // Compiles text as function k and evaluates it at x, a.
  Extended Evaluate(const Case& c, int k = 1) {
    const FunctionCompilation res =
        CompileFunctionText(c.text, c.d, c.r, FunctionTextSource{}, CompiledFunctions[static_cast<size_t>(k)]);
    EXPECT_TRUE(res.ok) << c.text << ": " << res.message;
    NoteCompiledFunction(k);
    for (size_t i = 0; i < c.x.size(); ++i) XVector[i + 1] = c.x[i];
    for (size_t p = 0; p < c.a.size(); ++p) AVector[p + 1] = c.a[p];
    CurrentFunction = k;
    const Extended v = UserFuncTable[static_cast<size_t>(k)](XVector, AVector);
    EXPECT_FALSE(EvalError) << c.text;
    return v;
  }
};

TEST_F(CompileEval, TextsAgainstHandValues) {
  const Case cases[] = {
      {"x1", 1, 0, {2.5L}, {}, 2.5L},
      {"25", 1, 0, {0}, {}, 25.0L},
      // 2 * 3^2 + sin(0.5) - 1
      {"a1*x1^2+SIN(x2)-a2", 2, 2, {3, 0.5L}, {2, 1}, 17.47942553860420300027329L},
      // 2 exp(-1) - 0.25
      {"a1*exp(-a2*x1)-x2", 2, 2, {2, 0.25L}, {2, 0.5L}, 0.4857588823428846431910475L},
      // The language's own reading: a/b*c = a/(b*c), ^ to the left.
      {"x1/x2*x3", 3, 0, {12, 2, 3}, {}, 2.0L},
      {"x1^x2^x3", 3, 0, {2, 3, 2}, {}, 64.0L},
      {"-x1^2", 1, 0, {3}, {}, -9.0L},
      {"x1^-2", 1, 0, {4}, {}, 0.0625L},
      {"x1-x2-x3", 3, 0, {10, 3, 2}, {}, 5.0L},
      {"x1-x2+x3", 3, 0, {10, 3, 2}, {}, 9.0L},
      {"x1+x2-x3", 3, 0, {10, 3, 2}, {}, 11.0L},
      {"x1*-x2", 2, 0, {3, 4}, {}, -12.0L},
      {"(x1+x2)*x3", 3, 0, {1, 2, 3}, {}, 9.0L},
      {"SQRT(SQR(x1)+SQR(x2))", 2, 0, {3, 4}, {}, 5.0L},
      {"2*PI", 1, 0, {0}, {}, 6.283185307179586476925287L},
      {"ARCTAN(x1)*4", 1, 0, {1}, {}, 3.141592653589793238462643L},
      {"ABS(x1-a1)+SGN(x1)", 1, 1, {-2}, {1}, 2.0L},
      {"H(x1)*COS(x1)", 1, 0, {0.5L}, {}, 0.8775825618903727161162816L},
      {"TANH(x1)+TAN(x2)", 2, 0, {0.5L, 0.25L}, {}, 0.4621171572600097585023185L + 0.2553419212210362665044822L},
      {"(1E-3)*x1+2E-3", 1, 0, {2}, {}, 0.004L},
      {"LN(x1)/LN(2)", 1, 0, {10}, {}, 3.321928094887362347870319L},
      {"x1^0.5*EXP(a1)", 1, 1, {2}, {1}, 3.844231028159116824863672L},
      {"COSH(x1)^2-SINH(x1)^2", 1, 0, {0.7L}, {}, 1.0L},
      {"DIV(x1,ADD(x2,x2))", 2, 0, {7, 1}, {}, 3.5L},
      {"a3 * x1 + a1", 1, 3, {2}, {10, 0, 0.5L}, 11.0L},
  };
  for (const Case& c : cases) {
    const Extended v = Evaluate(c);
    const Extended tolerance = 1e-17L * std::max<Extended>(1.0L, std::fabs(c.expected));
    EXPECT_NEAR(static_cast<double>(v - c.expected), 0.0, static_cast<double>(tolerance))
        << c.text << " gave " << static_cast<double>(v);
    DiscardCompiledFunctions();
  }
}

}  // namespace
