// The entire input covariance matrix: the value texts and layout of
// "covars.dat", the reading rules, the checks with their messages, the menu,
// and the memory figure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "matrix/float_matrix.h"
#include "platform/base/float_traits.h"
#include "platform/headless/headless.h"
#include "stages/setup/covariance_matrix.h"
#include "stages/setup/setup_test_support.h"

namespace {

using setup_test::Choose;
namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

// A plain value takes nine columns: a sign column that stays blank for a positive number, a
// mantissa of three digits, and an exponent with its sign and at least two digits. Zero has no
// exponent form and is a single digit pushed to the right edge of the same nine columns, so
// columns still line up.
TEST(CovarianceText, ValuesWithThreeSignificantDigits) {
  EXPECT_EQ(CovarianceValueText(0), "        0");
  EXPECT_EQ(CovarianceValueText(1500), " 1.50E+03");
  EXPECT_EQ(CovarianceValueText(-0.000123L), "-1.23E-04");
  EXPECT_EQ(CovarianceValueText(0.0001234L), " 1.23E-04");
  EXPECT_EQ(CovarianceValueText(1), " 1.00E+00");
  EXPECT_EQ(CovarianceValueText(9.996L), " 1.00E+01");  // rounding carries into the exponent
  EXPECT_EQ(CovarianceValueText(-2.5e37L), "-2.50E+37");
#if KARVO_FLOAT_SIZE == 8
  EXPECT_EQ(CovarianceValueText(1.5e-300L), " 1.50E-300");  // a three-digit exponent keeps its digits
  EXPECT_EQ(CovarianceValueText(-1e100L), "-1.00E+100");
#endif
}

// Each value of nine columns is followed by one blank, the last one included, so a row of two is 2
// * (9 + 1) = 20 characters and its CR LF starts at offset 20.
TEST(CovarianceText, FileOfTwoByTwoHasTwentyCharactersALine) {
  FloatMatrix m(2, 2);
  *m.ElemPtr(1, 1) = Float(4);
  *m.ElemPtr(1, 2) = Float(-0.5L);
  *m.ElemPtr(2, 1) = Float(-0.5L);
  *m.ElemPtr(2, 2) = Float(0);
  const std::string text = CovarianceFileText(2, m);
  EXPECT_EQ(text, " 4.00E+00 -5.00E-01 \r\n-5.00E-01         0 \r\n");
  EXPECT_EQ(text.find("\r\n"), 20u);
#if KARVO_FLOAT_SIZE == 8
  *m.ElemPtr(2, 2) = Float(1e-200L);
  // The ten-character value is not cut to nine columns: it pushes the rest of its row to the
  // right, and the second line becomes 21 characters long while the first stays at 20.
  EXPECT_EQ(CovarianceFileText(2, m), " 4.00E+00 -5.00E-01 \r\n-5.00E-01  1.00E-200 \r\n");
#endif
}

TEST(CovarianceMemory, DemandOfTheEntireMatrix) {
  // n^2 times the bytes of a Float: 2000^2 * 6 = 24000000 in the 6-byte build.
  EXPECT_EQ(CovarianceMatrixBytes(2000), int64_t{4000000} * kFloatSize);
#if KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(CovarianceMatrixBytes(2000), 24000000);
#endif
  // The largest n: no 32-bit wrap.
  EXPECT_EQ(CovarianceMatrixBytes(MaxCoords), int64_t{MaxCoords} * MaxCoords * kFloatSize);
}

// The text is read as one stream of n * n numbers, here 9, and a wrong form is reported in
// preference to a wrong count.
TEST(CovarianceRead, CountAndFormRules) {
  FloatMatrix m(3, 3);
  EXPECT_EQ(ReadCovarianceValues("1 0 0 0 1 0 0 0", 3, m), ReadOutcome::kCountError);     // 8 values
  EXPECT_EQ(ReadCovarianceValues("1 0 0 0 1 0 0 0 1 5", 3, m), ReadOutcome::kCountError);  // 10 values
  EXPECT_EQ(ReadCovarianceValues("1 0 0 0 1 x 0 0", 3, m), ReadOutcome::kFormError);       // the form wins
  // Blanks, tabs, LF and CR LF all separate values, and white space after the last one is not
  // counted as a tenth. The fifth number lands in (2,2) and the ninth, 3.5E2, in (3,3) as 350.
  EXPECT_EQ(ReadCovarianceValues("1 0 0\r\n0 2 0\n\t0 0 3.5E2  \r\n", 3, m), ReadOutcome::kOk);
  EXPECT_EQ(Extended(m.Get(2, 2)), 2);
  EXPECT_EQ(Extended(m.Get(3, 3)), 350);
  EXPECT_EQ(Extended(m.Get(1, 3)), 0);
}

// CovarianceDefect returns the complete title of the next menu, with ";" between its lines, or an
// empty string when it finds nothing. Reading accepts a negative diagonal term, so this separate
// call has to follow a successful read.
TEST(CovarianceChecks, DiagonalThenSymmetryWithTheirTerms) {
  FloatMatrix m(3, 3);
  ASSERT_EQ(ReadCovarianceValues("1 0 0 0 1 0 0 0 -1", 3, m), ReadOutcome::kOk);
  EXPECT_EQ(CovarianceDefect(3, m, "c.dat"),
            "Error!!!;The 3-rd term of the covariance matrix diagonal;is less than zero  in file;c.dat;"
            "Enter data from :");
  // Terms (1,2) = 1.0 and (2,1) = 1.00001 differ by only 1E-5 and are still reported, under the
  // index pair above the diagonal.
  ASSERT_EQ(ReadCovarianceValues("1 1.0 0 1.00001 1 0 0 0 1", 3, m), ReadOutcome::kOk);
  EXPECT_EQ(CovarianceDefect(3, m, "c.dat"),
            "Error!!!;The covariance matrix is asymmetric for the term (1,2);in file;c.dat;Enter data from :");
  // Both defects: the diagonal is checked first.
  ASSERT_EQ(ReadCovarianceValues("1 1 0 2 -1 0 0 0 1", 3, m), ReadOutcome::kOk);
  EXPECT_NE(CovarianceDefect(3, m, "c.dat").find("The 2-nd term"), std::string::npos);
  // Symmetric, non-negative diagonal, eigenvalues 3 and -1: accepted.
  FloatMatrix indefinite(2, 2);
  // There is no test of positive definiteness, so a caller cannot conclude from an empty result
  // that the matrix can be factorised.
  ASSERT_EQ(ReadCovarianceValues("1 2\n2 1\n", 2, indefinite), ReadOutcome::kOk);
  EXPECT_EQ(CovarianceDefect(2, indefinite, "c.dat"), "");
}

class CovarianceMenu : public ::testing::Test {
 protected:
  // The directory is declared before the session, so it exists first and is destroyed last; the
  // relative file names used below depend on it being the current directory.
  setup_test::TempDir dir;
  headless::Session s;
  std::string user_dir;
  bool um = false, also = false;

