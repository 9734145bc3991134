// The preparation of a run: renumbering, derivative steps, values read back
// from "LAST", the memory plan, and what a continued run keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "engine/common_state.h"
#include "stages/run/run_fixture.h"
#include "stages/run/run_preparation.h"
#include "stages/stage_actions.h"

namespace run_test {
namespace {

// Seven points on or near y = 1 + 2x; functions 1 and 2 (both straight lines)
// pass points (5, 7) and (2).
Problem SevenPoints() {
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2", "a1+a2*x1-x2"};
  for (int i = 1; i <= 7; ++i) {
    p.points.push_back({Extended(i), 1 + 2 * Extended(i) + (i % 2 ? 0.125L : -0.125L)});
    p.sigmas.push_back({0.5L, 0.25L});
  }
  p.connections = {{7, 5}, {2}};
  p.initial = {0, 5};
  return p;
}

class RunPreparation : public RunTest {};

TEST_F(RunPreparation, RenumbersConnectionsOnceToUsedPointNumbers) {
  ASSERT_TRUE(Load(SevenPoints()));
  CommonState& st = State();
  ASSERT_EQ(st.mUsed, 3);
  ASSERT_EQ(st.PointList[1], 2);
  ASSERT_EQ(st.PointList[2], 5);
  ASSERT_EQ(st.PointList[3], 7);
  ASSERT_EQ(PrepareRun(false, true), PreparationOutcome::kReady);
  EXPECT_TRUE(st.ConnectionsRenumbered);
  EXPECT_TRUE(st.CompactMode);
  EXPECT_EQ(st.FunctionPoints.Get(1, 1), 2);
  EXPECT_EQ(st.FunctionPoints.Get(1, 2), 3);
  EXPECT_EQ(st.FunctionPoints.Get(1, 3), 0);
  EXPECT_EQ(st.FunctionPoints.Get(2, 1), 1);
  EXPECT_EQ(st.FunctionPoints.Get(2, 2), 0);
  // A second run does not renumber the used-point numbers again.
  ASSERT_EQ(PrepareRun(true, false), PreparationOutcome::kReady);
  EXPECT_EQ(st.FunctionPoints.Get(1, 1), 2);
  EXPECT_EQ(st.FunctionPoints.Get(1, 2), 3);
  EXPECT_EQ(st.FunctionPoints.Get(2, 1), 1);
  // The used coordinates follow PointList: used point 2 is point 5.
  EXPECT_EQ(static_cast<Extended>(st.ObsCoords[3]), static_cast<Extended>(st.MeasuredCoords[9]));
  EXPECT_EQ(static_cast<Extended>(st.ObsCoords[4]), static_cast<Extended>(st.MeasuredCoords[10]));
}

TEST_F(RunPreparation, DerivativeStepsFromUncertaintiesAndInitialValues) {
  Problem p = SevenPoints();
  p.sigmas[4] = {0.5L, 0};  // point 5: y without uncertainty
  ASSERT_TRUE(Load(p));
  CommonState& st = State();
  ASSERT_EQ(PrepareRun(false, true), PreparationOutcome::kReady);
  // Used point 2 is point 5: x has sigma 0.5, y none (the base step of the
  // y range: (15.125 - 3.125) / 1000 rounded to Float).
  const Extended h = st.UsedCoordSteps.Get(3, 1);
  EXPECT_EQ(h, static_cast<Extended>(Float(0.5L)) / 10);
  EXPECT_EQ(st.UsedCoordSteps.Get(3, 2), 2 * h);
  EXPECT_EQ(st.UsedCoordSteps.Get(3, 3), 3 * h);
  EXPECT_TRUE(Near(st.UsedCoordSteps.Get(3, 4), 2 * std::pow(h, 5), 1e-17L));
  EXPECT_EQ(st.UsedCoordSteps.Get(4, 1), st.CoordSteps.Get(10, 1));
  EXPECT_EQ(st.UsedCoordSteps.Get(4, 1), static_cast<Extended>(Float((15.125L - 3.125L) / 1000)));
  // Parameter 1 starts at 0 (step 0.001), parameter 2 at 5 (step 0.005).
  EXPECT_EQ(st.UsedParamSteps.Get(1, 1), 0.001L);
  EXPECT_EQ(st.UsedParamSteps.Get(2, 1), 5.0L / 1000);
  EXPECT_TRUE(Near(st.UsedParamSteps.Get(2, 4), 2 * std::pow(0.005L, 5), 1e-17L));
  EXPECT_EQ(static_cast<Extended>(st.CoordSigmas[3]), 0.5L);
  EXPECT_EQ(static_cast<Extended>(st.CoordSigmas[4]), 0.0L);
}

TEST_F(RunPreparation, InitialValuesReadBackFromLastWhenNotFresh) {
  ASSERT_TRUE(Load(SevenPoints()));
  Put("LAST/params.dat", " 1.5000000000E+0000\r\n-2.2500000000E+0000\r\n");
  ASSERT_EQ(PrepareRun(false, false), PreparationOutcome::kReady);
  EXPECT_EQ(AVector[1], 1.5L);
  EXPECT_EQ(AVector[2], -2.25L);
  EXPECT_EQ(static_cast<Extended>(State().ParamValues[2]), -2.25L);
}

// "Init" could not write "LAST/params.dat" (a directory stands there) and said
// the data are kept in memory: a later run that reads the initial values back
// (after "Which") takes them from memory instead of refusing to start.
TEST_F(RunPreparation, InitialValuesWhoseLastCopyFailedAreTakenFromMemory) {
  ASSERT_TRUE(Load(SevenPoints()));
  std::filesystem::create_directories("LAST/params.dat");
  S().Enter().Wait(1).Line("1.5").Wait(1).Line("-2.25");  // from the keyboard: a1, a2
  S().KeyWhen([&] { return S().ScreenContains("Save the data (overwrite params.dat file)?"); }, '\r');  // No
  bool reported = false;
  S().KeyWhen([&] { return reported = S().ScreenContains("The data are kept in memory."); }, '\r');
  ASSERT_EQ(InitStageAction(ReadyFlags()).outcome, StageOutcome::kCompleted);
  EXPECT_TRUE(reported);
  AVector[1] = AVector[2] = 9;  // as a run leaves them: its results
  ASSERT_EQ(PrepareRun(false, false), PreparationOutcome::kReady);
  EXPECT_EQ(AVector[1], 1.5L);
  EXPECT_EQ(AVector[2], -2.25L);
  EXPECT_EQ(static_cast<Extended>(State().ParamValues[1]), 1.5L);
  EXPECT_TRUE(S().ScriptDone());
}

struct BadFile {
  const char* bytes;  // nullptr: no file
  const char* shown;  // a line of the box
};

TEST_F(RunPreparation, MissingOrDamagedParamsFileIsReportedAndTheRunDoesNotStart) {
  const BadFile cases[] = {
      {nullptr, "is missing or cannot be read."},
      {"1.5 x\r\n", "Unsuitable data form in file"},
      {"1.5\r\n", "does not fit to the number of parameters r."},
      {"1.5 2 3\r\n", "does not fit to the number of parameters r."},
  };
  for (const BadFile& c : cases) {
    ASSERT_TRUE(Load(SevenPoints()));
    std::filesystem::remove("LAST/params.dat");
    if (c.bytes) Put("LAST/params.dat", c.bytes);
    bool seen = false;
    S().KeyWhen([&] { return seen = S().ScreenContains(c.shown) && S().ScreenContains("LAST/params.dat"); }, '\r');
    StageFlags f = ReadyFlags();
    f.fresh[6] = false;
    const StageResult refused = RunStageAction(f);
    EXPECT_TRUE(seen) << c.shown;
    EXPECT_EQ(refused.outcome, StageOutcome::kGivenUp);
    EXPECT_FALSE(State().ParamJacobian) << "no run object is made";
    EXPECT_EQ(AVector[2], 5.0L) << "the values stay as they were";
  }
}

// A 2-point problem with an entire input covariance matrix.
Problem WithFullMatrix() {
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  p.points = {{0, 1}, {1, 3.5L}, {2, 4.75L}};
  p.sigmas = {{0.5L, 0.5L}, {0.5L, 0.5L}, {0.5L, 0.5L}};
  p.full_cov.assign(6, std::vector<Extended>(6, 0));
  for (int i = 0; i < 6; ++i) p.full_cov[i][i] = 0.25L;
  p.full_cov[1][3] = p.full_cov[3][1] = 0.1234567890123L;  // y1, y2: more digits than covars.dat keeps
  p.initial = {1, 2};
  return p;
}

TEST_F(RunPreparation, EveryRunUsesTheEnteredInputMatrix) {
  ASSERT_TRUE(Load(WithFullMatrix()));
  CommonState& st = State();
  // A three-digit copy in "LAST" must not be what later runs use.
  Put("LAST/covars.dat", "0.25 0 0 0 0 0 0 0.25 0 0.123 0 0 ");
  const Extended entered = Float(0.1234567890123L);
  ASSERT_EQ(PrepareRun(false, true), PreparationOutcome::kReady);
  EXPECT_FALSE(st.CompactMode);
  EXPECT_EQ(static_cast<Extended>(st.UsedCovMatrix->Get(2, 4)), entered);
  EXPECT_FALSE(st.CovarMatrixReleased);
  ASSERT_TRUE(st.InputCovMatrix);
  ASSERT_EQ(PrepareRun(true, false), PreparationOutcome::kReady);
  EXPECT_EQ(static_cast<Extended>(st.UsedCovMatrix->Get(2, 4)), entered);
  EXPECT_EQ(static_cast<Extended>(st.UsedCovMatrix->Get(4, 2)), entered);
}

TEST_F(RunPreparation, ReleasedInputMatrixIsReadBackWithTheReadingRules) {
  ASSERT_TRUE(Load(WithFullMatrix()));
  CommonState& st = State();
  st.InputCovMatrix.reset();
  st.CovarMatrixReleased = true;
  std::string file;
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) file += i == j ? " 2.50E-0001" : (i == 2 && j == 4) || (i == 4 && j == 2) ? " 1.23E-0001" : " 0.00E+0000";
    file += "\r\n";
  }
  Put("LAST/covars.dat", file);
  ASSERT_EQ(PrepareRun(false, true), PreparationOutcome::kReady);
  EXPECT_EQ(static_cast<Extended>(st.UsedCovMatrix->Get(2, 4)), static_cast<Extended>(Float(0.123L)));
  EXPECT_EQ(static_cast<Extended>(st.UsedCovMatrix->Get(1, 1)), 0.25L);
}

