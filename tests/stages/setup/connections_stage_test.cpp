// The "Which" stage: connections from files and from the keyboard, their
// checks and limits, the listing, the nf = 1 shortcut, the saved files, and
// the caller's lists left alone when the stage is given up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/int_matrix.h"
#include "platform/base/float_traits.h"
#include "platform/headless/headless.h"
#include "stages/setup/connections.h"
#include "stages/setup/setup_test_support.h"

namespace {

using setup_test::Choose;
namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

// The flashing heading of the keyboard entry shows for 400 ms before the
// first line is read (the line input discards keys typed earlier).
constexpr int kPastHeading = 1000;

class Which : public ::testing::Test {
 protected:
  setup_test::TempDir dir;
  headless::Session s;
  std::string user_dir;
  FunctionParamSets params{};
  // The caller's lists, filled with marks that a given-up stage must keep.
  IntMatrix fp;
  std::vector<int> point_list, param_list;
  int eq = -1, m_used = -1, r_used = -1;

  void Prepare(int nf, int m, int r) {
    fp.Init(nf, m + 1);
    for (int k = 1; k <= nf; ++k) *fp.ElemPtr(k, 1) = 1;  // row k: 1 0
    point_list.assign(static_cast<size_t>(m) + 1, 7);
    param_list.assign(static_cast<size_t>(r) + 1, 7);
    eq = m_used = r_used = -1;
  }
  bool Run(int m, int nf, int r) {
    return EnterConnections(m, nf, r, params, param_list, eq, m_used, r_used, fp, point_list, user_dir);
  }
  void ExpectUntouched(int nf) {
    EXPECT_EQ(eq, -1);
    EXPECT_EQ(m_used, -1);
    EXPECT_EQ(r_used, -1);
    for (int k = 1; k <= nf; ++k) {
      EXPECT_EQ(fp.Get(k, 1), 1);
      EXPECT_EQ(fp.Get(k, 2), 0);
    }
    for (size_t i = 1; i < point_list.size(); ++i) EXPECT_EQ(point_list[i], 7);
    for (size_t i = 1; i < param_list.size(); ++i) EXPECT_EQ(param_list[i], 7);
  }
  void EscWhenShown(const std::string& text) {
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, 27);
  }
  void KeyWhenShown(const std::string& text, uint8_t key) {
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, key);
  }
  std::vector<int> Row(int k) {
    std::vector<int> row;
    for (int j = 1; j <= fp.Cols() && fp.Get(k, j) != 0; ++j) row.push_back(fp.Get(k, j));
    return row;
  }
};

