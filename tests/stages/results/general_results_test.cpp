// The general results: the texts of the block for the cases that decide
// them (degrees of freedom, the significance edge, the decimals of a
// probability, r against its standard deviation, outliers), the screen form,
// the saved file and a file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "matrix/float_matrix.h"
#include "matrix/int_matrix.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "platform/headless/headless.h"
#include "stages/results/general_results.h"
#include "stages/results/results_screen_fixture.h"
#include "stages/screen_reports.h"
#include "support/eval_reset.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using general_results::BlockLines;
using general_results::FileText;
using general_results::ProbabilityText;
using Lines = std::vector<std::string>;

const Lines kHeader = {
    "     General approximation results:",
    " Chi^2 value:               chi^2= 11.86635",
    " Expected value of chi^2, equal",
    " the number of freedom degrees: E= 8",
    " Standard deviation of chi^2:   D= 4.00000",
};
const Lines kRLines = {
    " Side-Correlation Coefficient:  r= 0.150",
    " (0 is the best, 1 is the worst (big point clusters on each side of the curve),",
    "                -1 is the most suspicious)",
};
const Lines kNoPremisesAlsoR = {
    " Given the value of chi^2, and also the value of r,",
    "  there are no premises to confirm the hypothesis on inappropriate fitting",
    "  the approximating function to the measuring points (with the uncertainties).",
};

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// York's fit in numbers: chi^2 = 11.866353 with 8 degrees of freedom (10
// equations), the last change -2E-6, P = 0.1573 (upper), r = 0.15, Dr =
// sqrt(1/12). The change has the exponent -6, so chi^2 and D show 5
// decimals; r and Dr show 3, the exponent of r/1000 and Dr/1000 being -4.
// (References are kept away from powers of ten, whose Float values may fall
// below them and read one exponent lower.)
GeneralResults York() {
  GeneralResults g;
  g.fd = 8;
  g.chi2 = 11.866353L;
  g.chi2_change = -2E-6L;
  g.p = 0.15726723764230863L;
  g.a = 0.3L;
  g.r = Float(0.15L);
  g.dr = Float(std::sqrt(1 / 12.0L));
  return g;
}

TEST(ProbabilityText, DecimalsFollowTheSize) {
  EXPECT_EQ(ProbabilityText(0.05L), " 0.0500");
  EXPECT_EQ(ProbabilityText(0.5L), " 0.500");
  EXPECT_EQ(ProbabilityText(0.15726723764230863L), " 0.157");
  EXPECT_EQ(ProbabilityText(2E-8L), " 2.000E-0008");
  EXPECT_EQ(ProbabilityText(0), " 0.000000000");
  EXPECT_EQ(ProbabilityText(1), " 1.000000000");
  EXPECT_EQ(ProbabilityText(3.4E-7L), " 0.000000340");  // 6 + 3 = 9 decimals, the most in fixed form
  EXPECT_EQ(ProbabilityText(3.4E-8L), " 3.400E-0008");  // 7 + 3 = 10
}

TEST(GeneralResultsBlock, AGoodFit) {
  const Lines want = Join({kHeader,
                           {" Probability (x > chi^2):       P= 0.157", ""},
                           kRLines,
                           {" Standard deviation of r:      Dr= 0.289", " "},
                           kNoPremisesAlsoR});
  EXPECT_EQ(BlockLines(York()), want);
  EXPECT_EQ(FileText(York()), fileio::JoinCrLf(want));
}

// No degrees of freedom: no P line, no Dr line; P = 0.5 gives "no premises".
TEST(GeneralResultsBlock, NoDegreesOfFreedom) {
  GeneralResults g = York();
  g.fd = 0;
  g.p = 0.5L;
  g.a = 1;
  g.chi2 = 0.0015L;
  g.chi2_change = 2E-5L;
  g.dr = Float(std::sqrt(0.5L));
  const Lines want = Join({{"     General approximation results:", " Chi^2 value:               chi^2= 0.0015",
                            " Expected value of chi^2, equal", " the number of freedom degrees: E= 0",
                            " Standard deviation of chi^2:   D= 0.0000", ""},
                           kRLines,
                           {" "},
                           kNoPremisesAlsoR});
  EXPECT_EQ(BlockLines(g), want);
}