TEST_F(RunPreparation, MissingOrDamagedCovarsFileIsReportedAndTheRunDoesNotStart) {
  const BadFile cases[] = {
      {nullptr, "is missing or cannot be read."},
      {"0.25 0 0 zero\r\n", "Unsuitable data form in file"},
      {"0.25 0 0\r\n", "does not fit to the number of coordinates n."},
  };
  for (const BadFile& c : cases) {
    ASSERT_TRUE(Load(WithFullMatrix()));
    State().InputCovMatrix.reset();
    State().CovarMatrixReleased = true;
    std::filesystem::remove("LAST/covars.dat");
    if (c.bytes) Put("LAST/covars.dat", c.bytes);
    bool seen = false;
    S().KeyWhen([&] { return seen = S().ScreenContains(c.shown) && S().ScreenContains("LAST/covars.dat"); }, '\r');
    EXPECT_EQ(RunStageAction(ReadyFlags()).outcome, StageOutcome::kGivenUp);
    EXPECT_TRUE(seen) << c.shown;
    EXPECT_FALSE(State().ParamJacobian);
    EXPECT_TRUE(State().CovarMatrixReleased);
  }
}

// What stands in "LAST" in place of a file: a pipe (whose open would wait for
// a writer for good, every key ignored) and a link to /dev/zero (which reads
// without end). Each is reported as a missing file, at once.
enum class NotAFile { kPipe, kZeroDevice };

