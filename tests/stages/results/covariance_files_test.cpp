// The covariance matrix files: the element items, the question, the user
// directory asked first, the confirmation and a failed write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "matrix/float_matrix.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "stages/results/covariance_files.h"
#include "stages/results/results_screen_fixture.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Items written out by hand for each build: the scientific text with W - 8
// significant digits (7, 11, 15) and the exponent cut to two digits (W - 2 =
// 13, 17, 21 characters); a zero is W - 7 blanks, "0" and five blanks (W - 1 =
// 14, 18, 22 characters), so a zero shifts the rest of its row by one.
#if KARVO_FLOAT_SIZE == 4
const char* const kItem15E_5 = " 1.500000E-05";
const char* const kItemMinus2500 = "-2.500000E+03";
const char* const kItem2 = " 2.000000E+00";
#elif KARVO_FLOAT_SIZE == 6
const char* const kItem15E_5 = " 1.5000000000E-05";
const char* const kItemMinus2500 = "-2.5000000000E+03";
const char* const kItem2 = " 2.0000000000E+00";
#else
const char* const kItem15E_5 = " 1.50000000000000E-05";
const char* const kItemMinus2500 = "-2.50000000000000E+03";
const char* const kItem2 = " 2.00000000000000E+00";
#endif
const std::string kZero = std::string(2 * KARVO_FLOAT_SIZE, ' ') + "0     ";  // W - 7 = 2 size

TEST(CovarianceItem, NonzeroAndZeroItems) {
  EXPECT_EQ(CovarianceItem(1.5E-5L), kItem15E_5);
  EXPECT_EQ(CovarianceItem(-2500), kItemMinus2500);
  EXPECT_EQ(CovarianceItem(0), kZero);
  const size_t w = 2 * KARVO_FLOAT_SIZE + 7;
  EXPECT_EQ(kZero.size(), w - 1);
  EXPECT_EQ(CovarianceItem(1.5E-5L).size(), w - 2);
  EXPECT_EQ(std::string(kItem15E_5).size(), size_t{KARVO_FLOAT_SIZE == 4 ? 13 : KARVO_FLOAT_SIZE == 6 ? 17 : 21});
}

// The widest exponents of each build: two digits up to the range of the 4-
// and 6-byte Float; in the 8-byte build an exponent of three digits keeps its
// third digit (one character more, as wide as a zero item), one of two digits
// does not take a third.
TEST(CovarianceItem, TheExtremeExponentsOfTheBuild) {
  struct Case {
    Extended x;
    const char* item;
  };
#if KARVO_FLOAT_SIZE == 4
  const Case cases[] = {
      {3.4E38L, " 3.400000E+38"},
      {-1.5E-45L, "-1.500000E-45"},
      {1E-10L, " 1.000000E-10"},
  };
#elif KARVO_FLOAT_SIZE == 6
  const Case cases[] = {
      {1.7E38L, " 1.7000000000E+38"},
      {-2.9E-39L, "-2.9000000000E-39"},
      {1E-10L, " 1.0000000000E-10"},
  };
#else
  const Case cases[] = {
      {1.25E-120L, " 1.25000000000000E-120"},
      {-1.7E308L, "-1.70000000000000E+308"},
      {5E-324L, " 5.00000000000000E-324"},
      {1E100L, " 1.00000000000000E+100"},
      {9.99E99L, " 9.99000000000000E+99"},
      {1E-99L, " 1.00000000000000E-99"},
      {1E-100L, " 1.00000000000000E-100"},
  };
#endif
  for (const Case& c : cases) EXPECT_EQ(CovarianceItem(c.x), c.item) << static_cast<double>(c.x);
}

using test_files::ReadFile;

class CovarianceFile : public ResultsScreenTest {};

TEST_F(CovarianceFile, ParameterMatrixWithAZeroShiftsTheRestOfItsRow) {
  FloatMatrix cov(2, 2);
  *cov.ElemPtr(1, 1) = 1.5E-5L;
  *cov.ElemPtr(1, 2) = 0;
  *cov.ElemPtr(2, 1) = -2500;
  *cov.ElemPtr(2, 2) = 2;
  std::string dir = "OUT";
  fs::create_directory("OUT");
  Answer("Save the calculated parameter covariances?", 2);
  bool confirmed = false;
  Answer(" The parameter covariance matrix has been saved in", 1, &confirmed);
  SaveCovariances(2, 0, cov, dir);
  const std::string want = " Approximation result - the parameter covariances\r\n" + std::string(kItem15E_5) + " " +
                           kZero + " \r\n" + kItemMinus2500 + " " + kItem2 + " \r\n";
  EXPECT_EQ(ReadFile("OUT/parcovar.dat"), want);
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(S().ScriptDone());
}