// fd = 2: P is shown, Dr is not, but Dr (4 equations: sqrt(1/6) = 0.408)
// still decides: r = 0.9 is beyond 2 Dr, so r no longer supports the chi^2
// verdict, and "very" (below 3 Dr) probable that the function does not fit.
TEST(GeneralResultsBlock, TwoDegreesOfFreedomShowNoDrButDrDecides) {
  GeneralResults g = York();
  g.fd = 2;
  g.chi2 = 1.5L;
  g.chi2_change = 2E-3L;
  g.p = 0.527633447258985L;  // P(chi^2 <= 1.5) = 1 - e^-0.75
  g.r = Float(0.9L);
  g.dr = Float(std::sqrt(1 / 6.0L));
  const Lines want = {
      "     General approximation results:",
      " Chi^2 value:               chi^2= 1.50",
      " Expected value of chi^2, equal",
      " the number of freedom degrees: E= 2",
      " Standard deviation of chi^2:   D= 2.00",
      " Probability (x < chi^2):       P= 0.528",
      "",
      " Side-Correlation Coefficient:  r= 0.900",
      " (0 is the best, 1 is the worst (big point clusters on each side of the curve),",
      "                -1 is the most suspicious)",
      " ",
      " Given the value of chi^2,",
      "  there are no premises to confirm the hypothesis on inappropriate fitting",
      "  the approximating function to the measuring points (with the uncertainties).",
      " Given the value of coefficient r, it is very probable that the function",
      "  does not fit to the points  (if different points are not correlated).",
  };
  EXPECT_EQ(BlockLines(g), want);
}

// P = 0.05 exactly confirms the hypothesis; just above it does not.
TEST(GeneralResultsBlock, SignificanceEdge) {
  GeneralResults g = York();
  g.p = 0.05L;
  g.a = 0.0913L;
  const Lines confirmed = Join({kHeader,
                                {" Probability (x > chi^2):       P= 0.0500", ""},
                                kRLines,
                                {" Standard deviation of r:      Dr= 0.289", " "},
                                {" Given the value of chi^2,",
                                 "  the hypothesis on inappropriate fitting the approximating function",
                                 "  to the measuring points (with the uncertainties)  is confirmed",
                                 "  with the degree a= 0.0500  (upper test)",
                                 "                  a= 0.0913  (two sided test)"}});
  EXPECT_EQ(BlockLines(g), confirmed);
  g.p = 0.0500001L;
  const Lines block = BlockLines(g);
  EXPECT_EQ(Lines(block.end() - 3, block.end()), kNoPremisesAlsoR);
}

// r against Dr = 0.25: exactly 2 Dr gives no verdict (and r still supports
// the chi^2 verdict), exactly 3 Dr "very", above 3 Dr "highly"; the same below
// 0 for points made by hand.
struct RCase {
  const char* name;
  Extended r;
  Lines verdict;
};
const Lines kFunctionVery = {" Given the value of coefficient r, it is very probable that the function",
                             "  does not fit to the points  (if different points are not correlated)."};
const Lines kFunctionHighly = {" Given the value of coefficient r, it is highly probable that the function",
                               "  does not fit to the points  (if different points are not correlated)."};
const Lines kPointsVery = {" Given the value of coefficient r, it is very probable that the points",
                           "  has been created by human hands  (if different points are not correlated)."};
const Lines kPointsHighly = {" Given the value of coefficient r, it is highly probable that the points",
                             "  has been created by human hands  (if different points are not correlated)."};
const RCase kRCases[] = {
    {"AtTwoDr", 0.5L, {}},
    {"AtThreeDr", 0.75L, kFunctionVery},
    {"AboveThreeDr", 0.7500001L, kFunctionHighly},
    {"AtMinusTwoDr", -0.5L, {}},
    {"AtMinusThreeDr", -0.75L, kPointsVery},
    {"BelowMinusThreeDr", -0.76L, kPointsHighly},
};

class RVerdict : public ::testing::TestWithParam<RCase> {};