void PutNotAFile(const std::string& name, NotAFile kind) {
  std::filesystem::remove(name);
  if (kind == NotAFile::kPipe) {
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0) << name;
  } else {
    std::filesystem::create_symlink("/dev/zero", name);
  }
}

TEST_F(RunPreparation, PipesAndDevicesInLastAreReportedLikeAMissingFileWithoutBlocking) {
  for (const NotAFile kind : {NotAFile::kPipe, NotAFile::kZeroDevice}) {
    SCOPED_TRACE(kind == NotAFile::kPipe ? "pipe" : "link to /dev/zero");
    // The initial values.
    ASSERT_TRUE(Load(SevenPoints()));
    PutNotAFile("LAST/params.dat", kind);
    bool seen = false;
    S().KeyWhen(
        [&] {
          return seen = S().ScreenContains("Error!!!") && S().ScreenContains("LAST/params.dat") &&
                        S().ScreenContains("is missing or cannot be read.") &&
                        S().ScreenContains("The approximation is not started.");
        },
        '\r');
    StageFlags f = ReadyFlags();
    f.fresh[6] = false;
    EXPECT_EQ(RunStageAction(f).outcome, StageOutcome::kGivenUp);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(State().ParamJacobian);
    EXPECT_EQ(AVector[2], 5.0L) << "the values stay as they were";

    // The entire input covariance matrix, released by the run before.
    ASSERT_TRUE(Load(WithFullMatrix()));
    State().InputCovMatrix.reset();
    State().CovarMatrixReleased = true;
    PutNotAFile("LAST/covars.dat", kind);
    seen = false;
    S().KeyWhen(
        [&] {
          return seen = S().ScreenContains("LAST/covars.dat") && S().ScreenContains("is missing or cannot be read.");
        },
        '\r');
    EXPECT_EQ(RunStageAction(ReadyFlags()).outcome, StageOutcome::kGivenUp);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(State().ParamJacobian);
    EXPECT_FALSE(State().InputCovMatrix);
    EXPECT_TRUE(S().ScriptDone());
  }
}