  // Queues a key that is held back until the text is on the screen. The text is captured by value
  // because the condition runs later, inside the dialog call, when the argument may be gone.
  void KeyWhenShown(const std::string& text, uint8_t key) {
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, key);
  }
};

TEST_F(CovarianceMenu, ErrorsAreShownAsTheTitleUntilAnotherSourceIsChosen) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"1 0 0 0 1 0 0 0", "does not fit to the number of points."},
      {"1 0 0 0 1 0 0 0 1 5", "does not fit to the number of points."},
      {"1 0 0 0 1 0 0 0 x", "Wrong data form in file"},
      {"1 0 0 0 1 0 0 0 -1", "The 3-rd term of the covariance matrix diagonal"},
      {"1 1.0 0 1.00001 1 0 0 0 1", "The covariance matrix is asymmetric for the term (1,2) "},
  };
  for (const Case& c : cases) {
    WriteFile("c.dat", c.text);
    FloatMatrix m(3, 3);
    Choose(s, 3).Wait(1).Line("c.dat");
    // Esc (27) is tied to the message, so the menu is left only after it has come back with the
    // error as its title. The call then returns false and no LAST directory is created.
    KeyWhenShown(c.message, 27);
    EXPECT_FALSE(EnterCovarianceMatrix(3, 3, m, um, also, user_dir)) << c.text;
    EXPECT_FALSE(fs::exists("LAST"));
    EXPECT_TRUE(s.ScriptDone());
  }
}

