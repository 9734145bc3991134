// The rescaled input uncertainties that "Opt" saves: "ErrorReC.dat" and
// "CovarReC.dat" byte for byte against files built here from the entered data
// and the factor, the answer "3" in both states, the copy in "LAST" when no
// matrix is kept, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/york_problems.h"
#include "stages/results/rescaled_input_files.h"
#include "stages/run/run_fixture.h"
#include "stages/stage_actions.h"
#include "support/test_files.h"

namespace run_test {
namespace {

// An item of these files written out with printf: W - 8 significant digits
// (W = 2 x the size of Float + 7), the exponent in two digits (three when it
// needs them, only in the 8-byte build); a zero is W - 7 blanks, "0" and five
// blanks; the sign position is a blank for a positive value.
std::string Item(long double x) {
  const int w = 2 * kFloatSize + 7;
  if (x == 0) return std::string(static_cast<size_t>(w - 7), ' ') + "0     ";
  char text[64];
  std::snprintf(text, sizeof text, "%.*Le", w - 9, x);
  const std::string s = text;
  const size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::snprintf(text, sizeof text, "%02d", std::abs(exponent));
  return (x < 0 ? "" : " ") + s.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") + text;
}

// rows lines of cols items, each followed by a blank, ended by CR LF.
std::string ItemFile(int rows, int cols, const std::function<long double(int, int)>& value) {
  std::string out;
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) out += Item(value(i, j)) + " ";
    out += "\r\n";
  }
  return out;
}

// x rounded to Float, as every stored value is.
long double F(long double x) { return Extended(Float(x)); }

class RescaledInputFiles : public RunTest {
 protected:
  void Fit(const Problem& p) {
    ASSERT_TRUE(Load(p));
    PrecisionFloat();
    ASSERT_TRUE(Run().run_ok) << S().ScreenText();
  }
  // Once the screen shows `text`: option k; *seen when `also` was on the
  // screen with it.
  void Answer(const std::string& text, int k, bool* seen = nullptr, const std::string& also = "") {
    S().KeyWhen(
        [this, text, seen, also] {
          const bool shown = S().ScreenContains(text);
          if (shown && seen != nullptr) *seen = S().ScreenContains(also);
          return shown;
        },
        k == 1 ? 13 : 24);
    for (int j = 3; j <= k; ++j) S().Key(24);
    if (k > 1) S().Enter();
  }
};

TEST_F(RescaledInputFiles, UncertaintiesOfEveryPointAfterAMultiplicationWithSaving) {
  // Point 3 is not used by the function; its uncertainties are rescaled and
  // written as well. No user directory is named yet: it is asked for.
  Problem p = PearsonYork();
  p.connections = {{1, 2, 4, 5, 6, 7, 8, 9, 10}};
  Fit(p);
  CommonState& st = State();
  ASSERT_EQ(st.mUsed, 9);
  Answer("Do you want to multiply all uncertainties by", 3);
  S().Wait(1000).Line("res");
  bool full_path = false;
  Answer("The input uncertainties recalculated has been saved in", 1, &full_path, "res/ErrorReC.dat");
  EXPECT_EQ(OptStageAction(flags_).outcome, StageOutcome::kCompleted);
  EXPECT_TRUE(S().ScriptDone()) << S().ScreenText();
  EXPECT_TRUE(full_path);
  EXPECT_TRUE(st.UncertaintiesRescaled);
  EXPECT_EQ(st.UserDir, "res");  // created as typed

  // Variance s^2 as entered, times the factor, both rounded to Float.
  const long double f = st.VarianceFactor;
  const std::string want = ItemFile(10, 2, [&](int pt, int j) {
    const long double s = p.sigmas[static_cast<size_t>(pt - 1)][static_cast<size_t>(j - 1)];
    return std::sqrt(F(F(s * s) * f));
  });
  EXPECT_EQ(test_files::ReadFile("res/ErrorReC.dat"), want);
}

