// A whole fit through the numerical core alone: York's straight line from the
// problem as the input stages leave it, through the run objects, the
// iterations and the adjusted-point covariances, with no screen (this test
// program links nothing of the platform), no display of ticks or failures
// installed and no working directory of its own. The values are checked
// against the published solution and against the covariances computed
// independently from it (support/pearson_york.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/common_state.h"
#include "engine/fit_checks.h"
#include "engine/iteration.h"
#include "engine/run_objects.h"
#include "engine/york_problems.h"
#include "expr/eval_state.h"
#include "matrix/progress.h"
#include "platform/base/failure_report.h"

namespace run_test {
namespace {

class StraightLineFit : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing shows ticks or failures: the core counts its ticks only.
    ASSERT_EQ(InstallProgressDisplay(nullptr), nullptr);
    ASSERT_EQ(InstallFailureDisplay(nullptr), nullptr);
    ASSERT_EQ(LoadProblemState(PearsonYork()), "");
  }
  void TearDown() override {
    DiscardCompiledFunctions();
    ResetCommonState();
  }

  // A new run by the precision rule of Float, as the Run stage starts it.
  static void Fit(CommonState& st) {
    st.CompactMode = CompactFormApplies(st);
    ASSERT_TRUE(PrepareRunObjects(st, false));
    st.IterationMode = -2;
    Iterate(st, false, IterationReports{});
  }
};

TEST_F(StraightLineFit, GivesThePublishedLineAndItsUncertainties) {
  CommonState& st = State();
  const uint64_t ticks = ProgressTickCount;
  Fit(st);
  EXPECT_TRUE(st.CompactMode);
  EXPECT_TRUE(st.RunOk);
  EXPECT_TRUE(st.Converged);
  EXPECT_FALSE(StopRequest);
  EXPECT_FALSE(IterationInterrupted(st));
  EXPECT_GT(ProgressTickCount, ticks);
  EXPECT_EQ(st.LastIterationCount, IterationCount);

  ExpectPearsonYork(st);
  // The fitted parameters stand in AVector for the statistics and the plot.
  EXPECT_EQ(AVector[1], Extended(st.ParamValues[1]));
  EXPECT_EQ(AVector[2], Extended(st.ParamValues[2]));
}

TEST_F(StraightLineFit, AdjustedPointsAndCovariancesAsComputedFromTheLine) {
  CommonState& st = State();
  Fit(st);
  ASSERT_TRUE(st.RunOk);
  ComputeAdjPointCovariances(st);
  ASSERT_TRUE(st.AdjPointCovDone);
  ASSERT_NE(st.AdjCovMatrix, nullptr);
  ASSERT_NE(st.AdjCovBlocks, nullptr);

  const pearson_york::Independent want = pearson_york::Compute();
  // Relative to the largest element of each matrix: the small ones are
  // differences of large terms.
  const Extended rel = std::max(FitTolerance(), 1e-6L);
  for (int s = 1; s <= 2; ++s)
    for (int t = 1; t <= 2; ++t)
      EXPECT_TRUE(Near(st.NormalInverse->Get(s, t), want.N[s - 1][t - 1], rel, want.N[0][0])) << s << ", " << t;
  for (int u = 1; u <= 20; ++u)
    EXPECT_TRUE(Near(st.AdjCoords[static_cast<size_t>(u)], want.adjusted[static_cast<size_t>(u - 1)], rel, 1)) << u;
  Extended largest = 0;
  for (const auto& row : want.C)
    for (const Extended c : row) largest = std::max(largest, std::fabs(c));
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 20; ++j)
      EXPECT_TRUE(Near(st.AdjCovMatrix->Get(i, j), want.C[i - 1][j - 1], rel, largest)) << i << ", " << j;
  // The listing's blocks hold the same variances.
  for (int u = 1; u <= 20; ++u) EXPECT_EQ(st.AdjCovBlocks->Get(u, u), st.AdjCovMatrix->Get(u, u)) << u;
}

}  // namespace
}  // namespace run_test
