// York's straight-line fit of Pearson's data, then "Params" and "AdjPnts" with
// every file saved; the files are checked against an independent computation
// of the parameter and adjusted-point covariances from the published solution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <string>
#include <vector>

#include "engine/adj_point_cov.h"
#include "engine/common_state.h"
#include "engine/york_problems.h"
#include "stages/results/result_stages.h"
#include "stages/run/run_fixture.h"
#include "stages/stage_actions.h"
#include "support/pearson_york.h"

namespace run_test {
namespace {

using pearson_york::Compute;
using pearson_york::Independent;
using pearson_york::kA;
using pearson_york::kB;
using pearson_york::kWx;
using pearson_york::kWy;
using pearson_york::kX;
using pearson_york::kY;
using pearson_york::LMat;

// Binary mode keeps the CR LF pairs intact for Lines. A file that cannot be opened reads as an
// empty string, which then fails the line counts checked by the callers.
std::string ReadFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every line must end with CR LF, which is dropped, so a text ending with it yields no empty last
// element. An unended tail gets a marker: "a\r\nb" gives "a" and "b<no CR LF>".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The numbers of a covariance file after its title line.
LMat ReadMatrix(const std::string& text, int n, const std::string& title) {
  const std::vector<std::string> lines = Lines(text);
  LMat m;
  EXPECT_EQ(static_cast<int>(lines.size()), n + 1);
  // The count check above does not stop the function, so an empty text has to leave here before
  // lines[0] is read. The empty matrix then fails the size check in ExpectMatrixNear.
  if (lines.empty()) return m;
  EXPECT_EQ(lines[0], title);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::vector<long double> row;
    std::string item;
    while (in >> item) row.push_back(std::strtold(item.c_str(), nullptr));
    EXPECT_EQ(static_cast<int>(row.size()), n);
    m.push_back(row);
  }
  return m;
}

long double Tol() { return kFloatSize == 4 ? 1e-4L : 1e-6L; }

// The tolerance is relative to the largest magnitude in want, not to each element, so tiny
// covariances are not held to digits they cannot have. For the parameters the largest is about
// 0.295^2 = 0.087, so a Tol() of 1e-6 allows 8.7e-8 everywhere.
void ExpectMatrixNear(const LMat& got, const LMat& want, const char* what) {
  long double scale = 0;
  for (const auto& row : want)
    for (long double v : row) scale = std::max(scale, std::fabs(v));
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i)
    for (size_t j = 0; j < want.size() && j < got[i].size(); ++j)
      EXPECT_NEAR(static_cast<double>(got[i][j]), static_cast<double>(want[i][j]), static_cast<double>(Tol() * scale))
          << what << " (" << i + 1 << ", " << j + 1 << ")";
}

// Value and uncertainty of a listing line: "... = value +-uncertainty".
void ValueAndUncertainty(const std::string& line, long double& value, long double& unc) {
  // In the files the plus-minus sign is the single byte B1, whereas screen rows carry F1. In " a1
  // = 5.4" the search for " = " hits index 4, so the value starts at index 7.
  const size_t eq = line.find(" = "), pm = line.find('\xB1');
  ASSERT_NE(eq, std::string::npos) << line;
  ASSERT_NE(pm, std::string::npos) << line;
  value = std::strtold(line.substr(eq + 3, pm - eq - 3).c_str(), nullptr);
  unc = std::strtold(line.substr(pm + 1).c_str(), nullptr);
}

// The helpers that send keys only queue script steps; the stage action called afterwards consumes
// them. The steps must therefore be queued in the order in which the stage asks its questions.
class ResultsYork : public RunTest {
 protected:
  // Option 1 is a plain Enter, option 2 is Down (24) and then Enter; no other option is supported.
  // The text is copied into the condition because that runs after this function has returned.
  void Answer(const std::string& text, int option) {
    headless::Session& s = S();
    s.KeyWhen([&s, text] { return s.ScreenContains(text); }, option == 1 ? 13 : 24);
    if (option == 2) s.Enter();
  }
  void KeyAfterPause() { S().Wait(1000).Key('k'); }

