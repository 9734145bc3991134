// Shared set-up of the expression tests: a clean evaluation state and a
// one-call evaluation of a hand-built function.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "expr/instruction.h"
#include "expr/instruction_builder.h"
#include "expr/op_codes.h"
#include "platform/base/exit_handler.h"
#include "platform/base/run_time_error.h"
#include "support/eval_reset.h"

namespace expr_test {

// EXPECT_NEAR compares in double; these compare extended values as they are.
inline std::string ExtText(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.21Lg", v);
  return buf;
}
inline ::testing::AssertionResult ExtNear(const char* v_text, const char* e_text, const char*, Extended v,
                                          Extended e, Extended tolerance) {
  if (v == e || std::fabs(v - e) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << v_text << " = " << ExtText(v) << ", " << e_text << " = " << ExtText(e)
                                       << ", difference beyond " << ExtText(tolerance);
}
#define EXPECT_EXT_NEAR(v, e, tol) EXPECT_PRED_FORMAT3(::expr_test::ExtNear, v, e, tol)
// Relative to |e|.
#define EXPECT_EXT_REL(v, e, rel) EXPECT_EXT_NEAR(v, e, std::fabs(static_cast<Extended>(e)) * (rel))

class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEvalState(); }
  void TearDown() override { std::feclearexcept(FE_ALL_EXCEPT); }

  // Compiles the tree by hand as function k and evaluates it through the table.
  static Extended Eval(const Node& root, int k = 1) {
    InstallFunction(k, Build(root));
    CurrentFunction = k;
    return UserFuncTable[static_cast<size_t>(k)](XVector, AVector);
  }
};

}  // namespace expr_test