TEST_F(CovarianceMenu, SwitchToCorrelationsOfferedOnlyForTwoDimensions) {
  FloatMatrix m(4, 4);
  Choose(s, 6);
  // Option 6 ends the dialog successfully without any matrix having been read; the result is
  // carried by the two flags, which both start as false.
  ASSERT_TRUE(EnterCovarianceMatrix(2, 4, m, um, also, user_dir));
  EXPECT_TRUE(um);
  EXPECT_TRUE(also);

  // d = 3: the menu ends with "-> uncertainties only?".
  um = false;
  // The second half of the condition matters: it keeps the Esc waiting if the two-dimensional
  // wording is on the screen, and the script would then not be done at the end.
  s.KeyWhen([this] { return s.ScreenContains("-> uncertainties only?") && !s.ScreenContains("-> also"); }, 27);
  EXPECT_FALSE(EnterCovarianceMatrix(3, 6, m, um, also, user_dir));
  EXPECT_FALSE(um);
  s.KeyWhen([this] { return s.ScreenContains("-> also correlation coefficients?"); }, 27);
  EXPECT_FALSE(EnterCovarianceMatrix(2, 4, m, um, also, user_dir));
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(CovarianceMenu, TheUsersOwnFileIsNotOfferedForSavingButCopiedToLast) {
  WriteFile("data/covars.dat", "2 0.5\n0.5 1\n");
  user_dir = "data";
  FloatMatrix m(2, 2);
  Choose(s, 2);
  ASSERT_TRUE(EnterCovarianceMatrix(2, 2, m, um, also, user_dir));
  EXPECT_FALSE(um);
  EXPECT_EQ(Extended(m.Get(1, 2)), 0.5L);
  EXPECT_TRUE(s.ScreenContains("  The covariance matrix has no formal defects."));
  // The copy in LAST is written anew from the matrix in the fixed layout with CR LF, not copied
  // byte for byte, while the user's file keeps its own spelling and LF line ends.
  EXPECT_EQ(ReadFile("LAST/covars.dat"), " 2.00E+00  5.00E-01 \r\n 5.00E-01  1.00E+00 \r\n");
  EXPECT_EQ(ReadFile("data/covars.dat"), "2 0.5\n0.5 1\n");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(CovarianceMenu, AnotherFileIsOfferedForSavingToTheUserDirectory) {
  WriteFile("c.dat", "2 0.5\n0.5 1\n");
  user_dir = "data";
  // The target directory is made beforehand, so that the save has a place to write to.
  fs::create_directories("data");
  FloatMatrix m(2, 2);
  Choose(s, 3).Wait(1).Line("c.dat");
  KeyWhenShown("Save it (overwrite covars.dat file) ?", 'F');  // "Yes"
  ASSERT_TRUE(EnterCovarianceMatrix(2, 2, m, um, also, user_dir));
  const std::string text = " 2.00E+00  5.00E-01 \r\n 5.00E-01  1.00E+00 \r\n";
  EXPECT_EQ(ReadFile("data/covars.dat"), text);
  EXPECT_EQ(ReadFile("LAST/covars.dat"), text);
  // The line about formal defects belongs to the case without a save question; here the question
  // was asked and the line does not appear.
  EXPECT_FALSE(s.ScreenContains("  The covariance matrix has no formal defects."));
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