TEST_F(RescaledInputFiles, TheKeptMatrixWhileRescaledWithoutReversing) {
  const Problem p = PearsonYorkWithCorrelatedPoints();
  Fit(p);
  CommonState& st = State();
  st.UserDir = "RES";
  std::filesystem::create_directory("RES");
  Answer("Do you want to multiply all uncertainties by", 2);
  EXPECT_EQ(OptStageAction(flags_).outcome, StageOutcome::kCompleted);
  const long double f = st.VarianceFactor;
  const long double sigma1 = st.ParamSigmas[1];
  Answer("Do you want to reverse the last multiplication", 3);
  Answer("The input covariance matrix recalculated has been saved in", 1);
  EXPECT_EQ(OptStageAction(flags_).outcome, StageOutcome::kCompleted);
  EXPECT_TRUE(S().ScriptDone()) << S().ScreenText();
  EXPECT_TRUE(st.UncertaintiesRescaled) << "saved, not reversed";
  EXPECT_EQ(Extended(st.ParamSigmas[1]), sigma1);

  const std::string got = test_files::ReadFile("RES/CovarReC.dat");
  const std::string want = ItemFile(20, 20, [&](int i, int j) {
    return F(F(p.full_cov[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)]) * f);
  });
  EXPECT_EQ(got, want);
  // Row 2 holds 18 zeros and 2 covariances: a zero item is one character wider
  // than a nonzero one.
  const size_t w = 2 * kFloatSize + 7;
  const size_t line2 = got.find("\r\n") + 2;
  EXPECT_EQ(got.find("\r\n", line2) - line2, 18 * w + 2 * (w - 1));
}

// Without a kept matrix the copy in "LAST" (three digits, as entered) is read
// and each value multiplied by the factor; a zero stays a zero item.
TEST_F(RescaledInputFiles, TheCopyInLastWhenNoMatrixIsKept) {
  Put("LAST/covars.dat", " 1.50E-03         0 -2.25E-04         0 \r\n"
                         "        0  4.00E+00         0  1.00E+00 \r\n"
                         "-2.25E-04         0  9.00E-02         0 \r\n"
                         "        0  1.00E+00         0  2.50E+01 \r\n");
  const long double values[4][4] = {{1.5e-3L, 0, -2.25e-4L, 0}, {0, 4, 0, 1}, {-2.25e-4L, 0, 9e-2L, 0}, {0, 1, 0, 25}};
  BlockDiagonalMatrix blocks(2, 4);
  RescaledCovarianceSource source;
  source.n = 4;
  source.variance_factor = 1.25L;
  std::string dir = "RES";
  std::filesystem::create_directory("RES");
  Answer("The input covariance matrix recalculated has been saved in", 1);
  SaveRescaledInput(false, blocks, 2, 2, source, dir);
  EXPECT_TRUE(S().ScriptDone());
  EXPECT_EQ(test_files::ReadFile("RES/CovarReC.dat"),
            ItemFile(4, 4, [&](int i, int j) { return F(values[i - 1][j - 1]) * 1.25L; }));
}