TEST_P(RVerdict, AgainstItsStandardDeviation) {
  GeneralResults g = York();
  g.dr = Float(0.25L);
  g.r = Float(GetParam().r);
  const Lines block = BlockLines(g);
  const Lines tail(block.end() - 3 - static_cast<long>(GetParam().verdict.size()), block.end());
  const bool r_supports = GetParam().verdict.empty();
  const Lines want = Join({{r_supports ? kNoPremisesAlsoR[0] : " Given the value of chi^2,", kNoPremisesAlsoR[1],
                            kNoPremisesAlsoR[2]},
                           GetParam().verdict});
  EXPECT_EQ(tail, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, RVerdict, ::testing::ValuesIn(kRCases),
                         [](const ::testing::TestParamInfo<RCase>& i) { return std::string(i.param.name); });

// A negative r has no blank before its minus sign.
TEST(GeneralResultsBlock, NegativeRLinesUpWithItsSign) {
  GeneralResults g = York();
  g.r = Float(-0.15L);
  EXPECT_EQ(BlockLines(g)[7], " Side-Correlation Coefficient:  r=-0.150");
}

// An evaluation error stopped the statistics: no r, no Dr, and the chi^2
// verdict claims nothing about r.
TEST(GeneralResultsBlock, WithoutRAfterAnEvaluationError) {
  GeneralResults g = York();
  g.r.reset();
  const Lines want = Join({kHeader,
                           {" Probability (x > chi^2):       P= 0.157", "", " ", " Given the value of chi^2,"},
                           Lines(kNoPremisesAlsoR.begin() + 1, kNoPremisesAlsoR.end())});
  EXPECT_EQ(BlockLines(g), want);
}

struct WhereCase {
  int d;
  const char* line;
};
class OutlierSurface : public ::testing::TestWithParam<WhereCase> {};
TEST_P(OutlierSurface, NamedByDimension) {
  EXPECT_EQ(general_results::OutlierHeading(GetParam().d)[2], GetParam().line);
}
INSTANTIATE_TEST_SUITE_P(
    Dimensions, OutlierSurface,
    ::testing::Values(WhereCase{2, "  of adjusted point located on the curve estimated is greater than"},
                      WhereCase{3, "  of adjusted point located on the surface estimated is greater than"},
                      WhereCase{5, "  of adjusted point located on the hypersurface estimated is greater than"}),
    [](const ::testing::TestParamInfo<WhereCase>& i) { return "d" + std::to_string(i.param.d); });

TEST(GeneralResultsFile, OutliersListedAfterTheBlockWithoutAFinalLineEnd) {
  GeneralResults g = York();
  g.outliers = {3, 17, 1024};
  const std::string block = fileio::JoinCrLf(BlockLines(g));
  EXPECT_EQ(FileText(g), block +
                             " \r\n"
                             " Caution! Outliers: \r\n"
                             "  The difference between measuring point coordinate and adequate coordinate\r\n"
                             "  of adjusted point located on the curve estimated is greater than\r\n"
                             "  the triple standard deviation  for point No:\r\n"
                             " 3, 17, 1024, ");
}

// The values from the vectors of a run: outliers more than three standard
// deviations off in some coordinate (exactly three is not), numbered by the
// point list; functions of single points, so r needs no evaluation.
class GeneralResultsValues : public ::testing::Test {
 protected:
  void SetUp() override { ResetEvalState(); }
  void TearDown() override { DiscardCompiledFunctions(); }

  // Used point p (1..m) of d = 2: observed, adjusted, sigmas.
  void Points(const std::vector<std::vector<Extended>>& rows) {
    const int m = static_cast<int>(rows.size());
    obs_ = MakeFloatVector(2 * m);
    adj_ = MakeFloatVector(2 * m);
    sig_ = MakeFloatVector(2 * m);
    cov_ = std::make_unique<BlockDiagonalMatrix>(2, 2 * m);
    for (int p = 1; p <= m; ++p)
      for (int j = 1; j <= 2; ++j) {
        const size_t c = static_cast<size_t>(2 * (p - 1) + j);
        const std::vector<Extended>& r = rows[static_cast<size_t>(p - 1)];
        obs_[c] = r[static_cast<size_t>(j - 1)];
        adj_[c] = r[static_cast<size_t>(j + 1)];
        sig_[c] = r[static_cast<size_t>(j + 3)];
        *cov_->ElemPtr(static_cast<int>(c), static_cast<int>(c)) = sig_[c] * sig_[c];
      }
  }
  GeneralResults Compute(int eq_count, int r_used, Float chi2, const std::vector<int>& point_list,
                         const std::vector<std::vector<int>>& rows) {
    const int m = static_cast<int>(obs_.size() - 1) / 2;
    points_.Init(static_cast<int>(rows.size()), m + 1);
    for (size_t k = 0; k < rows.size(); ++k)
      for (size_t i = 0; i < rows[k].size(); ++i)
        *points_.ElemPtr(static_cast<int>(k) + 1, static_cast<int>(i) + 1) = static_cast<int16_t>(rows[k][i]);
    return ComputeGeneralResults(m, eq_count, r_used, 2, static_cast<int>(rows.size()), chi2, Float(0.01L), point_list,
                                 obs_, adj_, sig_, *cov_, points_);
  }

  FloatVector obs_, adj_, sig_;
  std::unique_ptr<BlockDiagonalMatrix> cov_;
  IntMatrix points_;
};

TEST_F(GeneralResultsValues, OutliersBeyondThreeStandardDeviations) {
  Points({{0, 0, 0.25L, 0, 0.1L, 0.1L},     // 2.5 sigma
          {1, 1, 1, 1.5L, 0.1L, 0.125L},    // 4 sigma in x2
          {2, 2, 2.375L, 2, 0.125L, 0.1L},  // exactly 3 sigma
          {3, 3, 2, 4, 0.5L, 0.5L}});       // 2 sigma in both
  const GeneralResults g = Compute(4, 2, 3, {0, 5, 7, 9, 12}, {{1}, {2}, {3}, {4}});
  EXPECT_EQ(g.outliers, std::vector<int>({7}));
  EXPECT_EQ(g.fd, 2);
  ASSERT_TRUE(g.r.has_value());
  EXPECT_EQ(Extended(*g.r), 0.0L);
  EXPECT_EQ(Extended(g.dr), Extended(Float(std::sqrt(1 / 6.0L))));
}

// chi^2 = 0 with degrees of freedom: the lower tail at 0 and no mirrored
// tail: P = A = 0, r = 0, the hypothesis confirmed by the lower test; no NaN
// and no division by 0.
TEST_F(GeneralResultsValues, ExactFit) {
  Points({{0, 0, 0, 0, 0.1L, 0.1L}, {1, 1, 1, 1, 0.1L, 0.1L}, {2, 2, 2, 2, 0.1L, 0.1L}});
  const GeneralResults g = Compute(3, 2, 0, {0, 1, 2, 3}, {{1, 2, 3}});
  EXPECT_EQ(g.p, 0.0L);
  EXPECT_EQ(g.a, 0.0L);
  ASSERT_TRUE(g.r.has_value());
  EXPECT_EQ(Extended(*g.r), 0.0L);
  const Lines block = BlockLines(g);
  EXPECT_EQ(block[5], " Probability (x < chi^2):       P= 0.000000000");
  EXPECT_EQ(Lines(block.end() - 2, block.end()),
            Lines({"  with the degree a= 0.000000000  (lower test)", "                  a= 0.000000000  (two sided test)"}));
}

// chi^2 = 1E-36 with 1000 degrees of freedom: the mirrored point 1E42 lies
// beyond the range of Float (and its tail beyond the extended range): 0.
TEST_F(GeneralResultsValues, AlmostExactFitWithManyDegreesOfFreedom) {
  Points({{0, 0, 0, 0, 0.1L, 0.1L}});
  const GeneralResults g = Compute(1002, 2, Float(1E-36L), {0, 1}, {{1}});
  EXPECT_EQ(g.p, 0.0L);
  EXPECT_EQ(g.a, 0.0L);
}

// The mirrored point on the other side: chi^2 = 4 with 8 degrees of freedom
// gives P = P(chi^2 <= 4) and A = P + P(chi^2 >= 16) (mpmath 1.3.0:
// 0.14287653950145299 and 0.042380111991684678).
TEST_F(GeneralResultsValues, TwoSidedAddsTheMirroredTail) {
  Points({{0, 0, 0, 0, 0.1L, 0.1L}});
  const GeneralResults g = Compute(10, 2, 4, {0, 1}, {{1}});
  EXPECT_NEAR(static_cast<double>(g.p), 0.14287653950145299, 0.143 * 1e-4);
  EXPECT_NEAR(static_cast<double>(g.a), 0.14287653950145299 + 0.042380111991684678, 0.19 * 1e-4);
}

// An evaluation error in the side correlation leaves r empty.
TEST_F(GeneralResultsValues, EvaluationErrorLeavesRUncomputed) {
  const ScreenReports screen_reports;
  headless::Session s;
  FunctionCount = 1;
  ASSERT_TRUE(CompileFunctionText("ln(x2)", 2, 0, FunctionTextSource{}, CompiledFunctions[1]).ok);
  NoteCompiledFunction(1);
  CutResultSlots();
  Points({{0, 0.5L, 0, -1, 0.1L, 0.1L}, {1, 1.5L, 1, -1, 0.1L, 0.1L}});
  s.KeyWhen([&s] { return s.ScreenContains("Approximation interruption!"); }, '\r');
  const GeneralResults g = Compute(2, 0, 5, {0, 1, 2}, {{1, 2}});
  EXPECT_FALSE(g.r.has_value());
  EXPECT_TRUE(s.ScriptDone());
}

// The stage on the screen and into the file.
class GeneralResultsScreen : public ResultsScreenTest {
 protected:
  // The screen rows as lines without their trailing blanks.
  Lines ScreenLines() const {
    Lines out;
    for (int row = 2; row <= 25; ++row) {
      std::string l = session_->Row(row);
      l.erase(l.find_last_not_of(' ') + 1);
      out.push_back(l);
    }
    return out;
  }
};

// Runs the whole stage on prepared values: chi^2 = 11.866353, 8 degrees of
// freedom and the given outliers (points that are more than 3 sigma off),
// every function of a single point.
void ShowWithOutliers(int outliers, std::string& dir) {
  const int m = std::max(outliers, 1);
  FloatVector obs = MakeFloatVector(2 * m), adj = MakeFloatVector(2 * m), sig = MakeFloatVector(2 * m);
  BlockDiagonalMatrix cov(2, 2 * m);
  std::vector<int> point_list{0};
  for (int p = 1; p <= m; ++p) {
    point_list.push_back(1000 + p);
    for (int j = 1; j <= 2; ++j) {
      const size_t c = static_cast<size_t>(2 * (p - 1) + j);
      obs[c] = p;
      adj[c] = p + (outliers > 0 && j == 2 ? 1 : 0);
      sig[c] = 0.1L;
      *cov.ElemPtr(static_cast<int>(c), static_cast<int>(c)) = 0.01L;
    }
  }
  IntMatrix points;
  points.Init(1, m + 1);
  *points.ElemPtr(1, 1) = 1;
  ShowGeneralResults(m, 10, 2, 2, 1, Float(11.866353L), Float(-2E-6L), point_list, obs, adj, sig, cov, points, dir);
}

// With no user directory the answer "Yes" asks for it; the file holds the
// block the screen showed (with its outliers) byte for byte.
TEST_F(GeneralResultsScreen, FortyOutliersAreListedOnTheScreenAndSaved) {
  bool bare_name = false;
  S().KeyWhen([this, &bare_name] {
    if (!S().ScreenContains("Save the final information?")) return false;
    // No user directory yet: the question names the bare file, not "/GenInfo.dat".
    bare_name = S().ScreenContains(" GenInfo.dat ") && !S().ScreenContains("/GenInfo.dat");
    return true;
  }, 24);
  S().Enter();
  S().Wait(1000).Line("res");
  std::string dir;
  ShowWithOutliers(40, dir);
  EXPECT_TRUE(S().ScriptDone());
  EXPECT_TRUE(bare_name);
  EXPECT_EQ(dir, "res");  // created as typed
  const Lines screen = ScreenLines();
  // 47 characters before the first number; a 4-digit number is written
  // while the cursor stands below column 75: 6 on the first line, 15 on
  // each next one, the last comma cleared.
  std::string list = "  the triple standard deviation  for point No: ";
  for (int p = 1; p <= 40; ++p) {
    list += std::to_string(1000 + p);
    if (p == 6 || p == 21 || p == 36) list += ",\n";
    else if (p < 40) list += ",";
  }
  size_t at = 0;
  while (at < screen.size() && screen[at].rfind("  the triple standard deviation", 0) != 0) ++at;
  ASSERT_GE(at, 1u);
  ASSERT_LE(at + 4, screen.size());
  EXPECT_EQ(screen[at - 1], "  of adjusted point located on the curve estimated is greater than");
  EXPECT_EQ(screen[at] + "\n" + screen[at + 1] + "\n" + screen[at + 2] + "\n" + screen[at + 3], list);
  const std::string file = test_files::ReadFile("res/GenInfo.dat");
  EXPECT_NE(file.find(" Caution! Outliers: \r\n"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 12), "1039, 1040, ");
}

TEST_F(GeneralResultsScreen, FortyOneOutliersAreManyPointsOnTheScreenAndAllInTheFile) {
  fs::create_directory("OUT");
  Answer("Save the final information?", 2);
  std::string dir = "OUT";
  ShowWithOutliers(41, dir);
  EXPECT_TRUE(S().ScriptDone());
  EXPECT_TRUE(S().ScreenContains("  the triple standard deviation  for many points (see GenInfo.dat file)."));
  std::string list = " ";
  for (int p = 1; p <= 41; ++p) list += std::to_string(1000 + p) + ", ";
  const std::string file = test_files::ReadFile("OUT/GenInfo.dat");
  ASSERT_GE(file.size(), list.size());
  EXPECT_EQ(file.substr(file.size() - list.size()), list);
  EXPECT_EQ(file.substr(file.size() - list.size() - 48, 48), "  the triple standard deviation  for point No:\r\n");
}

// The screen holds an empty line before the block; the file is the block
// alone; "No" saves nothing.
TEST_F(GeneralResultsScreen, WithoutOutliersTheScreenShowsTheFileBlock) {
  fs::create_directory("OUT");
  Answer("Save the final information?", 2);
  std::string dir = "OUT";
  ShowWithOutliers(0, dir);
  const std::string file = test_files::ReadFile("OUT/GenInfo.dat");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.substr(0, 37), "     General approximation results:\r\n");
  EXPECT_EQ(file.find("Outliers"), std::string::npos);
  const Lines screen = ScreenLines();
  const auto title = std::find(screen.begin(), screen.end(), "     General approximation results:");
  ASSERT_NE(title, screen.end());
  EXPECT_EQ(*(title - 1), "");
  EXPECT_FALSE(S().ScreenContains("Wait..."));

  Answer("Save the final information?", 1);
  fs::remove("OUT/GenInfo.dat");
  ShowWithOutliers(0, dir);
  EXPECT_FALSE(fs::exists("OUT/GenInfo.dat"));
  EXPECT_TRUE(S().ScriptDone());
}

// A file that cannot be written (a directory stands in its place): a box
// names it, the block stays on the screen and the stage returns.
TEST_F(GeneralResultsScreen, FailedWriteIsReportedAndTheResultsStay) {
  fs::create_directories("OUT/GenInfo.dat");
  Answer("Save the final information?", 2);
  bool named = false;
  S().KeyWhen([&] { return named = S().ScreenContains("OUT/GenInfo.dat") && S().ScreenContains("could not be written"); },
              '\r');
  std::string dir = "OUT";
  ShowWithOutliers(0, dir);
  EXPECT_TRUE(named);
  EXPECT_TRUE(S().ScriptDone());
  EXPECT_TRUE(S().ScreenContains(" Chi^2 value:               chi^2= 11.86635"));
  EXPECT_TRUE(fs::is_directory("OUT/GenInfo.dat"));
}

}  // namespace
