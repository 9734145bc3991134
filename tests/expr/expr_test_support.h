// Shared set-up of the expression tests: a clean evaluation state, a one-call
// evaluation of a hand-built function, and a capture of the domain-error box.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/expr/eval_state.h"
#include "core/expr/evaluator.h"
#include "core/expr/instruction.h"
#include "core/expr/op_codes.h"
#include "instruction_builder.h"
#include "support/eval_reset.h"
#include "base/exit_handler.h"
#include "platform/headless/headless.h"
#include "base/run_time_error.h"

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

// A fixture whose evaluations may show the domain-error box: every box is
// answered with Enter, and the screen is kept while the box is up.
class ReportTest : public ExprTest {
 protected:
  void SetUp() override {
    ExprTest::SetUp();
    session_ = std::make_unique<headless::Session>();
  }
  void TearDown() override {
    session_.reset();
    ExprTest::TearDown();
  }

  // Scripts the answer to one box and remembers the screen it answered.
  void AnswerOneBox() {
    session_->KeyWhen(
        [this] {
          if (!session_->ScreenContains("Approximation interruption!")) return false;
          box_screen_ = session_->ScreenText();
          return true;
        },
        '\r');
  }

  // Evaluates with one box answered; true when a box was shown.
  bool EvalReported(const Node& root, int k = 1) {
    box_screen_.clear();
    session_->ClearTones();
    AnswerOneBox();
    Eval(root, k);
    return !box_screen_.empty();
  }

  // Whether the box showed this line (the box frames it, so look for the text).
  bool BoxShows(const std::string& text) const { return box_screen_.find(text) != std::string::npos; }

  std::unique_ptr<headless::Session> session_;
  std::string box_screen_;
};

}  // namespace expr_test
