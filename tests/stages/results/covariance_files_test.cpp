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
// significant digits (7, 11, 15) and the exponent cut to two digits (three in
// the 8-byte build); a zero is W - 7 blanks, "0" and five blanks.
#if KARVO_FLOAT_SIZE == 4
const char* const kItem15E_5 = " 1.500000E-05";
const char* const kItemMinus2500 = "-2.500000E+03";
const char* const kItem2 = " 2.000000E+00";
#elif KARVO_FLOAT_SIZE == 6
const char* const kItem15E_5 = " 1.5000000000E-05";
const char* const kItemMinus2500 = "-2.5000000000E+03";
const char* const kItem2 = " 2.0000000000E+00";
#else
const char* const kItem15E_5 = " 1.50000000000000E-005";
const char* const kItemMinus2500 = "-2.50000000000000E+003";
const char* const kItem2 = " 2.00000000000000E+000";
#endif
const std::string kZero = std::string(2 * KARVO_FLOAT_SIZE, ' ') + "0     ";  // W - 7 = 2 size

TEST(CovarianceItem, NonzeroAndZeroItems) {
  EXPECT_EQ(CovarianceItem(1.5E-5L), kItem15E_5);
  EXPECT_EQ(CovarianceItem(-2500), kItemMinus2500);
  EXPECT_EQ(CovarianceItem(0), kZero);
  const size_t w = 2 * KARVO_FLOAT_SIZE + 7;
  EXPECT_EQ(kZero.size(), w - 1);
#if KARVO_FLOAT_SIZE == 8
  // A three-digit exponent is written whole.
  EXPECT_EQ(CovarianceItem(1.25E-120L), " 1.25000000000000E-120");
#else
  EXPECT_EQ(CovarianceItem(1.5E-5L).size(), w - 2);
#endif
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