TEST_F(RunPreparation, MemoryPlanRefusesAndNothingIsBuilt) {
  ASSERT_TRUE(Load(WithFullMatrix()));
  S().SetFreeMemory(100);
  EXPECT_EQ(PrepareRun(false, true), PreparationOutcome::kRefused);
  EXPECT_TRUE(S().ScreenContains("Presumable memory overflow!"));
  EXPECT_FALSE(State().ParamJacobian);
  EXPECT_FALSE(State().UsedCovMatrix);
  EXPECT_EQ(RunStageAction(ReadyFlags()).outcome, StageOutcome::kGivenUp);
}

TEST_F(RunPreparation, ContinuedRunKeepsItsStateAndAsksNoMemoryPlan) {
  ASSERT_TRUE(Load(SevenPoints()));
  CommonState& st = State();
  ASSERT_EQ(PrepareRun(false, true), PreparationOutcome::kReady);
  // As if a run had iterated: adjusted coordinates, corrections, steps, chi^2.
  st.AdjCoords[1] = 42;
  st.CoordCorrections[1] = 0.5L;
  *st.UsedParamSteps.ElemPtr(1, 1) = 0.125L;
  *st.UsedCoordSteps.ElemPtr(2, 1) = 0.0625L;
  st.Chi2 = 3;
  st.MemoryMode = MemoryMode::kNoAdjPointMatrix;
  FloatMatrix* s_before = st.UsedCovBlocks.get();
  // So little memory that a new run would be refused.
  S().SetFreeMemory(10);
  S().ClearTones();
  ASSERT_EQ(PrepareRun(true, false), PreparationOutcome::kReady);
  EXPECT_FALSE(S().ScreenContains("memory"));
  EXPECT_EQ(st.MemoryMode, MemoryMode::kNoAdjPointMatrix);
  EXPECT_EQ(static_cast<Extended>(st.AdjCoords[1]), 42.0L);
  EXPECT_EQ(static_cast<Extended>(st.CoordCorrections[1]), 0.5L);
  EXPECT_EQ(st.UsedParamSteps.Get(1, 1), 0.125L);
  EXPECT_EQ(st.UsedCoordSteps.Get(2, 1), 0.0625L);
  EXPECT_EQ(static_cast<Extended>(st.Chi2), 3.0L);
  EXPECT_EQ(st.UsedCovBlocks.get(), s_before);
  // Rebuilt from the input data: observed coordinates and uncertainties.
  EXPECT_EQ(static_cast<Extended>(st.ObsCoords[1]), static_cast<Extended>(st.MeasuredCoords[3]));
}

TEST_F(RunPreparation, CommonPointsOrAnEntireMatrixChooseTheGeneralForm) {
  Problem p = SevenPoints();
  p.connections = {{5, 7}, {2, 5}};
  ASSERT_TRUE(Load(p));
  ASSERT_EQ(PrepareRun(false, true), PreparationOutcome::kReady);
  EXPECT_FALSE(State().CompactMode);
  EXPECT_EQ(State().CoordJacobian->Rows(), 4);
  EXPECT_EQ(State().CoordJacobian->Cols(), 6);
  EXPECT_EQ(State().WeightMatrix->Rows(), 4);
}

}  // namespace
}  // namespace run_test
