// The side-correlation statistics when a user function cannot be evaluated:
// the domain-error box on the screen.
#include <gtest/gtest.h>

#include <optional>

#include "expr/eval_state.h"
#include "platform/headless/headless.h"
#include "results/side_correlation_fixture.h"
#include "stages/screen_reports.h"

namespace {

using namespace side_correlation_test;

// sqrt(x2 - a1) below a1: the domain-error report once, then no sum, and the
// flag clear for the work that follows.
TEST_F(SideCorrelation, EvaluationErrorStopsTheStatistics) {
  const ScreenReports screen_reports;
  headless::Session s;
  Functions(2, {"sqrt(x2-a1)"}, {5});
  for (int i = 0; i < 4; ++i) Point({1.0L * i, 1}, {1.0L * i, 1.5L}, {0.1L, 0.1L});
  // A second box would wait for a key the script does not have.
  s.KeyWhen([&s] { return s.ScreenContains("Approximation interruption!"); }, '\r');
  const std::optional<Float> got = Sum({{1, 2, 3, 4}});
  EXPECT_FALSE(got.has_value());
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_FALSE(EvalError);
}

}  // namespace
