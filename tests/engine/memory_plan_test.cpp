// The memory plan: estimates and the point search.
#include <gtest/gtest.h>

#include "engine/memory_plan.h"
#include "platform/base/float_traits.h"

namespace {

// m = 10 points in 2 dimensions, 3 parameters, one equation per point, all used.
const PlanSizes kSmall{10, 20, 3, 10, 20, 3};

// Worked by hand from the estimate formulas with row(c) = c*F + 4:
// common part F*(2n + 4rU + 5nU + E) + 40nU + 40rU + rU*row(rU).
TEST(MemoryPlan, EstimatesOfTheSmallProblem) {
#if KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(EstimateMemoryGeneral(MemoryMode::kFull, kSmall), 10038);
  EXPECT_EQ(EstimateMemoryGeneral(MemoryMode::kNoAdjPointMatrix, kSmall), 7178);
  EXPECT_EQ(EstimateMemoryGeneral(MemoryMode::kNoInputMatrix, kSmall), 7178);
  EXPECT_EQ(EstimateMemoryCompact(MemoryMode::kFull, kSmall), 3754);
  EXPECT_EQ(EstimateMemoryCompact(MemoryMode::kNoAdjPointMatrix, kSmall), 3234);
#elif KARVO_FLOAT_SIZE == 8
  // common 2300; mode 0: max(6560 + 3280 + 840, 9840) = 10680
  EXPECT_EQ(EstimateMemoryGeneral(MemoryMode::kFull, kSmall), 12980);
#else
  // common 1616; mode 0: max(3360 + 1680 + 440, 5040) = 5480
  EXPECT_EQ(EstimateMemoryGeneral(MemoryMode::kFull, kSmall), 7096);
#endif
}

// d = 3 (m = 10, n = 30, r = 3, EqCount = 10, all used): the general mode-0
// estimate takes the second term of its max, 3 nU row(nU), and the compact
// terms 2d row(nU) count 6 rows. By hand (Python) from the same formulas:
// common, general 0, 1, 2, compact 0, 1 for F = 4, 6, 8.
TEST(MemoryPlan, EstimatesOfAThreeDimensionalProblem) {
  const PlanSizes s{10, 30, 3, 10, 30, 3};
  struct Want {
    int64_t general[3], compact[2];
  };
  const Want want = kFloatSize == 4   ? Want{{13456, 9736, 8296}, {4020, 3660}}
                    : kFloatSize == 6 ? Want{{19338, 13818, 11638}, {5302, 4782}}
                                      : Want{{25220, 17900, 14980}, {6584, 5904}};
  for (int mode = 0; mode <= 2; ++mode) {
    EXPECT_EQ(EstimateMemoryGeneral(static_cast<MemoryMode>(mode), s), want.general[mode]) << mode;
  }
  for (int mode = 0; mode <= 1; ++mode) {
    EXPECT_EQ(EstimateMemoryCompact(static_cast<MemoryMode>(mode), s), want.compact[mode]) << mode;
  }
}

TEST(MemoryPlan, FreeExactlyEqualToTheEstimateDoesNotFit) {
  PointLimitsRecord limits{1, 0, 0};
  const int64_t need = EstimateMemoryGeneral(MemoryMode::kFull, kSmall);
  EXPECT_EQ(PlanMemory(kSmall, 0, need + 1, limits, false), MemoryMode::kFull);
  EXPECT_NE(PlanMemory(kSmall, 0, need, limits, false), MemoryMode::kFull);
  PointLimitsRecord fixed_counts{1, 0, 0};
  EXPECT_EQ(PlanMemory(kSmall, 100, need + 101, fixed_counts, false), MemoryMode::kFull);
  EXPECT_NE(PlanMemory(kSmall, 100, need + 100, fixed_counts, false), MemoryMode::kFull);
}

// A mode is chosen only when one point more than the used ones would fit it
// (the limit is one less than the largest fitting count): sizes of a run's
// plan scaled to 11 of the 10 points.
const PlanSizes kSmallPlusOne{10, 20, 3, 11, 22, 3};

TEST(MemoryPlan, EveryGeneralModeIsReached) {
  const int64_t m0 = EstimateMemoryGeneral(MemoryMode::kFull, kSmall);
  const int64_t m1 = EstimateMemoryGeneral(MemoryMode::kNoAdjPointMatrix, kSmallPlusOne) + 1;
  ASSERT_LT(m1, m0);
  PointLimitsRecord limits{1, 0, 0};
  EXPECT_EQ(PlanMemory(kSmall, 0, m0 + 1, limits, false), MemoryMode::kFull);
  EXPECT_EQ(PlanMemory(kSmall, 0, m1, limits, false), MemoryMode::kNoAdjPointMatrix);
  EXPECT_EQ(PlanMemory(kSmall, 0, m1 - 1, limits, false), MemoryMode::kTooLarge);  // exactly 10 points fit: not enough
  // With few of many points used, mode 1 (which keeps the n x n input matrix)
  // needs far more than mode 2; mode 2 answers when 11 or more points fit it.
  const PlanSizes wide{100, 200, 3, 10, 20, 3};
  const int64_t twelve_points =
      EstimateMemoryGeneral(MemoryMode::kNoInputMatrix, PlanSizes{100, 200, 3, 12, 24, 3}) + 1;
  ASSERT_LT(twelve_points, EstimateMemoryGeneral(MemoryMode::kFull, wide));
  EXPECT_EQ(PlanMemory(wide, 0, twelve_points, limits, false), MemoryMode::kNoInputMatrix);
  EXPECT_EQ(PlanMemory(wide, 0, 10, limits, false), MemoryMode::kTooLarge);
}

TEST(MemoryPlan, CompactModes) {
  const int64_t c0 = EstimateMemoryCompact(MemoryMode::kFull, kSmall);
  const int64_t c1 = EstimateMemoryCompact(MemoryMode::kNoAdjPointMatrix, kSmallPlusOne) + 1;
  ASSERT_LT(c1, c0);
  PointLimitsRecord limits{1, 0, 0};
  EXPECT_EQ(PlanMemory(kSmall, 0, c0 + 1, limits, true), MemoryMode::kFull);
  EXPECT_EQ(PlanMemory(kSmall, 0, c1, limits, true), MemoryMode::kNoAdjPointMatrix);
  EXPECT_EQ(PlanMemory(kSmall, 0, 100, limits, true), MemoryMode::kTooLarge);
}

// A single used point that does not fit even for zero points: the search tests
// mid = 0 once and answers -1.
TEST(MemoryPlan, PointSearchAnswersMinusOne) {
  const PlanSizes one{10, 20, 3, 1, 2, 3};
  EXPECT_EQ(MaxPointsInMemory(MemoryMode::kFull, false, false, one, 0, 10), -1);
  EXPECT_EQ(MaxPointsInMemory(MemoryMode::kFull, false, true, one, 0, 10), -1);
}

// The first plan of the "Base" stage scales every size to the tried count,
// zero points included, in both forms.
TEST(MemoryPlan, FirstPlanSearchesDownToZeroPoints) {
  PointLimitsRecord limits{0, 0, 0};
  EXPECT_EQ(PlanMemory(kSmall, 0, 10, limits, true), MemoryMode::kTooLarge);
  EXPECT_EQ(limits.p1, -1);
  PointLimitsRecord general{0, 0, 0};
  EXPECT_EQ(PlanMemory(kSmall, 0, 10, general, false), MemoryMode::kTooLarge);
}

// The largest fitting count of points is found exactly: one more point no longer fits.
TEST(MemoryPlan, PointLimitIsTheLargestFittingCountMinusOne) {
  const PlanSizes big{100, 200, 3, 100, 200, 3};
  const int64_t free_bytes = EstimateMemoryGeneral(MemoryMode::kFull, PlanSizes{100, 200, 3, 40, 80, 3}) + 1;
  PointLimitsRecord limits{1, 0, 0};
  PlanMemory(big, 0, free_bytes, limits, false);
  // 40 points fit (estimate < free), 41 do not: the limit is 40 - 1.
  ASSERT_GE(EstimateMemoryGeneral(MemoryMode::kFull, PlanSizes{100, 200, 3, 41, 82, 3}), free_bytes);
  EXPECT_EQ(limits.p1, 39);
}

}  // namespace
