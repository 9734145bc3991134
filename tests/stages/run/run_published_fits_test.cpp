// Whole runs against published least-squares solutions, in both storage forms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/common_state.h"
#include "engine/ellipse_problem.h"
#include "engine/fit_checks.h"
#include "engine/iteration.h"
#include "engine/york_problems.h"
#include "stages/run/run_fixture.h"

namespace run_test {
namespace {

class PublishedFit : public RunTest {};

TEST_F(PublishedFit, PearsonYorkStraightLineCompact) {
  ASSERT_TRUE(Load(PearsonYork()));
  PrecisionFloat();
  const StageResult r = Run();
  EXPECT_EQ(r.outcome, StageOutcome::kCompleted) << S().ScreenText();
  EXPECT_TRUE(r.run_ok);
  EXPECT_TRUE(State().CompactMode);
  EXPECT_TRUE(State().Converged);
  ExpectPearsonYork(State());
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(PublishedFit, PearsonYorkStraightLineGeneralForm) {
  // The same problem with an entire input covariance matrix that is diagonal.
  ASSERT_TRUE(Load(PearsonYorkWithDiagonalMatrix()));
  PrecisionFloat();
  const StageResult r = Run();
  EXPECT_TRUE(r.run_ok);
  EXPECT_FALSE(State().CompactMode);
  ExpectPearsonYork(State());
}

// An implicit ellipse through 20 points with unit uncertainties; the exact
// least-squares solution: a = -0.99938016, -2.93104929, 0.08757307,
// 0.01622996, 0.07975383, chi^2 = 0.0882471.
TEST_F(PublishedFit, ImplicitEllipse) {
  ASSERT_TRUE(Load(ImplicitEllipse20()));
  PrecisionFloat();
  ASSERT_TRUE(Run().run_ok);
  const CommonState& st = State();
  const Extended want[] = {-0.99938016L, -2.93104929L, 0.08757307L, 0.01622996L, 0.07975383L};
  // The published values have 8 (chi^2: 7) decimals: absolute tolerances.
  const Extended tol = std::max(FitTolerance() * 50, 6e-9L);
  for (int s = 1; s <= 5; ++s) EXPECT_TRUE(Near(st.ParamValues[s], want[s - 1], tol, 1)) << "a" << s;
  EXPECT_TRUE(Near(st.Chi2, 0.0882471L, std::max(FitTolerance() * 50, 6e-8L), 1));
}

}  // namespace
}  // namespace run_test
