// What the "Plot" stage hands to the graph before and after a run: the
// objects, the input covariance matrix (kept, or read back from "LAST" for the
// plot alone) and the adjusted-point covariances built first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plot/plot_settings.h"
#include "stages/plot/plot_stage.h"
#include "stages/plot/plot_test_support.h"
#include "stages/run/run_fixture.h"

namespace run_test {
namespace {

// What the plot received.
struct Seen {
  bool called = false;
  int m = 0, d = 0, nf = 0;
  bool results = false;
  // The addresses tell which stored object was passed. The tests only compare them, since a matrix
  // read back for the plot may be gone once the call returns.
  const FloatVector* measured = nullptr;
  const FloatVector* adjusted = nullptr;
  const FloatMatrix* measured_cov = nullptr;
  const FloatMatrix* adjusted_cov = nullptr;
  Extended var_y1 = 0, cov_y1_y2 = 0;  // read during the call (the covariance from an entire matrix only)
};

// A straight line through three points with uncertainties 0.5.
Problem Line(bool full_matrix) {
  Problem p;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  p.points = {{0, 1}, {1, 3.5L}, {2, 4.75L}};
  p.sigmas = {{0.5L, 0.5L}, {0.5L, 0.5L}, {0.5L, 0.5L}};
  if (full_matrix) {
    // Rows and columns run through x and y of the first point, then of the second and third, so
    // [1][3] counted from zero is Get(2, 4) counted from one: the covariance of y in points one
    // and two. The diagonal 0.25 is 0.5 squared, in agreement with the sigmas.
    p.full_cov.assign(6, std::vector<Extended>(6, 0));
    for (int i = 0; i < 6; ++i) p.full_cov[i][i] = 0.25L;
    p.full_cov[1][3] = p.full_cov[3][1] = 0.1234567890123L;
  }
  p.initial = {1, 2};
  return p;
}

class PlotStage : public RunTest {
 protected:
  void TearDown() override {
    ResetPlotSettings();
    RunTest::TearDown();
  }
  bool Plot(bool entire_matrix = false) {
    // Cleared on each call, so a callback that is not reached leaves called false and no values
    // from an earlier plot.
    seen_ = Seen{};
    return WithPlotArguments(flags_, [this, entire_matrix](const PlotInput& in) {
      seen_.called = true;
      seen_.m = in.m;
      seen_.d = in.d;
      seen_.nf = in.nf;
      seen_.results = in.results;
      seen_.measured = &in.measured;
      seen_.adjusted = &in.adjusted;
      seen_.measured_cov = &in.measured_cov;
      seen_.adjusted_cov = &in.adjusted_cov;
      seen_.var_y1 = in.measured_cov.Get(2, 2);
      if (entire_matrix) seen_.cov_y1_y2 = in.measured_cov.Get(2, 4);
    });
  }
  // Sets both marks of a released matrix, the empty pointer and the flag, without needing a run.
  void ReleaseInputMatrix() {
    State().InputCovMatrix.reset();
    State().CovarMatrixReleased = true;
  }
  Seen seen_;
};

TEST_F(PlotStage, BeforeARunTheMeasuringPointsTwiceWithTheirBlocks) {
  ASSERT_TRUE(Load(Line(false)));
  EXPECT_TRUE(Plot());
  const CommonState& st = State();
  ASSERT_TRUE(seen_.called);
  EXPECT_EQ(seen_.m, 3);
  EXPECT_EQ(seen_.d, 2);
  EXPECT_EQ(seen_.nf, 1);
  EXPECT_FALSE(seen_.results);
  EXPECT_EQ(seen_.measured, &st.MeasuredCoords);
  EXPECT_EQ(seen_.adjusted, &st.MeasuredCoords);
  EXPECT_EQ(seen_.measured_cov, &st.PointCovBlocks);
  EXPECT_EQ(seen_.adjusted_cov, &st.PointCovBlocks);
}

TEST_F(PlotStage, BeforeARunTheKeptInputMatrixAtFullPrecision) {
  ASSERT_TRUE(Load(Line(true)));
  // This text holds no numbers, so reading it in place of the kept matrix could not give the
  // covariance checked below.
  Put("LAST/covars.dat", "not what the plot must read");
  EXPECT_TRUE(Plot(true));
  EXPECT_EQ(seen_.measured_cov, State().InputCovMatrix.get());
  EXPECT_EQ(seen_.adjusted_cov, State().InputCovMatrix.get());
  // The expected value passes through Float too, so that it carries the same rounding as the
  // stored one.
  EXPECT_EQ(seen_.cov_y1_y2, Extended(Float(0.1234567890123L)));
}

TEST_F(PlotStage, ReleasedInputMatrixIsReadBackForThePlotAndReleasedAgain) {
  ASSERT_TRUE(Load(Line(true)));
  ReleaseInputMatrix();
  std::string file;
  // The copy holds three digits, so 0.123 in the result, against 0.1234567890123 in the problem,
  // proves that the value came from the file.
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j)
      file += i == j ? " 2.50E-0001" : (i == 2 && j == 4) || (i == 4 && j == 2) ? " 1.23E-0001" : " 0.00E+0000";
    file += "\r\n";
  }
  Put("LAST/covars.dat", file);
  EXPECT_TRUE(Plot(true));
  ASSERT_TRUE(seen_.called);
  EXPECT_EQ(seen_.measured_cov, seen_.adjusted_cov);
  EXPECT_EQ(seen_.var_y1, 0.25L);
  EXPECT_EQ(seen_.cov_y1_y2, Extended(Float(0.123L)));
  EXPECT_FALSE(State().InputCovMatrix);
  EXPECT_TRUE(State().CovarMatrixReleased);
}

