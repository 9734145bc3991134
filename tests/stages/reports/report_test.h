// The expression tests whose evaluations may show the domain-error box on a
// headless screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "expr/expr_test_support.h"
#include "platform/headless/headless.h"
#include "stages/screen_reports.h"

namespace expr_test {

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

  ScreenReports screen_reports_;
  std::unique_ptr<headless::Session> session_;
  std::string box_screen_;
};

}  // namespace expr_test
