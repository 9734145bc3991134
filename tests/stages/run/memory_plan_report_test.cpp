// The messages of the memory plan on the screen.
#include <gtest/gtest.h>

#include "engine/memory_plan.h"
#include "platform/headless/headless.h"
#include "stages/memory_plan_report.h"

namespace {

// m = 10 points in 2 dimensions, 3 parameters, one equation per point, all used.
const PlanSizes kSmall{10, 20, 3, 10, 20, 3};
// A mode is chosen only when one point more than the used ones would fit it
// (the limit is one less than the largest fitting count): sizes of a run's
// plan scaled to 11 of the 10 points.
const PlanSizes kSmallPlusOne{10, 20, 3, 11, 22, 3};

TEST(MemoryPlanReport, EnoughMemoryAfterAWarningBaseStage) {
  headless::Session session;
  PointLimitsRecord limits{1, 0, 0};
  const MemoryMode mode = ReportMemoryPlan(MemoryMode::kNoAdjPointMatrix, kSmall, 0, 1 << 30, limits, true, true, 4);
  EXPECT_EQ(mode, MemoryMode::kFull);
  EXPECT_TRUE(session.ScreenContains(" There is enough memory!"));
  EXPECT_TRUE(session.ScreenContains(" You will be able to use fast covariance matrix for adjusted points."));
}

TEST(MemoryPlanReport, NothingWhenBaseStageAlreadyFoundEnough) {
  headless::Session session;
  PointLimitsRecord limits{1, 0, 0};
  EXPECT_EQ(ReportMemoryPlan(MemoryMode::kFull, kSmall, 0, 1 << 30, limits, true, false, 4), MemoryMode::kFull);
  EXPECT_EQ(session.Row(1), std::string(80, ' '));
}

TEST(MemoryPlanReport, CompactSlowFormWarningUnlessBaseGaveIt) {
  const int64_t c1 = EstimateMemoryCompact(MemoryMode::kNoAdjPointMatrix, kSmallPlusOne);
  {
    headless::Session session;
    PointLimitsRecord limits{1, 0, 0};
    EXPECT_EQ(ReportMemoryPlan(MemoryMode::kFull, kSmall, 0, c1 + 1, limits, true, true, 4),
              MemoryMode::kNoAdjPointMatrix);
    EXPECT_TRUE(session.ScreenContains(" Slow covariance matrix for adjusted points will be used,"));
    EXPECT_EQ(session.CellAt(4, 1).attr & 0x0F, 4);  // warning in the given colour
  }
  {
    headless::Session session;
    PointLimitsRecord limits{1, 0, 0};
    EXPECT_EQ(ReportMemoryPlan(MemoryMode::kNoAdjPointMatrix, kSmall, 0, c1 + 1, limits, true, true, 4),
              MemoryMode::kNoAdjPointMatrix);
    EXPECT_EQ(session.Row(1), std::string(80, ' '));
  }
}

// A general run planned to mode 2 with the entire input matrix prints the
// mode-3 block (and is refused by its caller).
TEST(MemoryPlanReport, ModeTwoWithInputMatrixPrintsTheOverflowBlock) {
  headless::Session session;
  const PlanSizes wide{100, 200, 3, 10, 20, 3};
  const int64_t twelve_points =
      EstimateMemoryGeneral(MemoryMode::kNoInputMatrix, PlanSizes{100, 200, 3, 12, 24, 3}) + 1;
  PointLimitsRecord limits{1, 0, 0};
  const MemoryMode mode = ReportMemoryPlan(MemoryMode::kFull, wide, 0, twelve_points, limits, false, false, 4);
  EXPECT_EQ(mode, MemoryMode::kNoInputMatrix);
  EXPECT_TRUE(session.ScreenContains(" You can use only "));
  EXPECT_TRUE(session.ScreenContains(" are not calculated (then "));
}

}  // namespace
