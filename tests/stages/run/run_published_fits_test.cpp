// Whole runs against published least-squares solutions, in both storage forms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "engine/york_problems.h"
#include "stages/run/run_fixture.h"

namespace run_test {
namespace {

// Relative agreement expected of a converged run in this build.
Extended Tolerance() { return kFloatSize == 4 ? 2e-5L : kFloatSize == 6 ? 2e-8L : 1e-11L; }

// The published values (support/pearson_york.h).
void ExpectPearsonYork(const CommonState& st) {
  const Extended tol = Tolerance();
  EXPECT_TRUE(Near(st.ParamValues[1], pearson_york::kA, std::max(tol, 1e-8L)));
  EXPECT_TRUE(Near(st.ParamValues[2], pearson_york::kB, std::max(tol, 1e-8L)));
  EXPECT_TRUE(Near(st.ParamSigmas[1], pearson_york::kSigmaA, std::max(tol, 5e-7L)));
  EXPECT_TRUE(Near(st.ParamSigmas[2], pearson_york::kSigmaB, std::max(tol, 5e-6L)));
  EXPECT_TRUE(Near(st.Chi2, pearson_york::kChi2, std::max(tol, 5e-8L)));
}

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
  Problem p = PearsonYork();
  p.full_cov.assign(20, std::vector<Extended>(20, 0));
  for (int i = 0; i < 10; ++i) {
    p.full_cov[2 * i][2 * i] = p.sigmas[i][0] * p.sigmas[i][0];
    p.full_cov[2 * i + 1][2 * i + 1] = p.sigmas[i][1] * p.sigmas[i][1];
  }
  ASSERT_TRUE(Load(p));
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
  const Extended x[] = {0.5, 1.2, 1.6, 1.86, 2.12, 2.36, 2.44, 2.36, 2.06, 1.74,
                        1.34, 0.9, -0.28, -0.78, -1.36, -1.9, -2.5, -2.88, -3.18, -3.44};
  const Extended y[] = {-0.12, -0.6, -1, -1.4, -2.54, -3.36, -4, -4.75, -5.25, -5.64,
                        -5.97, -6.32, -6.44, -6.44, -6.41, -6.25, -5.88, -5.5, -5.24, -4.86};
  Problem p;
  p.d = 2;
  p.r = 5;
  p.functions = {"a3*(x1-a1)^2+2*a4*(x1-a1)*(x2-a2)+a5*(x2-a2)^2-1"};
  for (int i = 0; i < 20; ++i) {
    p.points.push_back({x[i], y[i]});
    p.sigmas.push_back({1, 1});
  }
  p.initial = {-1, -3, 0.09, 0.02, 0.08};
  ASSERT_TRUE(Load(p));
  PrecisionFloat();
  ASSERT_TRUE(Run().run_ok);
  const CommonState& st = State();
  const Extended want[] = {-0.99938016L, -2.93104929L, 0.08757307L, 0.01622996L, 0.07975383L};
  // The published values have 8 (chi^2: 7) decimals: absolute tolerances.
  const Extended tol = std::max(Tolerance() * 50, 6e-9L);
  for (int s = 1; s <= 5; ++s) EXPECT_TRUE(Near(st.ParamValues[s], want[s - 1], tol, 1)) << "a" << s;
  EXPECT_TRUE(Near(st.Chi2, 0.0882471L, std::max(Tolerance() * 50, 6e-8L), 1));
}

}  // namespace
}  // namespace run_test
