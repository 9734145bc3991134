// What the input stages derive around their dialogs: base derivative steps,
// the compact-form test and the release of a run's objects.
#include <gtest/gtest.h>

#include "engine/common_state.h"
#include "engine/connection_rules.h"
#include "engine/derivative_steps.h"
#include "expr/eval_state.h"

namespace {

// Checks the step derivation, the common-point test and the release of run objects against one
// shared state that State() hands out. A test fills the fields its function works on, calls that
// function, then reads the outcome back from the same state or from the return value. Resetting
// before and after each test keeps leftovers from reaching the next one.
class InputStagesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCommonState(); }
  void TearDown() override { ResetCommonState(); }

  // m points in d dimensions with the given coordinates (point-major).
  static void SetPoints(int d, int m, const std::vector<Extended>& coords) {
    CommonState& s = State();
    s.d = d;
    s.m = m;
    s.n = d * m;
    s.MeasuredCoords = MakeFloatVector(s.n);
    // The state vector is filled from index 1 while coords starts at 0, so coords must hold at
    // least d * m values.
    for (int i = 1; i <= s.n; ++i) s.MeasuredCoords[static_cast<size_t>(i)] = coords[static_cast<size_t>(i - 1)];
    s.CoordSteps.Init(s.n, 4);
  }
};

// Range / 1000 per coordinate; all values equal give 10.
TEST_F(InputStagesTest, CoordinateStepsFromTheRangeOfEachCoordinate) {
  SetPoints(2, 3, {1.0L, 5, 3.0L, 5, 2.0L, 5});
  DeriveCoordinateSteps();
  const CommonState& s = State();
  for (int p = 1; p <= 3; ++p) {
    // Coordinate 1 takes the values 1, 3 and 2, so its range 2 gives 0.002 for all three points.
    EXPECT_EQ(s.CoordSteps.Get((p - 1) * 2 + 1, 1), Extended(Float(0.002L)));
    EXPECT_EQ(s.CoordSteps.Get((p - 1) * 2 + 2, 1), 10.0L);
  }
}

TEST_F(InputStagesTest, ParameterStepsFromTheInitialValues) {
  CommonState& s = State();
  s.r = 3;
  s.ParamSteps.Init(3, 4);
  AVector[1] = 0;
  AVector[2] = 5;
  AVector[3] = -2;
  DeriveParameterSteps();
  // A zero value has no scale to derive from and gets 0.001; the others get a thousandth of
  // themselves, sign included, so -2 gives -0.002.
  EXPECT_EQ(s.ParamSteps.Get(1, 1), 0.001L);
  EXPECT_EQ(s.ParamSteps.Get(2, 1), 0.005L);
  EXPECT_EQ(s.ParamSteps.Get(3, 1), -0.002L);
}

TEST_F(InputStagesTest, CommonPointsAcrossFunctions) {
  CommonState& s = State();
  s.m = 6;
  s.nf = 2;
  s.FunctionPoints.Init(2, 7);
  const int rows[2][4] = {{1, 3, 5, 0}, {2, 4, 6, 0}};
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 4; ++j) *s.FunctionPoints.ElemPtr(k + 1, j + 1) = static_cast<int16_t>(rows[k][j]);
  }
  // Both rows contain 0, yet this does not count as a common point.
  EXPECT_TRUE(NoCommonPoints(2, 6, s.FunctionPoints));
  *s.FunctionPoints.ElemPtr(2, 2) = 3;  // point 3 in both rows
  EXPECT_FALSE(NoCommonPoints(2, 6, s.FunctionPoints));
}

TEST_F(InputStagesTest, FreeRunResultsReleasesEveryRunObject) {
  CommonState& s = State();
  s.ParamJacobian = std::make_unique<FloatMatrix>(3, 2);
  s.NormalInverse = std::make_unique<FloatMatrix>(2, 2);
  s.AdjCovMatrix = std::make_unique<ZeroMatrix>(3, 6);
  s.AdjPointCovDone = true;
  s.ParamValues = MakeFloatVector(2);
  s.UsedParamSteps.Init(2, 4);
  FreeRunResults();
  EXPECT_EQ(s.ParamJacobian, nullptr);
  EXPECT_EQ(s.NormalInverse, nullptr);
  EXPECT_EQ(s.AdjCovMatrix, nullptr);
  // The flag has to fall together with the matrix it accompanies.
  EXPECT_FALSE(s.AdjPointCovDone);
  EXPECT_TRUE(s.ParamValues.empty());
  EXPECT_EQ(s.UsedParamSteps.Rows(), 0);
}

}  // namespace
