// The iteration loop: the stop rules, the progress line, stopping by a key,
// failures, and the iteration menu.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "stages/run/run_fixture.h"

namespace run_test {
namespace {

// Points exactly on y = 1 + 2x (binary values) and the exact parameters as
// initial values: every misclosure, correction and chi^2 is exactly 0.
Problem ExactLine(int points = 5) {
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  for (int i = 0; i < points; ++i) {
    p.points.push_back({Extended(i), 1 + 2 * Extended(i)});
    p.sigmas.push_back({0.5L, 0.25L});
  }
  p.initial = {1, 2};
  return p;
}

// Scattered points about a line, started away from the solution.
Problem NoisyLine() {
  Problem p = ExactLine(6);
  const Extended noise[] = {0.125L, -0.25L, 0.0625L, 0.1875L, -0.125L, 0.25L};
  for (int i = 0; i < 6; ++i) p.points[i][1] += noise[i];
  p.initial = {0, 1};
  return p;
}

bool RisingTones(const headless::Session& s) {
  return !s.Tones().empty() && s.Tones().front().hz == 1000 && s.Tones().back().hz > 1000;
}

class RunIteration : public RunTest {
 protected:
  // The row of the screen holding text, or "".
  std::string RowWith(const std::string& text) {
    for (int y = 1; y <= 25; ++y)
      if (S().Row(y).find(text) != std::string::npos) return S().Row(y);
    return "";
  }
};

TEST_F(RunIteration, ThreeIterationsWhenThreeAreRequired) {
  ASSERT_TRUE(Load(NoisyLine()));
  Iterations(3);
  const StageResult r = Run();
  EXPECT_TRUE(r.run_ok);
  EXPECT_EQ(IterationCount, 3);
  EXPECT_EQ(State().LastIterationCount, 3);
  EXPECT_EQ(State().IterationMode, 3);
  const std::string row = RowWith("chi^2 = ");
  ASSERT_FALSE(row.empty()) << S().ScreenText();
  EXPECT_EQ(row.substr(69, 5), "i=  3");
  EXPECT_EQ(row.substr(31, 8), "chi^2 = ");
  EXPECT_TRUE(RisingTones(S()));
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(RunIteration, PrecisionRulesMakeAnExtraIterationInANewRunOnly) {
  for (int rule = 1; rule <= 2; ++rule) {
    ASSERT_TRUE(Load(NoisyLine()));
    Option(rule);
    ASSERT_TRUE(Run().run_ok);
    EXPECT_TRUE(State().Converged);
    EXPECT_GE(IterationCount, 2) << "rule " << rule;
    EXPECT_EQ(State().IterationMode, -rule);
  }
}

TEST_F(RunIteration, ContinuedRunEndsAsSoonAsTheRuleHolds) {
  // The exact line through two points from the exact values: the rule holds
  // after every iteration (no degrees of freedom, zero corrections).
  Problem p = ExactLine(2);
  ASSERT_TRUE(Load(p));
  Precision01();
  ASSERT_TRUE(Run().run_ok);
  EXPECT_EQ(IterationCount, 2) << "one extra iteration in a new run";
  // After convergence the menu offers "previous iteration number" first.
  bool offered = false;
  S().KeyWhen([&] { return offered = S().ScreenContains("previous iteration number") &&
                                     S().ScreenContains("Next iterations until"); },
              24);
  S().Enter();
  ASSERT_TRUE(Run().run_ok);
  EXPECT_TRUE(offered);
  EXPECT_EQ(State().IterationMode, -2);
  EXPECT_EQ(IterationCount, 1) << "no extra iteration in a continued run";
}

TEST_F(RunIteration, ZeroChiSquareNeverMeetsThePrecisionRule) {
  ASSERT_TRUE(Load(ExactLine()));
  Precision01();
  const StageResult r = Run();
  EXPECT_TRUE(r.run_ok) << "the run keeps its results";
  EXPECT_EQ(static_cast<Extended>(State().Chi2), 0.0L);
  EXPECT_EQ(IterationCount, 100);
  EXPECT_FALSE(RowWith(" Iteration interrupted (i=100)").empty()) << S().ScreenText();
  // A further run offers the 0.1-uncertainty rule again (mode -1, not converged).
  bool offered = false;
  S().KeyWhen([&] { return offered = S().ScreenContains("0.1-uncertainty precision") &&
                                     S().ScreenContains("Next iterations until"); },
              '\r');
  Run();
  EXPECT_TRUE(offered);
  EXPECT_EQ(IterationCount, 100);
}

TEST_F(RunIteration, AKeyDuringTheThirdIterationStopsAfterIt) {
  ASSERT_TRUE(Load(ExactLine()));
  Precision01();
  // "i=  2" is shown once the second iteration has ended.
  S().KeyWhen([&] { return S().ScreenContains("i=  2"); }, ' ');
  S().ClearTones();
  const StageResult r = Run();
  EXPECT_TRUE(r.run_ok);
  EXPECT_EQ(IterationCount, 3);
  EXPECT_FALSE(RowWith(" Iteration interrupted (i=3)").empty()) << S().ScreenText();
  EXPECT_TRUE(RisingTones(S()));
  const StageOpening open = OpenStages(flags_);
  for (int stage = kStageParams; stage <= kStagePlot; ++stage) EXPECT_TRUE(StageEnabled(open, stage)) << stage;
}

TEST_F(RunIteration, SingularFirstIterationFailsTheRun) {
  // Two parameters that always enter as their sum: A^T W A is exactly singular.
  Problem p = NoisyLine();
  p.functions = {"a1+a2+0*x1-x2"};
  ASSERT_TRUE(Load(p));
  Precision01();
  bool reported = false;
  S().KeyWhen([&] { return reported = S().ScreenContains("Unsuitably formulated problem."); }, '\r');
  S().ClearTones();
  const StageResult r = Run();
  EXPECT_TRUE(reported);
  EXPECT_EQ(r.outcome, StageOutcome::kCompleted);
  EXPECT_FALSE(r.run_ok);
  EXPECT_FALSE(State().RunOk);
  EXPECT_FALSE(RisingTones(S())) << "no tones of success";
  EXPECT_TRUE(flags_.valid[kStageRun]);
  EXPECT_FALSE(flags_.fresh[kStageRun]);
  const StageOpening open = OpenStages(flags_);
  EXPECT_TRUE(StageEnabled(open, kStageRun));
  for (int stage = kStageParams; stage <= kStagePlot; ++stage) EXPECT_FALSE(StageEnabled(open, stage)) << stage;
}

// A point whose every coordinate is exact gives its equation no weight: the
// run ends without results as for a singular problem, and the program and
// the entered data go on, in the compact form and in the general form (an
// entire input covariance matrix).
TEST_F(RunIteration, EquationOfExactCoordinatesFailsTheRunAndKeepsTheData) {
  for (const bool general : {false, true}) {
    Problem p = NoisyLine();
    p.sigmas[2] = {0, 0};
    if (general) {
      p.full_cov.assign(12, std::vector<Extended>(12, 0));
      for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 2; ++c) p.full_cov[2 * i + c][2 * i + c] = p.sigmas[i][c] * p.sigmas[i][c];
    }
    ASSERT_TRUE(Load(p));
    Precision01();
    bool reported = false;
    S().KeyWhen([&] { return reported = S().ScreenContains("Unsuitably formulated problem."); }, '\r');
    const StageResult r = Run();
    EXPECT_TRUE(reported) << general;
    EXPECT_EQ(State().CompactMode, !general);
    EXPECT_EQ(r.outcome, StageOutcome::kCompleted);
    EXPECT_FALSE(r.run_ok);
    EXPECT_EQ(IterationCount, 1);
    EXPECT_EQ(Extended(State().MeasuredCoords[6]), Extended(Float(p.points[2][1])));
    EXPECT_EQ(Extended(State().PointCovBlocks.Get(5, 5)), 0);
    EXPECT_EQ(Extended(State().PointCovBlocks.Get(3, 3)), 0.25L);
    EXPECT_TRUE(StageEnabled(OpenStages(flags_), kStageRun));
    EXPECT_TRUE(S().ScriptDone());
  }
}

TEST_F(RunIteration, NoDegreesOfFreedomRunsWithoutDividingByZero) {
  // A line through two points: EqCount = rUsed = 2.
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  p.points = {{0, 1}, {2, 5}};
  p.sigmas = {{0.25L, 0.5L}, {0.5L, 0.25L}};
  p.initial = {0, 0};
  for (int rule = 1; rule <= 2; ++rule) {
    ASSERT_TRUE(Load(p));
    Option(rule);
    const StageResult r = Run();
    ASSERT_TRUE(r.run_ok) << S().ScreenText();
    EXPECT_TRUE(State().Converged);
    EXPECT_LT(IterationCount, 100);
    EXPECT_TRUE(Near(State().ParamValues[1], 1, 1e-5L, 1));
    EXPECT_TRUE(Near(State().ParamValues[2], 2, 1e-5L, 1));
    EXPECT_TRUE(Near(State().Chi2, 0, 0, 0) || std::fabs(static_cast<Extended>(State().Chi2)) < 1e-6L);
  }
}

TEST_F(RunIteration, DomainErrorEndsTheRunWithoutResults) {
  Problem p = NoisyLine();
  p.functions = {"a1+a2*x1-x2+LN(a1)"};  // a1 starts at 0
  ASSERT_TRUE(Load(p));
  Precision01();
  bool reported = false;
  S().KeyWhen([&] { return reported = S().ScreenContains("Approximation interruption!"); }, '\r');
  S().ClearTones();
  const StageResult r = Run();
  EXPECT_TRUE(reported);
  EXPECT_FALSE(r.run_ok);
  EXPECT_FALSE(RisingTones(S()));
  EXPECT_EQ(IterationCount, 1);
}

// A continued run repeats the previous count, and starts with the
// evaluation-error flag cleared: a flag left by a failed run (or any
// evaluation since) does not make it skip its evaluations.
TEST_F(RunIteration, ContinuedRunRepeatsThePreviousCountWithTheEvaluationErrorCleared) {
  ASSERT_TRUE(Load(NoisyLine()));
  Iterations(2);
  ASSERT_TRUE(Run().run_ok);
  EvalError = true;
  Option(1);  // "previous iteration number"
  EXPECT_TRUE(Run().run_ok);
  EXPECT_EQ(State().IterationMode, 2);
  EXPECT_EQ(IterationCount, 2);
}

TEST_F(RunIteration, MenuAcceptsOnlyACountOfOneOrMore) {
  ASSERT_TRUE(Load(NoisyLine()));
  bool refused = false;
  Option(3);
  S().Wait(1).Line("0");
  S().KeyWhen([&] { return refused = S().ScreenContains("The number of iterations must be 1 or more !"); }, '\r');
  S().Wait(1).Line("-1");
  S().Enter();
  S().Wait(1).Line("2");
  ASSERT_TRUE(Run().run_ok);
  EXPECT_TRUE(refused);
  EXPECT_EQ(State().IterationMode, 2);
  EXPECT_EQ(IterationCount, 2);
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(RunIteration, MenuOfANewRunNamesTheFloatPrecision) {
  ASSERT_TRUE(Load(NoisyLine()));
  bool shown = false;
  const std::string name = std::string(kFloat.name) + " precision";
  S().KeyWhen([&] { return shown = S().ScreenContains("Iterate until") &&
                                   S().ScreenContains("0.1-uncertainty precision") && S().ScreenContains(name) &&
                                   S().ScreenContains("required iteration number"); },
              '\r');
  Run();
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace run_test