#if KARVO_FLOAT_SIZE == 8
// The whole file with three-digit exponents among two-digit ones and zeros,
// byte for byte: 21 characters for a nonzero item, 22 for a zero and for one
// whose exponent needs three digits.
TEST_F(CovarianceFile, ThreeDigitExponentsInTheDoubleBuild) {
  FloatMatrix cov(3, 3);
  const Extended values[3][3] = {{2.5E-130L, 0, -1.5E-5L}, {0, 4, 0}, {-1.5E-5L, 0, 6.25E100L}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) *cov.ElemPtr(i, j) = values[i - 1][j - 1];
  std::string dir = "OUT";
  fs::create_directory("OUT");
  Answer("Save the calculated adjusted-point covariances?", 2);
  Answer("The adjusted-point covariance matrix has been saved in", 1);
  SaveCovariances(3, 1, cov, dir);
  const std::string zero = "                0     ";
  EXPECT_EQ(ReadFile("OUT/pntcovar.dat"),
            " Approximation result - the adjusted-point covariances\r\n"
            " 2.50000000000000E-130 " + zero + " -1.50000000000000E-05 \r\n" +
            zero + "  4.00000000000000E+00 " + zero + " \r\n" +
            "-1.50000000000000E-05 " + zero + "  6.25000000000000E+100 \r\n");
}
#endif

TEST_F(CovarianceFile, AdjustedPointFileReadsEveryElementThroughGet) {
  // A ZeroMatrix stores nothing: every item comes from Get.
  ZeroMatrix cov(4, 4);
  std::string dir = "OUT";
  fs::create_directory("OUT");
  Answer("Save the calculated adjusted-point covariances?", 2);
  Answer("The adjusted-point covariance matrix has been saved in", 1);
  SaveCovariances(2, 2, cov, dir);
  std::string want = " Approximation result - the adjusted-point covariances\r\n";
  for (int i = 0; i < 4; ++i) want += kZero + " " + kZero + " " + kZero + " " + kZero + " \r\n";
  EXPECT_EQ(ReadFile("OUT/pntcovar.dat"), want);
}

TEST_F(CovarianceFile, NoWritesNothingAndConfirmsNothing) {
  FloatMatrix cov(1, 1);
  *cov.ElemPtr(1, 1) = 2;
  std::string dir;
  Answer("Save the calculated parameter covariances?", 1);
  SaveCovariances(1, 0, cov, dir);
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(dir.empty());
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(CovarianceFile, AMissingUserDirectoryIsAskedFirstAndTheConfirmationNamesTheFullPath) {
  FloatMatrix cov(1, 1);
  *cov.ElemPtr(1, 1) = 2;
  std::string dir;
  // No directory yet: the question names the bare file, not one at the root.
  bool bare = false;
  S().KeyWhen(
      [&] {
        if (!S().ScreenContains("overwrite file")) return false;
        bare = S().ScreenContains("parcovar.dat") && !S().ScreenContains("/parcovar.dat");
        return true;
      },
      24);
  S().Enter();
  S().Wait(1000).Line("res2");
  bool confirmed = false;
  Answer("res2/parcovar.dat", 1, &confirmed);
  SaveCovariances(1, 0, cov, dir);
  EXPECT_TRUE(bare);
  EXPECT_EQ(dir, "res2");  // as typed
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(ReadFile("res2/parcovar.dat"),
            " Approximation result - the parameter covariances\r\n" + std::string(kItem2) + " \r\n");
  EXPECT_TRUE(S().ScriptDone());
}

TEST_F(CovarianceFile, AFailedWriteIsReportedInsteadOfTheConfirmation) {
  std::ofstream("BLOCK") << "a file where the directory should be";
  FloatMatrix cov(1, 1);
  *cov.ElemPtr(1, 1) = 2;
  std::string dir = "BLOCK";
  Answer("Save the calculated parameter covariances?", 2);
  bool reported = false;
  Answer("Not a directory", 1, &reported);  // the system's reason, in the box that names the file
  SaveCovariances(1, 0, cov, dir);
  EXPECT_TRUE(reported);
  EXPECT_TRUE(S().ScriptDone()) << "no confirmation box follows";
  EXPECT_FALSE(S().ScreenContains("has been saved"));
}

}  // namespace
