// A problem of two functions that share points, entered through the set-up
// dialogs in a headless session: base data, functions, points and the whole
// input covariance matrix from a user directory, the connections from its
// "whichpnt.dat", and the initial values from "LAST".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/connection_rules.h"
#include "expr/eval_state.h"
#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/headless/headless.h"
#include "stages/setup/base_stage.h"
#include "stages/setup/connections.h"
#include "stages/setup/errs_stage.h"
#include "stages/setup/func_stage.h"
#include "stages/setup/initial_values.h"
#include "stages/setup/points_stage.h"
#include "stages/setup/setup_test_support.h"

namespace {

using setup_test::Choose;
namespace fs = std::filesystem;

void WriteFile(const fs::path& p, const std::string& text) {
  if (!p.parent_path().empty()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The covariance matrix of 4 points in 2 dimensions, with covariances between
// the x coordinates of neighbouring points; every value has three significant
// digits, so the copy in "LAST" holds the same numbers.
const char kCovars[] =
    "0.01 0.002 0.003 0 0 0 0 0\n"
    "0.002 0.04 0 0 0 0 0 0\n"
    "0.003 0 0.01 0.002 0.003 0 0 0\n"
    "0 0 0.002 0.04 0 0 0 0\n"
    "0 0 0.003 0 0.01 0.002 0.003 0\n"
    "0 0 0 0 0.002 0.04 0 0\n"
    "0 0 0 0 0.003 0 0.01 0.002\n"
    "0 0 0 0 0 0 0.002 0.04\n";

// Once the screen shows text, chooses option k of the box (Ctrl+X moves the
// bar down, Enter takes it).
void Option(headless::Session& s, const std::string& text, int k) {
  s.KeyWhen([&s, text] { return s.ScreenContains(text); }, k == 1 ? 13 : 24);
  if (k == 1) return;
  for (int j = 2; j < k; ++j) s.Key(24);
  s.Enter();
}

TEST(CovarsScenario, TwoFunctionsSharingPointsWithAnEntireCovarianceMatrix) {
  setup_test::TempDir dir;
  headless::Session s;
  auto shown = [&s](const std::string& text) { return [&s, text] { return s.ScreenContains(text); }; };

  WriteFile("data/basedata.dat", "2 4 2 3");
  WriteFile("data/function.1", "a1+a2*x1-x2\r\n");
  WriteFile("data/function.2", "a2*x1+a3-x2\r\n");
  WriteFile("data/points.dat", "0 1\n1 3.1\n2 4.9\n3 7\n");
  WriteFile("data/covars.dat", kCovars);
  WriteFile("data/whichpnt.dat", "1-3\n2 , 3 4\n");
  const std::string params_text = " 1.0000000000E+0000\r\n 2.0000000000E+0000\r\n 5.0000000000E-0001\r\n";
  WriteFile("LAST/params.dat", params_text);

  // Base data from the user directory, named in the source-directory dialog.
  std::string user_dir;
  int m = 0, n = 0, r = 0, nf = 0;
  Choose(s, 3);
  s.Wait(1).Line("data");
  ASSERT_TRUE(EnterBaseData(m, n, r, nf, user_dir));
  ASSERT_EQ(n, 8);
  ASSERT_EQ(nf, 2);
  const int d = n / m;

  // Both functions from the user directory: a1, a2 and a2, a3.
  for (IndexSet& set : FunctionParams) set.Clear();
  Option(s, "Enter the 1-st function from:", 3);
  s.KeyWhen(shown("Press any key"), ' ');  // after the function's listing
  Option(s, "Enter the 2-nd function from:", 3);
  ASSERT_TRUE(EnterFunctions(d, nf, r, FunctionParams, user_dir));

  FloatVector coords;
  Option(s, "Enter coordinates of measuring points from:", 3);
  ASSERT_TRUE(EnterPoints(m, n, coords, user_dir));

  // The entire covariance matrix from the user directory's "covars.dat".
  BlockDiagonalMatrix blocks(d, n);
  std::unique_ptr<FloatMatrix> input_cov;
  bool no_covar = true;
  Option(s, "measuring uncertainties only", 3);
  Option(s, "Enter covariance matrix of measuring points from :", 2);
  ASSERT_TRUE(EnterPointErrors(d, m, n, blocks, input_cov, no_covar, false, user_dir));
  EXPECT_FALSE(no_covar);
  ASSERT_TRUE(input_cov);
  EXPECT_EQ(Extended(input_cov->Get(3, 5)), Extended(Float(0.003L)));
  EXPECT_EQ(Extended(input_cov->Get(5, 3)), Extended(Float(0.003L)));
  for (int p = 1; p <= m; ++p) {
    const int g = (p - 1) * d;
    EXPECT_EQ(Extended(blocks.Get(g + 1, g + 1)), Extended(Float(0.01L)));
    EXPECT_EQ(Extended(blocks.Get(g + 1, g + 2)), Extended(Float(0.002L)));
    EXPECT_EQ(Extended(blocks.Get(g + 2, g + 1)), Extended(Float(0.002L)));
    EXPECT_EQ(Extended(blocks.Get(g + 2, g + 2)), Extended(Float(0.04L)));
  }
  EXPECT_TRUE(s.ScreenContains("  The covariance matrix has no formal defects."));
  const std::string covars_copy = ReadFile("LAST/covars.dat");
  EXPECT_EQ(covars_copy.substr(0, 80),
            " 1.00E-02  2.00E-03  3.00E-03         0         0         0         0         0 ");

  // The connections: points 2 and 3 belong to both functions.
  IntMatrix fp;
  fp.Init(nf, m + 1);
  std::vector<int> point_list(static_cast<size_t>(m) + 1, 0), param_list(static_cast<size_t>(r) + 1, 0);
  int eq = 0, m_used = 0, r_used = 0;
  Option(s, "Enter vector connecting functions with points  from:", 3);
  ASSERT_TRUE(EnterConnections(m, nf, r, FunctionParams, param_list, eq, m_used, r_used, fp, point_list, user_dir));
  EXPECT_EQ(eq, 6);
  EXPECT_EQ(m_used, 4);
  EXPECT_EQ(point_list, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(r_used, 3);
  EXPECT_EQ(param_list, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(NoCommonPoints(nf, m, fp));  // the run takes the general form
  EXPECT_TRUE(s.ScreenContains("  Function No 1 passes the following points: 1-3"));
  EXPECT_TRUE(s.ScreenContains("  Function No 2 passes the following points: 2-4"));
  EXPECT_EQ(ReadFile("LAST/whichpnt.dat"), " 1 2 3 0\r\n 2 3 4 0\r\n");

  // The initial values from "LAST", saved to the user directory.
  FloatVector values = MakeFloatVector(r);
  Option(s, "Enter initial values of parameters from :", 2);
  s.KeyWhen(shown("Save the data (overwrite params.dat file)?"), 'F');  // "Yes"
  ASSERT_TRUE(EnterInitialValues(r, r_used, param_list, values, user_dir));
  EXPECT_EQ(Extended(values[1]), 1);
  EXPECT_EQ(Extended(values[2]), 2);
  EXPECT_EQ(Extended(values[3]), 0.5L);
  EXPECT_TRUE(s.ScreenContains("  The initial values of parameters:"));
  EXPECT_TRUE(s.ScreenContains("  a1= 1.0  a2= 2.0  a3= 5.0E-1"));
#if KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(ReadFile("data/params.dat"), params_text);
#endif
  EXPECT_EQ(ReadFile("LAST/params.dat"), params_text);  // not copied back onto itself
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