TEST_F(Which, FileAcceptedListedAndCopiedInExpandedForm) {
  params[1].Include(1);
  params[1].Include(2);
  params[2].Include(3);
  WriteFile("w.dat", "1 3 5-8 10\n\n  \n1,2,3,4 7 9 10\n\n");
  Prepare(2, 10, 3);
  Choose(s, 4).Wait(1).Line("w.dat");
  KeyWhenShown("Save this connection (overwrite whichpnt.dat file)?", 13);  // "No"
  ASSERT_TRUE(Run(10, 2, 3));
  EXPECT_EQ(Row(1), (std::vector<int>{1, 3, 5, 6, 7, 8, 10}));
  EXPECT_EQ(Row(2), (std::vector<int>{1, 2, 3, 4, 7, 9, 10}));
  EXPECT_EQ(eq, 14);
  EXPECT_EQ(m_used, 10);
  for (int p = 1; p <= 10; ++p) EXPECT_EQ(point_list[static_cast<size_t>(p)], p);
  EXPECT_EQ(r_used, 3);
  EXPECT_EQ(param_list, (std::vector<int>{0, 1, 2, 3}));
  const std::string screen = setup_test::TrimmedScreen(s);
  EXPECT_NE(screen.find("  Function No 1 passes the following points: 1 3 5-8 10\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  Function No 2 passes the following points: 1-4 7 9 10\n"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile("LAST/whichpnt.dat"), " 1 3 5 6 7 8 10 0\r\n 1 2 3 4 7 9 10 0\r\n");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Which, ListingOfRunsAndOfAFunctionNotTakenIntoAccount) {
  params[1].Include(1);
  params[2].Include(5);  // only function 2 mentions a5, and it is not taken into account
  WriteFile("w.dat", "5 6 9 10 11 12\n0 0 0\n");
  Prepare(2, 12, 5);
  Choose(s, 4).Wait(1).Line("w.dat");
  KeyWhenShown("Save this connection", 13);
  ASSERT_TRUE(Run(12, 2, 5));
  EXPECT_EQ(r_used, 1);
  EXPECT_EQ(param_list, (std::vector<int>{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(eq, 6);
  EXPECT_EQ(m_used, 6);
  EXPECT_EQ(Row(2), std::vector<int>{});
  const std::string screen = setup_test::TrimmedScreen(s);
  EXPECT_NE(screen.find("points: 5 6 9-12\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  Function No 2 passes the following points: 0\n"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile("LAST/whichpnt.dat"), " 5 6 9 10 11 12 0\r\n 0\r\n");
}

TEST_F(Which, FileErrorsComeBackAsTheMenuTitleAndLeaveTheListsAlone) {
  struct Case {
    const char* text;
    int r;
    const char* message;
  } cases[] = {
      {"1 2\n3--4\n", 1, "Wrong fata form in file"},
      {"1 2\n3 11\n", 1, "data does not fulfill the conditions:"},
      {"1 2\n3 4\n5 6\n", 1, "does not fit to the number of functions."},
      {"1 2\n", 1, "does not fit to the number of functions."},
      {"1 2\n\n\n3 4 3\n", 1, "A forbidden point repetition occurs in file"},
      {"1\n0\n", 3, "is greater than the point number."},  // 3 parameters, 1 connection
      {"0\n0 0\n", 1, "data does not fulfill the conditions:"},  // no equation at all
  };
  params[1].Include(1);
  params[1].Include(2);
  params[1].Include(3);
  for (const Case& c : cases) {
    WriteFile("w.dat", c.text);
    Prepare(2, 10, c.r);
    Choose(s, 4).Wait(1).Line("w.dat");
    EscWhenShown(c.message);
    EXPECT_FALSE(Run(10, 2, c.r)) << c.text;
    ExpectUntouched(2);
    EXPECT_FALSE(fs::exists("LAST"));
    EXPECT_TRUE(s.ScriptDone()) << c.text;
  }
}

TEST_F(Which, TwoConnectionsForTwoParametersAreEnough) {
  params[1].Include(1);
  params[1].Include(2);
  WriteFile("w.dat", "1\n2\n");
  Prepare(2, 10, 2);
  Choose(s, 4).Wait(1).Line("w.dat");
  KeyWhenShown("Save this connection", 13);
  EXPECT_TRUE(Run(10, 2, 2));
}

TEST_F(Which, EquationCountUpToMaxCoordsFromFileAndKeyboard) {
  // Rows 1-(m-1), 1-(m-1) and 1-t with t chosen so that the total is exactly MaxCoords.
  const int m = MaxCoords / 2;
  const int t = MaxCoords - 2 * (m - 1);
  ASSERT_GE(t, 1);
  ASSERT_LE(t + 1, m);
  params[1].Include(1);
  const std::string rows = "1-" + std::to_string(m - 1) + "\n1-" + std::to_string(m - 1) + "\n";
  for (int extra : {0, 1}) {
    WriteFile("w.dat", rows + "1-" + std::to_string(t + extra) + "\n");
    Prepare(3, m, 1);
    Choose(s, 4).Wait(1).Line("w.dat");
    if (extra == 0) {
      KeyWhenShown("Save this connection", 13);
      ASSERT_TRUE(Run(m, 3, 1));
      EXPECT_EQ(eq, MaxCoords);
    } else {
      EscWhenShown("entire quant. of numbers <= " + std::to_string(MaxCoords) + " .");
      EXPECT_FALSE(Run(m, 3, 1));
      ExpectUntouched(3);
    }
    EXPECT_TRUE(s.ScriptDone());
  }
  // Typed: the third row that would pass MaxCoords is refused; retried shorter.
  Prepare(3, m, 1);
  Choose(s, 1);
  s.Wait(kPastHeading).Line("1-" + std::to_string(m - 1));
  s.Wait(1).Line("1-" + std::to_string(m - 1));
  s.Wait(1).Line("1-" + std::to_string(t + 1));
  KeyWhenShown("the quantity of numbers <= " + std::to_string(MaxCoords) + " .", 13);  // "Retry ?"
  s.Wait(1).Line("1-" + std::to_string(t));
  KeyWhenShown("Save this connection", 13);
  ASSERT_TRUE(Run(m, 3, 1));
  EXPECT_EQ(eq, MaxCoords);
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Which, LinesOfAnyLengthAreReadBack) {
  // The file the program writes for a long row holds far more than 2047
  // characters on one line; it must read back as it was written.
  const int m = 3000;
  params[1].Include(1);
  std::string line;
  for (int p = 1; p <= m; ++p) line += " " + std::to_string(p);
  WriteFile("w.dat", line + " 0\r\n");
  ASSERT_GT(line.size(), 2047u);
  Prepare(1, m, 1);
  Choose(s, 2);  // "No": not all the points
  Choose(s, 4).Wait(1).Line("w.dat");
  KeyWhenShown("Save this connection", 13);
  ASSERT_TRUE(Run(m, 1, 1));
  EXPECT_TRUE(s.ScreenContains("  Function No 1 passes the following points: 1-3000"));
  EXPECT_EQ(eq, m);
  EXPECT_EQ(fp.Get(1, 1), 1);
  EXPECT_EQ(fp.Get(1, m), m);
  EXPECT_EQ(fp.Get(1, m + 1), 0);
  EXPECT_EQ(ReadFile("LAST/whichpnt.dat"), line + " 0\r\n");
}

TEST_F(Which, OneFunctionWithAllPointsUsesEveryParameter) {
  params[1].Include(2);  // the function mentions a2 only
  Prepare(1, 6, 4);
  Choose(s, 1);  // "Yes"
  ASSERT_TRUE(Run(6, 1, 4));
  EXPECT_EQ(Row(1), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(eq, 6);
  EXPECT_EQ(m_used, 6);
  EXPECT_EQ(r_used, 4);
  EXPECT_EQ(param_list, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(point_list, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ReadFile("LAST/whichpnt.dat"), " 1 2 3 4 5 6 0\r\n");  // no question, no menu
  EXPECT_FALSE(s.ScreenContains("Enter vector connecting"));
  EXPECT_TRUE(s.ScriptDone());

  // Esc in the question gives the stage up.
  Prepare(1, 6, 4);
  s.Esc();
  EXPECT_FALSE(Run(6, 1, 4));
  ExpectUntouched(1);
}

TEST_F(Which, KeyboardRowsWithRetriesAndRepeat) {
  params[1].Include(1);
  params[2].Include(2);
  Prepare(2, 10, 2);
  Choose(s, 1);
  s.Wait(kPastHeading).Line("1 3 5-8 10");
  s.Wait(1).Line("3 0 4");  // a typed 0 is a conditions error
  KeyWhenShown("every number >= 0 ,", 13);  // "Retry ?"
  s.Wait(1).Line("2 2");
  KeyWhenShown("Forbidden repetition of points.", 13);
  s.Wait(1).Line("5 -");
  KeyWhenShown("Wrong data form.", 13);
  s.Wait(1).Line("2, 4");
  KeyWhenShown("Save this connection", 13);
  ASSERT_TRUE(Run(10, 2, 2));
  EXPECT_EQ(Row(1), (std::vector<int>{1, 3, 5, 6, 7, 8, 10}));
  EXPECT_EQ(Row(2), (std::vector<int>{2, 4}));
  EXPECT_EQ(eq, 9);
  EXPECT_EQ(m_used, 9);
  EXPECT_EQ(point_list, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 0}));
  EXPECT_EQ(param_list, (std::vector<int>{0, 1, 2}));
  // Each refused attempt took its lines away again.
  const std::string screen = setup_test::TrimmedScreen(s);
  EXPECT_NE(screen.find(" 1      1 3 5-8 10\n 2      2, 4\n"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile("LAST/whichpnt.dat"), " 1 3 5 6 7 8 10 0\r\n 2 4 0\r\n");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Which, KeyboardRepeatAndGiveUpLeaveTheListsAlone) {
  params[1].Include(1);
  params[1].Include(2);
  Prepare(2, 10, 2);
  Choose(s, 1);
  s.Wait(kPastHeading).Line("1 2");
  s.Wait(1).Line("11");
  KeyWhenShown("every number >= 0 ,", 'F');  // "Repeat the stage ?"
  EscWhenShown("Enter vector connecting functions with points  from:");
  EXPECT_FALSE(Run(10, 2, 2));
  ExpectUntouched(2);
  EXPECT_FALSE(s.ScreenContains(" 1      1 2"));  // the lines of the pass were deleted
  EXPECT_TRUE(s.ScriptDone());

  // Too few connections for the parameters: "Retry ?" starts the entry again.
  Choose(s, 1);
  s.Wait(kPastHeading).Line("1");
  s.Wait(1).Line("0");
  KeyWhenShown("is greater than the point number.", 13);
  s.Wait(kPastHeading).Line("1 2");
  s.Wait(1).Line("0 0");
  KeyWhenShown("Save this connection", 13);
  ASSERT_TRUE(Run(10, 2, 2));
  EXPECT_EQ(eq, 2);
  EXPECT_EQ(Row(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(Row(2), std::vector<int>{});
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Which, TypedRowsWithoutAnyEquationAreRefused) {
  // Both functions not taken into account: nothing to fit.
  Prepare(2, 10, 1);
  Choose(s, 1);
  s.Wait(kPastHeading).Line("0");
  s.Wait(1).Line("0 0");
  KeyWhenShown("every number >= 0 ,", 13);  // "Retry ?": the entry starts again
  s.Wait(kPastHeading).Line("0");
  s.Wait(1).Line("4");
  KeyWhenShown("Save this connection", 13);
  ASSERT_TRUE(Run(10, 2, 1));
  EXPECT_EQ(eq, 1);
  EXPECT_EQ(r_used, 0);  // function 2 mentions no parameter here
  EXPECT_EQ(Row(1), std::vector<int>{});
  EXPECT_EQ(Row(2), std::vector<int>{4});
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