  // The general variant states the same uncertainties as a full 20 x 20 matrix with the variances
  // 1/w on its diagonal; point i = 3 fills rows 6 and 7. Both variants thus have the same
  // solution, and CheckFiles can hold them to one reference.
  void RunFit(bool general) {
    Problem p = PearsonYork();
    if (general) {
      p.full_cov.assign(20, std::vector<Extended>(20, 0));
      for (int i = 0; i < 10; ++i) {
        p.full_cov[2 * i][2 * i] = 1 / kWx[i];
        p.full_cov[2 * i + 1][2 * i + 1] = 1 / kWy[i];
      }
    }
    ASSERT_TRUE(Load(p));
    PrecisionFloat();
    const StageResult r = Run();
    ASSERT_TRUE(r.run_ok) << S().ScreenText();
    // Makes sure the run really took the form that the calling test is about, and that the memory
    // mode starts as kFull before a test overrides it.
    ASSERT_EQ(State().CompactMode, !general);
    ASSERT_EQ(State().MemoryMode, MemoryMode::kFull);
  }

  // The directory name is typed only here. It stays in State().UserDir, and AdjPntsWithSaving
  // relies on that.
  void ParamsWithSaving() {
    KeyAfterPause();
    Answer("Save the computed values of parameters?", 2);
    S().Wait(1000).Line("york");
    Answer("Save the calculated parameter covariances?", 2);
    Answer("The parameter covariance matrix has been saved in", 1);
    EXPECT_EQ(ParamsStageAction(flags_).outcome, StageOutcome::kCompleted);
    EXPECT_EQ(State().UserDir, "york");
  }

  // Has to follow ParamsWithSaving: no directory name is queued, since the one given there is used
  // again.
  void AdjPntsWithSaving() {
    KeyAfterPause();
    Answer("Save the computed values of points?", 2);
    Answer("Save the calculated adjusted-point covariances?", 2);
    Answer("The adjusted-point covariance matrix has been saved in", 1);
    EXPECT_EQ(AdjPntsStageAction(flags_).outcome, StageOutcome::kCompleted);
  }

  // Needs the files of both saving helpers. The matrix files are compared element by element, the
  // listings only to the digits they show.
  void CheckFiles() {
    const Independent want = Compute();
    ExpectMatrixNear(ReadMatrix(ReadFile("york/parcovar.dat"), 2, " Approximation result - the parameter covariances"),
                     want.N, "parcovar.dat");
    ExpectMatrixNear(
        ReadMatrix(ReadFile("york/pntcovar.dat"), 20, " Approximation result - the adjusted-point covariances"),
        want.C, "pntcovar.dat");

    // The listings: the values and the square roots of the diagonals, to the
    // digits shown (at least two significant digits of every uncertainty).
    const std::vector<std::string> pars = Lines(ReadFile("york/aprxpars.dat"));
    ASSERT_EQ(pars.size(), 3u);
    EXPECT_EQ(pars[0], " Approximation result - the parameters :");
    EXPECT_EQ(pars[1].substr(0, 7), " a1  = ");
    EXPECT_EQ(pars[2].substr(0, 7), " a2  = ");
    long double v, u;
    ValueAndUncertainty(pars[1], v, u);
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(kA), 1e-4);
    // The 5 percent cover the rounding of a listing with two significant digits: 0.2949707 shown
    // as 0.29 is off by 0.005, within the allowed 0.0147.
    EXPECT_NEAR(static_cast<double>(u), 0.2949707, 0.05 * 0.2949707);
    ValueAndUncertainty(pars[2], v, u);
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(kB), 1e-4);
    EXPECT_NEAR(static_cast<double>(u), 0.0579850, 0.05 * 0.0579850);

    const std::vector<std::string> pnts = Lines(ReadFile("york/aprxpnts.dat"));
    ASSERT_EQ(pnts.size(), 21u);
    EXPECT_EQ(pnts[0], " Approximation result - the adjusted points and uncertainties:");
    for (int i = 1; i <= 10; ++i) {
      // One-digit numbers are padded to two characters, which keeps both line prefixes at 21
      // characters for every point.
      const std::string num = std::to_string(i) + (i < 10 ? " " : "");
      EXPECT_EQ(pnts[static_cast<size_t>(2 * i - 1)].substr(0, 21), "  Point No " + num + ": x1  = ");
      EXPECT_EQ(pnts[static_cast<size_t>(2 * i)].substr(0, 21), "  ..... .. " + num + ": x2  = ");
      for (int c = 1; c <= 2; ++c) {
        ValueAndUncertainty(pnts[static_cast<size_t>(2 * i - 2 + c)], v, u);
        const long double sigma = std::sqrt(want.C[2 * i - 3 + c][2 * i - 3 + c]);
        EXPECT_NEAR(static_cast<double>(u), static_cast<double>(sigma), static_cast<double>(0.05 * sigma))
            << "point " << i << " coordinate " << c;
      }
    }
  }
};

