// The general results after whole fits: York's straight line through the
// stage bar with "GenInfo.dat" saved and read back, and two fits whose
// residuals alternate sides or lie in long runs, each with its verdict on r.
#include <cmath>
#include <string>
#include <vector>

#include "platform/base/float_traits.h"
#include "platform/file_io.h"
#include "results/chi_square_tail.h"
#include "scenarios/scenario_fixture.h"
#include "stages/program_main.h"
#include "stages/run/run_fixture.h"
#include "support/pearson_york.h"
#include "text/uncertainty_format.h"

namespace {

using pearson_york::kA;
using pearson_york::kB;
using pearson_york::kWx;
using pearson_york::kWy;
using pearson_york::kX;
using pearson_york::kY;

// For the line a + b x - y = 0 with independent errors the adjusted point is
// the measured one moved by S G^T W f (G = (b, -1), W = 1/(G S G^T), f the
// misclosure), so the normalised residual is z = f sqrt(W) and chi^2 the sum
// of z^2. The side-correlation sum rings the points in their order along the
// line, which is the order of x here.
long double YorkR() {
  std::vector<long double> z;
  long double chi2 = 0;
  for (int i = 0; i < 10; ++i) {
    z.push_back((kA + kB * kX[i] - kY[i]) / std::sqrt(kB * kB / kWx[i] + 1 / kWy[i]));
    chi2 += z.back() * z.back();
  }
  long double ring = z[9] * z[0];
  for (int i = 0; i < 9; ++i) ring += z[i] * z[i + 1];
  return ring / chi2;  // -0.77147
}

class GeneralResultsScenario : public scenario::ProgramScenario {};

TEST_F(GeneralResultsScenario, YorkThroughTheStageBarWithTheFileSaved) {
  pearson_york::PutFiles("data");
  EnterProblemFromUserDirectory("data");
  Press("Base  Func", 'r');
  Choose("Iterate until", 2);
  Float chi2 = 0, change = 0;
  s_.KeyWhen(
      [&] {
        if (ChosenStage != 0 || !s_.ScreenContains("Base  Func")) return false;
        chi2 = State().Chi2;
        change = State().Chi2 - State().Chi2Prev;
        return true;
      },
      'g');
  Choose("Save the final information?", 2);
  Press("Base  Func", 'q');
  s_.Enter();
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(s_.ScriptDone());

  EXPECT_NEAR(static_cast<double>(Extended(chi2)), 11.866353, kFloatSize == 4 ? 2e-4 : 6e-7);
  // The upper tail of chi^2 = 11.866353 with 8 degrees of freedom:
  // scipy.stats.chi2.sf = 0.15726723764230863, within the bound of the cut
  // and the tolerance (see the tail's tests).
  const Extended p = ChiSquareTail(chi2, 8);
  EXPECT_GE(p / 0.15726723764230863L, 1 - std::exp(-10.1L) - 1 / 27000.0L - (kFloatSize == 4 ? 2e-5L : 0));
  EXPECT_LE(p / 0.15726723764230863L, 1 + 1 / 27000.0L + (kFloatSize == 4 ? 2e-5L : 0));
  const long double r = YorkR();
  EXPECT_NEAR(static_cast<double>(r), -0.77147, 1e-5);

  // The block: chi^2 and D down to the decade above the last change; P =
  // 0.157 (upper test); r = -0.771 (3 decimals below the change r/1000);
  // Dr = sqrt(1/12); no premises from chi^2 (P > 0.05), r beyond -2 Dr but
  // not -3 Dr (0.577 and 0.866): very probable that the points were made by
  // hand. No point is 3 sigma off.
  const std::string want = fileio::JoinCrLf({
      "     General approximation results:",
      " Chi^2 value:               chi^2= " + FormatByChange(chi2, change),
      " Expected value of chi^2, equal",
      " the number of freedom degrees: E= 8",
      " Standard deviation of chi^2:   D= " + FormatByChange(4, change),
      " Probability (x > chi^2):       P= 0.157",
      "",
      " Side-Correlation Coefficient:  r=-0.771",
      " (0 is the best, 1 is the worst (big point clusters on each side of the curve),",
      "                -1 is the most suspicious)",
      " Standard deviation of r:      Dr= 0.289",
      " ",
      " Given the value of chi^2,",
      "  there are no premises to confirm the hypothesis on inappropriate fitting",
      "  the approximating function to the measuring points (with the uncertainties).",
      " Given the value of coefficient r, it is very probable that the points",
      "  has been created by human hands  (if different points are not correlated).",
  });
  // The user directory "DATA" is the folder "data" (names match without regard to case).
  EXPECT_EQ(Get("data/GenInfo.dat"), want);
  EXPECT_EQ(FormatByChange(chi2, change).substr(0, 6), "11.866");
  EXPECT_TRUE(s_.ScreenContains(" Side-Correlation Coefficient:  r=-0.771"));
}

// Fits through the Run stage, then "GInf" (not saved): the verdict on r.
class SideVerdict : public run_test::RunTest {
 protected:
  // A straight line fitted to ys at x = 0..n-1 (sigma 0.001 in x, 0.1 in y);
  // answers the block's r verdict lines and checks r against the ring of
  // z_i = f_i sqrt(W_i) in the order of x, from the fitted parameters.
  std::vector<std::string> FitLine(const std::vector<long double>& ys, long double& r_independent) {
    run_test::Problem p;
    p.d = 2;
    p.r = 2;
    p.functions = {"a1+a2*x1-x2"};
    for (size_t i = 0; i < ys.size(); ++i) {
      p.points.push_back({static_cast<Extended>(i), ys[i]});
      p.sigmas.push_back({0.001L, 0.1L});
    }
    p.initial = {1, 0.5L};
    EXPECT_TRUE(Load(p));
    PrecisionFloat();
    EXPECT_TRUE(Run().run_ok) << S().ScreenText();
    const CommonState& st = State();
    const long double a = st.ParamValues[1], b = st.ParamValues[2];
    std::vector<long double> z;
    long double chi2 = 0;
    for (size_t i = 0; i < ys.size(); ++i) {
      z.push_back((a + b * i - ys[i]) / std::sqrt(b * b * 1e-6L + 0.01L));
      chi2 += z.back() * z.back();
    }
    long double ring = z.back() * z.front();
    for (size_t i = 0; i + 1 < z.size(); ++i) ring += z[i] * z[i + 1];
    r_independent = ring / chi2;

    S().KeyWhen([this] { return S().ScreenContains("Save the final information?"); }, '\r');
    EXPECT_EQ(GInfStageAction(flags_).outcome, StageOutcome::kCompleted);
    EXPECT_TRUE(S().ScriptDone());
    std::vector<std::string> verdict;
    for (int row = 2; row <= 25; ++row) {
      const std::string line = S().Row(row);
      if (line.find("coefficient r, it is") != std::string::npos || line.find("(if different points") != std::string::npos)
        verdict.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
      if (line.find("Side-Correlation Coefficient:  r=") != std::string::npos)
        shown_r_ = std::strtold(line.c_str() + line.find("r=") + 2, nullptr);
    }
    return verdict;
  }
  long double shown_r_ = 0;
};

// Residuals of 0.1 alternating in sign about a true line: r near -1, far
// below -3 Dr (Dr = sqrt(1/22) = 0.213 for 20 equations).
TEST_F(SideVerdict, AlternatingResidualsLookMadeByHand) {
  std::vector<long double> ys;
  for (int i = 0; i < 20; ++i) ys.push_back(1 + 0.5L * i + (i % 2 ? -0.1L : 0.1L));
  long double r = 0;
  const std::vector<std::string> verdict = FitLine(ys, r);
  EXPECT_LT(r, -0.9L);
  EXPECT_NEAR(static_cast<double>(shown_r_), static_cast<double>(r), 6e-4);
  EXPECT_EQ(verdict, std::vector<std::string>(
                         {" Given the value of coefficient r, it is highly probable that the points",
                          "  has been created by human hands  (if different points are not correlated)."}));
}

// A parabola fitted by a line: the residuals lie in long runs (above at the
// ends, below in the middle): r far above 3 Dr.
TEST_F(SideVerdict, LongRunsOnOneSideDoNotFit) {
  std::vector<long double> ys;
  for (int i = 0; i < 20; ++i) ys.push_back(1 + 0.5L * i + 0.01L * (i - 9.5L) * (i - 9.5L));
  long double r = 0;
  const std::vector<std::string> verdict = FitLine(ys, r);
  EXPECT_GT(r, 0.65L);
  EXPECT_NEAR(static_cast<double>(shown_r_), static_cast<double>(r), 6e-4);
  EXPECT_EQ(verdict, std::vector<std::string>(
                         {" Given the value of coefficient r, it is highly probable that the function",
                          "  does not fit to the points  (if different points are not correlated)."}));
}

// York's fit in the general storage form (the entire input covariance
// matrix, diagonal here): the residuals are weighed with UsedCovMatrix, and r
// is the same.
TEST_F(SideVerdict, GeneralStorageFormReadsTheEntireMatrix) {
  run_test::Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  p.full_cov.assign(20, std::vector<Extended>(20, 0));
  for (int i = 0; i < 10; ++i) {
    p.points.push_back({kX[i], kY[i]});
    p.sigmas.push_back({1 / std::sqrt(kWx[i]), 1 / std::sqrt(kWy[i])});
    p.full_cov[2 * i][2 * i] = 1 / kWx[i];
    p.full_cov[2 * i + 1][2 * i + 1] = 1 / kWy[i];
  }
  p.initial = {5, -0.5L};
  ASSERT_TRUE(Load(p));
  PrecisionFloat();
  ASSERT_TRUE(Run().run_ok) << S().ScreenText();
  ASSERT_FALSE(State().CompactMode);
  S().KeyWhen([this] { return S().ScreenContains("Save the final information?"); }, '\r');
  EXPECT_EQ(GInfStageAction(flags_).outcome, StageOutcome::kCompleted);
  EXPECT_TRUE(S().ScriptDone());
  EXPECT_TRUE(S().ScreenContains(" Side-Correlation Coefficient:  r=-0.771"));
  EXPECT_TRUE(S().ScreenContains(" Probability (x > chi^2):       P= 0.157"));
}

}  // namespace