// Both files byte for byte as written out by hand: a nonzero item has two
// exponent digits (13, 17, 21 characters in the 4-, 6-, 8-byte builds), a
// zero one more; in the 8-byte build an exponent that needs three digits
// keeps them.
TEST_F(RescaledInputFiles, ItemsOfBothFilesByteForByte) {
  // Point 1: variances 2.25 and 0; point 2: a tiny variance and 4.
#if KARVO_FLOAT_SIZE == 8
  const Extended tiny = 1E-240L;  // uncertainty 1E-120
  const std::string u1 = " 1.50000000000000E+00", zero = "                0     ";
  const std::string u2 = " 1.00000000000000E-120", u3 = " 2.00000000000000E+00";
  const std::string c1 = " 1.50000000000000E-05", c2 = "-2.50000000000000E-150";
#elif KARVO_FLOAT_SIZE == 6
  const Extended tiny = 6.25E-4L;  // uncertainty 0.025
  const std::string u1 = " 1.5000000000E+00", zero = "            0     ";
  const std::string u2 = " 2.5000000000E-02", u3 = " 2.0000000000E+00";
  const std::string c1 = " 1.5000000000E-05", c2 = "-2.5000000000E-15";
#else
  const Extended tiny = 6.25E-4L;
  const std::string u1 = " 1.500000E+00", zero = "        0     ";
  const std::string u2 = " 2.500000E-02", u3 = " 2.000000E+00";
  const std::string c1 = " 1.500000E-05", c2 = "-2.500000E-15";
#endif
  BlockDiagonalMatrix blocks(2, 4);
  *blocks.StoredElemPtr(1, 1) = 2.25L;
  *blocks.StoredElemPtr(2, 2) = 0;
  *blocks.StoredElemPtr(1, 3) = tiny;
  *blocks.StoredElemPtr(2, 4) = 4;
  std::string dir = "RES";
  std::filesystem::create_directory("RES");
  Answer("The input uncertainties recalculated has been saved in", 1);
  SaveRescaledInput(true, blocks, 2, 2, RescaledCovarianceSource{}, dir);
  EXPECT_EQ(test_files::ReadFile("RES/ErrorReC.dat"), u1 + " " + zero + " \r\n" + u2 + " " + u3 + " \r\n");

  FloatMatrix kept(2, 2);
  *kept.ElemPtr(1, 1) = 1.5E-5L;
  *kept.ElemPtr(1, 2) = 0;
  *kept.ElemPtr(2, 1) = 0;
  *kept.ElemPtr(2, 2) = kFloatSize == 8 ? -2.5E-150L : -2.5E-15L;
  RescaledCovarianceSource source;
  source.n = 2;
  source.kept = &kept;
  Answer("The input covariance matrix recalculated has been saved in", 1);
  SaveRescaledInput(false, blocks, 2, 1, source, dir);
  EXPECT_EQ(test_files::ReadFile("RES/CovarReC.dat"), c1 + " " + zero + " \r\n" + zero + " " + c2 + " \r\n");
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(RescaledInputFiles, AMissingCopyInLastIsReportedAndNothingWritten) {
  BlockDiagonalMatrix blocks(2, 4);
  RescaledCovarianceSource source;
  source.n = 4;
  std::string dir = "RES";
  std::filesystem::create_directory("RES");
  bool reported = false;
  Answer("The recalculated covariance matrix is not saved.", 1, &reported, "LAST/covars.dat");
  SaveRescaledInput(false, blocks, 2, 2, source, dir);
  EXPECT_TRUE(reported);
  EXPECT_TRUE(S().ScriptDone()) << "no confirmation follows";
  EXPECT_FALSE(std::filesystem::exists("RES/CovarReC.dat"));
}

TEST_F(RescaledInputFiles, AFailedWriteIsReportedAndTheRescalingStaysDone) {
  Fit(PearsonYork());
  CommonState& st = State();
  Put("BLOCK", "a file where the directory should be");
  st.UserDir = "BLOCK";
  const long double sigma1 = st.ParamSigmas[1];
  Answer("Do you want to multiply all uncertainties by", 3);
  bool reported = false;
  Answer("could not be written", 1, &reported);
  EXPECT_EQ(OptStageAction(flags_).outcome, StageOutcome::kCompleted);
  EXPECT_TRUE(reported);
  EXPECT_TRUE(S().ScriptDone()) << "no confirmation follows";
  EXPECT_TRUE(st.UncertaintiesRescaled);
  EXPECT_TRUE(Near(st.ParamSigmas[1], sigma1 * std::sqrt(Extended(st.VarianceFactor)), 1e-6L));
}

}  // namespace
}  // namespace run_test