TEST_F(ResultsYork, CompactFormWithStoredCouplings) {
  RunFit(false);
  ParamsWithSaving();
  AdjPntsWithSaving();
  EXPECT_NE(dynamic_cast<FastAdjPointCov*>(State().AdjCovMatrix.get()), nullptr);
  CheckFiles();

  // "AdjPnts" again lists the same objects; nothing is built anew.
  FloatMatrix* built = State().AdjCovMatrix.get();
  // Option 1 declines both files, so neither a directory name nor an acknowledgement is queued
  // this time.
  KeyAfterPause();
  Answer("Save the computed values of points?", 1);
  Answer("Save the calculated adjusted-point covariances?", 1);
  AdjPntsStageAction(flags_);
  EXPECT_EQ(State().AdjCovMatrix.get(), built);
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(ResultsYork, CompactFormComputedOnDemand) {
  RunFit(false);
  // Set after RunFit, which insists on kFull, and before the stage that picks the matrix type.
  // CheckFiles then demands the same numbers as with stored couplings.
  State().MemoryMode = MemoryMode::kNoAdjPointMatrix;  // as the plan decides when the couplings do not fit
  ParamsWithSaving();
  AdjPntsWithSaving();
  EXPECT_NE(dynamic_cast<SlowAdjPointCov*>(State().AdjCovMatrix.get()), nullptr);
  CheckFiles();
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(ResultsYork, GeneralFormWithTheStoredMatrix) {
  RunFit(true);
  ParamsWithSaving();
  AdjPntsWithSaving();
  // An exact type check: the other matrix classes can be reached through a FloatMatrix pointer
  // too, so a dynamic_cast to FloatMatrix would not tell them apart.
  EXPECT_EQ(typeid(*State().AdjCovMatrix), typeid(FloatMatrix));
  EXPECT_FALSE(State().ParamJacobian || State().CoordJacobian || State().WeightMatrix);
  CheckFiles();
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(ResultsYork, GeneralFormWithoutRoomListsZerosAndWritesNoCovarianceFile) {
  RunFit(true);
  State().MemoryMode = MemoryMode::kNoAdjPointMatrix;
  KeyAfterPause();
  Answer("Save the computed values of points?", 2);
  // "Params" has not run in this test, so the directory is asked for here. No covariance question
  // is expected, hence no answer to one is queued.
  S().Wait(1000).Line("york");
  EXPECT_EQ(AdjPntsStageAction(flags_).outcome, StageOutcome::kCompleted);
  EXPECT_NE(dynamic_cast<ZeroMatrix*>(State().AdjCovMatrix.get()), nullptr);
  EXPECT_FALSE(State().ParamJacobian || State().CoordJacobian || State().WeightMatrix);
  EXPECT_FALSE(fs::exists("york/pntcovar.dat"));
  const std::vector<std::string> pnts = Lines(ReadFile("york/aprxpnts.dat"));
  ASSERT_EQ(pnts.size(), 21u);
  for (size_t i = 1; i < pnts.size(); ++i) {
    long double v, u;
    ValueAndUncertainty(pnts[i], v, u);
    EXPECT_EQ(u, 0.0L) << pnts[i];
  }
  EXPECT_TRUE(S().ScriptDone());
}

}  // namespace
}  // namespace run_test