TEST_F(PlotStage, MissingOrDamagedCopyIsReportedInABoxNamingTheFile) {
  const struct {
    const char* bytes;  // nullptr: no file
    const char* text;
  } cases[] = {
      {nullptr, "Error!!!;The file;LAST/covars.dat;is missing or cannot be read.;The graph is not drawn."},
      {"0.25 0 x\r\n", "Error !!!;Unsuitable data form in file;LAST/covars.dat;The graph is not drawn."},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Load(Line(true)));
    ReleaseInputMatrix();
    std::filesystem::remove("LAST/covars.dat");
    if (c.bytes) Put("LAST/covars.dat", c.bytes);
    plot_test::Box box;
    // Queued before Plot, since the box waits for its key inside that call. The condition holds at
    // once, so the box is copied from the screen just before Enter closes it.
    S().KeyWhen(
        [&] {
          box = plot_test::BoxOnScreen(S());
          return true;
        },
        '\r');
    EXPECT_FALSE(Plot());
    EXPECT_FALSE(seen_.called);
    EXPECT_EQ(box, (plot_test::Box{c.text, "Press"}));
    EXPECT_TRUE(State().CovarMatrixReleased);
  }
}

TEST_F(PlotStage, AfterARunTheAdjustedPointCovariancesAreBuiltFirst) {
  for (const bool general : {false, true}) {
    ASSERT_TRUE(Load(Line(general)));
    PrecisionFloat();
    ASSERT_TRUE(Run().run_ok);
    // Rules out that the run built them already, so the flag found set after Plot is the plot's
    // own work.
    ASSERT_FALSE(State().AdjPointCovDone);
    EXPECT_TRUE(Plot());
    const CommonState& st = State();
    EXPECT_TRUE(st.AdjPointCovDone);
    ASSERT_TRUE(seen_.called);
    EXPECT_TRUE(seen_.results);
    EXPECT_EQ(seen_.m, st.mUsed);
    EXPECT_EQ(seen_.measured, &st.ObsCoords);
    EXPECT_EQ(seen_.adjusted, &st.AdjCoords);
    if (general) {
      EXPECT_EQ(seen_.measured_cov, st.UsedCovMatrix.get());
      EXPECT_EQ(seen_.adjusted_cov, st.AdjCovMatrix.get());
    } else {
      EXPECT_EQ(seen_.measured_cov, st.UsedCovBlocks.get());
      EXPECT_EQ(seen_.adjusted_cov, st.AdjCovBlocks.get());
    }
  }
}

TEST_F(PlotStage, AfterAFailedRunNothingIsPlotted) {
  ASSERT_TRUE(Load(Line(false)));
  flags_.valid[kStageRun] = true;  // a run's objects exist, the run failed
  flags_.fresh[kStageRun] = false;
  // The points are loaded, so falling back to the plot made before a run would reach the callback
  // and set called.
  EXPECT_FALSE(Plot());
  EXPECT_FALSE(seen_.called);
}

// A plane through five points in three dimensions.
TEST_F(PlotStage, ThreeDimensionsBuildNothingAndThePlotRefuses) {
  Problem p;
  p.d = 3;
  p.r = 3;
  p.functions = {"a1+a2*x1+a3*x2-x3"};
  p.points = {{0, 0, 1}, {1, 0, 3.1L}, {0, 1, 0.2L}, {1, 1, 2.05L}, {2, 1, 4.1L}};
  p.sigmas.assign(5, {0.1L, 0.1L, 0.1L});
  p.initial = {1, 2, -1};
  ASSERT_TRUE(Load(p));
  PrecisionFloat();
  ASSERT_TRUE(Run().run_ok);
  PlotSettings().RangeSetting = '3';
  // The key is given only when this text is on the screen, so ScriptDone at the end also proves
  // that the refusal was shown. PlotStageAction stands here in place of Plot, whose callback would
  // only record the arguments and show no box.
  S().KeyWhen([this] { return S().ScreenContains("Sorry, the number of dimensions is different from 2."); }, '\r');
  EXPECT_EQ(PlotStageAction(flags_).outcome, StageOutcome::kCompleted);
  EXPECT_FALSE(State().AdjPointCovDone);
  EXPECT_EQ(PlotSettings().RangeSetting, '1');
  EXPECT_TRUE(S().ScriptDone());
}

}  // namespace
}  // namespace run_test
