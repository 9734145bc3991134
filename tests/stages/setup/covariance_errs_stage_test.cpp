// The "Errs" stage: the conversion into covariance blocks, the entire matrix
// copied into the blocks, and what a given-up stage, a faulty file or a
// shortage of memory leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "matrix/float_matrix.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "stages/setup/errs_stage.h"
#include "stages/setup/setup_test_support.h"

namespace {

using setup_test::Choose;
namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

class Errs : public ::testing::Test {
 protected:
  setup_test::TempDir dir;
  headless::Session s;
  std::string user_dir;
  BlockDiagonalMatrix blocks;
  std::unique_ptr<FloatMatrix> input_cov;
  bool no_covar = true;

  void KeyWhenShown(const std::string& text, uint8_t key) {
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, key);
  }
  // Blocks and an entire matrix of an earlier completed stage, marked.
  void EarlierMatrix(int d, int n) {
    blocks.Init(d, n);
    for (int i = 1; i <= d; ++i)
      for (int j = 1; j <= n; ++j) *blocks.StoredElemPtr(i, j) = Float(42);
    input_cov = std::make_unique<FloatMatrix>(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) *input_cov->ElemPtr(i, j) = Float(i == j ? 5 : 0);
    no_covar = false;
  }
  void ExpectEarlierMatrix(const FloatMatrix* object, int d, int n) {
    EXPECT_EQ(input_cov.get(), object);
    ASSERT_TRUE(input_cov);
    EXPECT_FALSE(no_covar);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) EXPECT_EQ(Extended(input_cov->Get(i, j)), i == j ? 5 : 0);
    for (int i = 1; i <= d; ++i)
      for (int j = 1; j <= n; ++j) EXPECT_EQ(Extended(blocks.StoredGet(i, j)), 42);
  }
  bool Run(int d, int m, bool exists) {
    return EnterPointErrors(d, m, d * m, blocks, input_cov, no_covar, exists, user_dir);
  }
};

TEST_F(Errs, UncertaintiesWithCoefficientsBecomeCovarianceBlocks) {
  // d = 3: s = (1, 2, 3), r12 = 0.5, r13 = 0, r23 = -1 give the rows
  // (1, 1, 0), (1, 4, -6), (0, -6, 9): r_ij s_i s_j off the diagonal, s^2 on it.
  WriteFile("e.dat", "1 2 3\n0.5 0.25 2\n");
  WriteFile("r.dat", "0.5 0 -1\n0.2 0.4 0\n");
  blocks.Init(3, 6);
  EarlierMatrix(3, 6);
  Choose(s, 2);                             // also correlation coefficients
  Choose(s, 4).Wait(1).Line("e.dat");       // uncertainties from any file
  Choose(s, 4).Wait(1).Line("r.dat");       // coefficients from any file
  KeyWhenShown("Save the uncertainties", 13);
  KeyWhenShown("Save the correlations", 13);
  ASSERT_TRUE(Run(3, 2, true));
  EXPECT_TRUE(no_covar);
  EXPECT_FALSE(input_cov);  // the earlier entire matrix is released
  const Extended want[3][3] = {{1, 1, 0}, {1, 4, -6}, {0, -6, 9}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(Extended(blocks.Get(i, j)), want[i - 1][j - 1]) << i << "," << j;
  // Point 2: s = (0.5, 0.25, 2), r12 = 0.2, r13 = 0.4, r23 = 0, computed once in
  // extended precision and rounded: 0.2*0.5*0.25 = 0.025, 0.4*0.5*2 = 0.4.
  EXPECT_EQ(Extended(blocks.Get(4, 4)), 0.25L);
  EXPECT_EQ(Extended(blocks.Get(5, 5)), 0.0625L);
  EXPECT_EQ(Extended(blocks.Get(4, 5)), Extended(Float(Extended(Float(0.2L)) * 0.5L * 0.25L)));
  EXPECT_EQ(Extended(blocks.Get(5, 4)), Extended(blocks.Get(4, 5)));
  EXPECT_EQ(Extended(blocks.Get(6, 4)), Extended(Float(Extended(Float(0.4L)) * 0.5L * 2)));
  EXPECT_EQ(Extended(blocks.Get(5, 6)), 0);
  EXPECT_TRUE(fs::exists("LAST/errors.dat"));
  EXPECT_TRUE(fs::exists("LAST/correls.dat"));
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Errs, EntireMatrixFromAFileFillsTheBlocks) {
  // d = 2, m = 2: the blocks are the 2 x 2 diagonal parts of the 4 x 4 matrix.
  WriteFile("c.dat",
            "4 1 0.5 0.25\n"
            "1 9 0.1 0.2\n"
            "0.5 0.1 16 -2\n"
            "0.25 0.2 -2 25\n");
  blocks.Init(2, 4);
  Choose(s, 3);
  Choose(s, 3).Wait(1).Line("c.dat");
  KeyWhenShown("Save it (overwrite covars.dat file) ?", 13);
  ASSERT_TRUE(Run(2, 2, false));
  EXPECT_FALSE(no_covar);
  ASSERT_TRUE(input_cov);
  EXPECT_EQ(Extended(input_cov->Get(1, 4)), 0.25L);
  EXPECT_EQ(Extended(blocks.Get(1, 1)), 4);
  EXPECT_EQ(Extended(blocks.Get(1, 2)), 1);
  EXPECT_EQ(Extended(blocks.Get(2, 1)), 1);
  EXPECT_EQ(Extended(blocks.Get(2, 2)), 9);
  EXPECT_EQ(Extended(blocks.Get(3, 4)), -2);
  EXPECT_EQ(Extended(blocks.Get(4, 3)), -2);
  EXPECT_EQ(Extended(blocks.Get(4, 4)), 25);
  EXPECT_EQ(ReadFile("LAST/covars.dat"),
            " 4.00E+00  1.00E+00  5.00E-01  2.50E-01 \r\n"
            " 1.00E+00  9.00E+00  1.00E-01  2.00E-01 \r\n"
            " 5.00E-01  1.00E-01  1.60E+01 -2.00E+00 \r\n"
            " 2.50E-01  2.00E-01 -2.00E+00  2.50E+01 \r\n");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Errs, AFaultyFileLeavesTheEarlierMatrixAndBlocksAsTheyWere) {
  WriteFile("c.dat", "1 2\n3 1\n");  // asymmetric
  EarlierMatrix(2, 2);
  const FloatMatrix* object = input_cov.get();
  Choose(s, 3);
  Choose(s, 3).Wait(1).Line("c.dat");
  KeyWhenShown("asymmetric for the term (1,2)", 27);
  EXPECT_FALSE(Run(2, 1, true));
  ExpectEarlierMatrix(object, 2, 2);

  // The same with the uncertainty way given up in the coefficient menu: the
  // uncertainties were taken into a working copy only.
  WriteFile("e.dat", "1 2\n");
  Choose(s, 2);
  Choose(s, 4).Wait(1).Line("e.dat");
  KeyWhenShown("Enter measuring-point correlations from :", 27);
  EXPECT_FALSE(Run(2, 1, true));
  ExpectEarlierMatrix(object, 2, 2);
  EXPECT_FALSE(fs::exists("LAST"));  // nothing saved of a stage given up
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Errs, NegativeOrTooLargeUncertaintiesAndCoefficientsBeyondOneAreRefusedFromFiles) {
  // The square of the too large uncertainty, its variance, does not fit Float.
  const std::string too_large = kFloatSize == 4 ? "1.85E19" : kFloatSize == 6 ? "1.31E19" : "1.35E154";
  // Nor may the square of one that is not 0 round to 0: the coordinate would
  // become exact without a word.
  const std::string too_small = kFloatSize == 4 ? "1E-23" : kFloatSize == 6 ? "1E-20" : "1E-300";
  struct Case {
    std::string errors, correls;  // correls empty: uncertainties only
  } cases[] = {
      {"1 -0.5\n", ""},
      {too_large + " 1\n", ""},
      {"1 " + too_small + "\n", ""},
      {"-1 2 3\n", ""},  // a value too many as well: the form wins
      {"1 2\n", "1.5\n"},
      {"1 2\n", "-1.0001\n"},
  };
  for (const Case& c : cases) {
    WriteFile("e.dat", c.errors);
    WriteFile("r.dat", c.correls);
    blocks.Init(2, 2);
    const bool coefficients = !c.correls.empty();
    Choose(s, coefficients ? 2 : 1);
    Choose(s, 4).Wait(1).Line("e.dat");
    if (coefficients) {
      Choose(s, 4).Wait(1).Line("r.dat");
      KeyWhenShown("Unsuitable data form in file", 27);  // the coefficient menu is given up
    } else {
      // The uncertainty menu cannot be left with Esc: on to the matrix menu,
      // which is given up.
      s.KeyWhen([this] { return s.ScreenContains("Unsuitable data form in file"); }, 0);
      s.Ext(crt::keys::kUp).Enter();  // "-> covariance matrix ?", the last option
      KeyWhenShown("Enter covariance matrix of measuring points from :", 27);
    }
    EXPECT_FALSE(Run(2, 1, false)) << c.errors << c.correls;
    EXPECT_TRUE(no_covar);
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(Extended(blocks.StoredGet(1, j)), 0);
    EXPECT_FALSE(fs::exists("LAST")) << c.errors << c.correls;  // nothing copied
    EXPECT_TRUE(s.ScriptDone());
  }
  // A zero uncertainty stays allowed: an exact coordinate.
  WriteFile("e.dat", "0 0.5\n");
  Choose(s, 1);
  Choose(s, 4).Wait(1).Line("e.dat");
  KeyWhenShown("Save the uncertainties", 13);
  ASSERT_TRUE(Run(2, 1, false));
  EXPECT_EQ(Extended(blocks.Get(1, 1)), 0);
  EXPECT_EQ(Extended(blocks.Get(2, 2)), 0.25L);
}

// The copy in "LAST" is read by the same rules: an uncertainty whose square
// would be 0 is refused there too, the smallest whose square is kept is taken.
TEST_F(Errs, UncertaintiesWhoseSquareWouldBeZeroAreRefusedFromLast) {
  const std::string too_small = kFloatSize == 4 ? "1E-23" : kFloatSize == 6 ? "1E-20" : "1E-300";
  const std::string kept = kFloatSize == 4 ? "1E-22" : kFloatSize == 6 ? "6E-20" : "1E-160";
  const Extended kept_value = Float(kFloatSize == 4 ? 1E-22L : kFloatSize == 6 ? 6E-20L : 1E-160L);
  fs::create_directories("LAST");
  WriteFile("LAST/errors.dat", too_small + " 1\n");
  blocks.Init(2, 2);
  Choose(s, 1);
  Choose(s, 2);  // previous data
  s.KeyWhen([this] { return s.ScreenContains("Unsuitable data form in file") && s.ScreenContains("LAST/errors.dat"); },
            0);
  s.Ext(crt::keys::kUp).Enter();  // "-> covariance matrix ?"
  KeyWhenShown("Enter covariance matrix of measuring points from :", 27);
  EXPECT_FALSE(Run(2, 1, false));
  EXPECT_TRUE(s.ScriptDone());

  WriteFile("LAST/errors.dat", kept + " 1\n");
  Choose(s, 1);
  Choose(s, 2);
  KeyWhenShown("Save the uncertainties", 13);
  ASSERT_TRUE(Run(2, 1, false));
  EXPECT_EQ(Extended(blocks.Get(1, 1)), Extended(Float(kept_value * kept_value)));
  EXPECT_NE(Extended(blocks.Get(1, 1)), 0);
  EXPECT_EQ(Extended(blocks.Get(2, 2)), 1);
}

TEST_F(Errs, TypedUncertaintiesAndCoefficientsOutsideTheirRangeAreAskedAgain) {
  // Equal uncertainties, then a table of coefficients: each refused value
  // brings the form message, "Retry ? " takes a new one.
  blocks.Init(2, 4);
  Choose(s, 2);
  Choose(s, 1);  // uncertainties from the keyboard
  KeyWhenShown("Are the i-th coordinate uncertainties", 13);  // equal
  s.Wait(1).Line("-2");
  KeyWhenShown("Unsuitable data form !", 13);
  s.Wait(1).Line("2");
  s.Wait(1).Line("3");
  Choose(s.Wait(1), 1);  // coefficients from the keyboard
  KeyWhenShown("Are the corresponding correlation coefficients", 0);
  s.Ext(crt::keys::kDown).Enter();  // not equal: the table
  s.Wait(1).Line("2");
  KeyWhenShown("Unsuitable data form !", 13);
  s.Wait(1).Line("0.5");
  s.Wait(1).Line("-1");
  KeyWhenShown("Save the uncertainties", 13);
  KeyWhenShown("Save the correlations", 13);
  ASSERT_TRUE(Run(2, 2, false));
  EXPECT_EQ(Extended(blocks.Get(1, 1)), 4);
  EXPECT_EQ(Extended(blocks.Get(2, 2)), 9);
  EXPECT_EQ(Extended(blocks.Get(1, 2)), 3);   // 0.5 * 2 * 3
  EXPECT_EQ(Extended(blocks.Get(3, 4)), -6);  // -1 * 2 * 3
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Errs, EscInTheModeMenuChangesNothing) {
  EarlierMatrix(2, 4);
  const FloatMatrix* object = input_cov.get();
  s.Esc();
  EXPECT_FALSE(Run(2, 2, true));
  ExpectEarlierMatrix(object, 2, 4);
}

TEST_F(Errs, TooLittleMemoryReportsTheFiguresAndShowsTheModeMenuAgain) {
  // n = 2000 (d = 2, m = 1000): the demand is 2000^2 Float values.
  s.SetFreeMemory(1000);
  blocks.Init(2, 2000);
  Choose(s, 3);
  KeyWhenShown("Press Enter", 13);
  KeyWhenShown("Do you realy want to quit the program ?", 13);  // "No"
  KeyWhenShown("measuring uncertainties only", 27);              // the mode menu again
  EXPECT_FALSE(Run(2, 1000, false));
  EXPECT_FALSE(input_cov);
  EXPECT_TRUE(no_covar);
  const std::string demand = std::to_string(int64_t{2000} * 2000 * kFloatSize);
#if KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(demand, "24000000");
#endif
  EXPECT_TRUE(s.ScreenContains("     Covariance Matrix  Error !!!"));
  EXPECT_TRUE(s.ScreenContains(" The available memory (1000) is to little for the program ( >" + demand + ")."));
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
