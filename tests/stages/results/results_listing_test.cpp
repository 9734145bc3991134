// The listings of parameters and adjusted points: the line layout, the pages,
// the many-points question, the trimmed form and the saved files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "platform/headless/headless.h"
#include "stages/results/results_listing.h"
#include "stages/results/results_screen_fixture.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// The same sign is one byte on the screen and another in the saved file, so expected lines are
// written with the placeholder PM and turned into either form.
const std::string kScreenPm = "\xF1";
const std::string kFilePm = "\xB1";

// FloatVector is indexed from 1 here, so v[0] lands in out[1]; the tests can then write plain
// zero-based lists.
FloatVector Vec(const std::vector<Extended>& v) {
  FloatVector out = MakeFloatVector(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) out[i + 1] = v[i];
  return out;
}

// The tests pass variances, not uncertainties: the listing shows the square root, so 0.0004 on the
// diagonal is listed as 0.02. Element (i, i) counts from 1 while d counts from 0.
std::unique_ptr<FloatMatrix> Diagonal(const std::vector<Extended>& d) {
  const int n = static_cast<int>(d.size());
  auto m = std::make_unique<FloatMatrix>(n, n);
  for (int i = 1; i <= n; ++i) *m->ElemPtr(i, i) = d[static_cast<size_t>(i - 1)];
  return m;
}

using test_files::ReadFile;

// m one-coordinate points numbered 1..m, every value 1.5 and every
// reference 0.1 (numbers[0] is unused).
struct UniformPoints {
  explicit UniformPoints(int m) {
    for (int k = 1; k <= m; ++k) {
      numbers.push_back(k);
      values.push_back(1.5L);
      refs.push_back(0.1L);
    }
  }
  // The leading 0 is in place before the constructor body runs, so the first number pushed lands
  // at index 1 and point k stands at numbers[k]. The values and references have no such filler and
  // go through Vec instead.
  std::vector<int> numbers{0};
  std::vector<Extended> values, refs;
};

// r parameters numbered 1..r, parameter k of value k + 0.5, uncertainty 0.1
// and variance 0.01 (numbers[0] is unused): listed as " a<k> =  <k>.5".
struct CountedParameters {
  explicit CountedParameters(int r) {
    std::vector<Extended> d;
    for (int k = 1; k <= r; ++k) {
      numbers.push_back(k);
      values.push_back(k + 0.5L);
      refs.push_back(0.1L);
      d.push_back(0.01L);
    }
    cov = Diagonal(d);
  }
  std::vector<int> numbers{0};
  std::vector<Extended> values, refs;
  std::unique_ptr<FloatMatrix> cov;
};

class Listing : public ResultsScreenTest {
 protected:
  // A key for a pause or "Press any key" (they discard keys typed ahead).
  void KeyAfterPause() { S().Wait(1000).Key('k'); }
};

// Values worked by hand from the rounding rules: 1.2346 to 0.001 is " 1.235"
// and four blanks; -12.5 to 0.1 the fixed "-12.5" and four blanks; 3E5 to
// 1000 " 3.00E+5 "; 0.02 to 1E-4 " 0.0200" and four blanks; 0.05 to 0.01
// " 0.050" and four blanks; 500 to 10 " 5.0E+2 ".
TEST_F(Listing, ParametersLineUpTheirNumbersAndSaveTheSameLines) {
  const std::vector<int> numbers{0, 3, 47, 120};
  const FloatVector values = Vec({1.2346L, -12.5L, 3.0E5L});
  const FloatVector vrefs = Vec({0.001L, 0.1L, 1000});
  const FloatVector urefs = Vec({1E-4L, 0.01L, 10});
  auto cov = Diagonal({0.0004L, 0.0025L, 2.5E5L});
  std::string dir;
  // All input is queued before ShowResults, which runs through its prompts within the one call.
  // The order must match the prompts: the closing key, the save question, then the directory.
  KeyAfterPause();
  Answer("Save the computed values of parameters?", 2);
  S().Wait(1000).Line("res");

  // A second argument of 0 selects the parameter listing, and the first is then the number of
  // parameters.
  ShowResults(3, 0, numbers, values, vrefs, *cov, urefs, dir);

  // The names are padded to the width of a120. The widest value, " 1.235" with its four blanks,
  // takes ten characters, so the two nine-character values get one more blank in front.
  const std::vector<std::string> lines{
      " a3   =  1.235     PM 0.0200    ",
      " a47  =  -12.5     PM 0.050    ",
      " a120 =   3.00E+5  PM 5.0E+2 ",
  };
  // The line is taken by value, so the template stays intact for the other sign. Each line must
  // contain PM, since replace throws when find returns npos.
  auto with = [](std::string l, const std::string& pm) { return l.replace(l.find("PM"), 2, pm); };
  for (const std::string& l : lines) EXPECT_TRUE(S().ScreenContains(with(l, kScreenPm))) << with(l, kScreenPm);
  EXPECT_TRUE(S().ScreenContains(" Approximation result - the parameters :"));
  EXPECT_EQ(dir, "res");  // as typed
  std::vector<std::string> file{" Approximation result - the parameters :"};
  for (const std::string& l : lines) file.push_back(with(l, kFilePm));
  // The whole file is compared, so a missing heading, an extra line or a wrong line end fails as
  // well.
  EXPECT_EQ(ReadFile("res/aprxpars.dat"), fileio::JoinCrLf(file));
  EXPECT_TRUE(S().ScriptDone());
}

// No exponent at all: the trimmed form.
TEST_F(Listing, TwoUsedParametersBelowOneHundredNeedOneBlankLess) {
  const std::vector<int> numbers{0, 3, 47};
  const FloatVector values = Vec({1.2346L, -12.5L});
  auto cov = Diagonal({0.0004L, 0.0025L});
  std::string dir = "OUT";
  fs::create_directory("OUT");
  KeyAfterPause();
  // The directory is already set, so the awaited text is the joined path and no directory name is
  // queued after the answer.
  Answer("OUT/aprxpars.dat", 2);
  ShowResults(2, 0, numbers, values, Vec({0.001L, 0.1L}), *cov, Vec({1E-4L, 0.01L}), dir);
  // Only the values lose their four trailing blanks; the uncertainties keep theirs.
  EXPECT_EQ(ReadFile("OUT/aprxpars.dat"), fileio::JoinCrLf({" Approximation result - the parameters :",
                                                 " a3  =  1.235 " + kFilePm + " 0.0200    ",
                                                 " a47 =  -12.5 " + kFilePm + " 0.050    "}));
}

// Points 5, 17 and 102 of two coordinates; no value has an exponent, so the
// fixed values lose their four trailing blanks. Uncertainties all 0 (the run
// computed no covariances) show at the decade of their references.
TEST_F(Listing, AdjustedPointsWithLabelsAndZeroUncertainties) {
  const std::vector<int> numbers{0, 5, 17, 102};
  const FloatVector values = Vec({1.5L, 12.25L, 1.5L, 1.5L, 12.25L, 1.5L});
  const FloatVector vrefs = Vec({0.1L, 0.01L, 0.1L, 0.1L, 0.01L, 0.1L});
  const FloatVector urefs = Vec({0.001L, 0.001L, 0.001L, 0.001L, 0.001L, 0.001L});
  ZeroMatrix cov(6, 6);
  std::string dir = "OUT";
  fs::create_directory("OUT");
  KeyAfterPause();
  Answer("Save the computed values of points?", 2);
  // With a nonzero second argument the first is the number of coordinates per point. Coordinate c
  // of the i-th listed point is element (i - 1) * 2 + c, so x1 of point 102, the third, is element
  // 5, which is 12.25.
  ShowResults(2, 3, numbers, values, vrefs, cov, urefs, dir);
  const std::string u = " 0.000    ";
  const std::vector<std::string> lines{
      "  Point No 5  : x1  =    1.5 PM" + u,  "  ..... .. 5  : x2  =  12.25 PM" + u,
      "  Point No 17 : x1  =    1.5 PM" + u,  "  ..... .. 17 : x2  =    1.5 PM" + u,
      "  Point No 102: x1  =  12.25 PM" + u,  "  ..... .. 102: x2  =    1.5 PM" + u,
  };
  auto with = [](std::string l, const std::string& pm) { return l.replace(l.find("PM"), 2, pm); };
  std::vector<std::string> file{" Approximation result - the adjusted points and uncertainties:"};
  for (const std::string& l : lines) {
    EXPECT_TRUE(S().ScreenContains(with(l, kScreenPm))) << with(l, kScreenPm);
    file.push_back(with(l, kFilePm));
  }
  EXPECT_EQ(ReadFile("OUT/aprxpnts.dat"), fileio::JoinCrLf(file));
}

TEST_F(Listing, APageHoldsTwentyTwoLinesAndThePauseComesBeforeTheNext) {
  const int r = 23;
  const CountedParameters p(r);
  bool line_23_during_pause = true, line_22_during_pause = false;
  int polls = 0;
  headless::Session& s = S();
  // The pause discards keys typed ahead, so the key comes at the second poll.
  s.KeyWhen(
      [&] {
        if (!s.ScreenContains(" Press any key...")) return false;
        line_22_during_pause = s.ScreenContains(" a22 =  22.5");
        line_23_during_pause = s.ScreenContains(" a23 =  23.5");
        return ++polls > 1;
      },
      'k');
  KeyAfterPause();
  Answer("Save the computed values of parameters?", 1);
  std::string dir;
  ShowResults(r, 0, p.numbers, Vec(p.values), Vec(p.refs), *p.cov, Vec(p.refs), dir);
  EXPECT_TRUE(line_22_during_pause);
  EXPECT_FALSE(line_23_during_pause);
  EXPECT_TRUE(s.ScreenContains(" a23 =  23.5"));
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  EXPECT_EQ(y1, 2) << "the window is set back to lines 2-25";
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_TRUE(fs::is_empty(dir_)) << "No saves nothing";
}

// The pause between pages goes on after a click of either button. A click's
// press and release are read in turn, one state a reading: the right button's
// press must not be taken by the reading for the left one.
TEST_F(Listing, TheRightButtonEndsThePauseAsTheLeftDoes) {
  for (const int button : {1, 2}) {
    const CountedParameters p(23);
    headless::Session& s = S();
    s.Wait(1000).MouseButtons(button).MouseButtons(0);
    KeyAfterPause();  // the final "Press any key"
    Answer("Save the computed values of parameters?", 1);
    std::string dir;
    ShowResults(23, 0, p.numbers, Vec(p.values), Vec(p.refs), *p.cov, Vec(p.refs), dir);
    EXPECT_TRUE(s.ScreenContains(" a23 =  23.5")) << "button " << button;
    EXPECT_TRUE(s.ScriptDone()) << "button " << button;
  }
}

TEST_F(Listing, TwentyTwoLinesNeedNoPause) {
  const CountedParameters p(22);
  KeyAfterPause();  // the final "Press any key" only
  Answer("Save the computed values of parameters?", 1);
  std::string dir;
  ShowResults(22, 0, p.numbers, Vec(p.values), Vec(p.refs), *p.cov, Vec(p.refs), dir);
  EXPECT_TRUE(S().ScriptDone());
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  EXPECT_EQ(y1, 2);
}

// Refusing the listing skips its pauses and closing prompt, so no key is queued for them, but the
// save question still follows.
TEST_F(Listing, MoreThanOneHundredPointsAskFirstAndNoShowsNothing) {
  const int m = 101;
  const UniformPoints pts(m);
  ZeroMatrix cov(m, m);
  Answer("Do you want to display so much point data?", 1);
  Answer("Save the computed values of points?", 1);
  std::string dir;
  ShowResults(1, m, pts.numbers, Vec(pts.values), Vec(pts.refs), cov, Vec(pts.refs), dir);
  EXPECT_TRUE(S().ScriptDone());
  EXPECT_FALSE(S().ScreenContains("Approximation result"));
  EXPECT_FALSE(S().ScreenContains("Point No"));
}

// The largest count that is listed without asking. Four full pages take 88 lines and the last page
// the other 12, which gives four pauses and the closing prompt.
TEST_F(Listing, ExactlyOneHundredPointsAreListedWithoutTheQuestion) {
  const int m = 100;
  const UniformPoints pts(m);
  ZeroMatrix cov(m, m);
  for (int pause = 0; pause < 4; ++pause) KeyAfterPause();  // before lines 23, 45, 67 and 89
  KeyAfterPause();                                          // the final "Press any key"
  Answer("Save the computed values of points?", 1);
  std::string dir;
  ShowResults(1, m, pts.numbers, Vec(pts.values), Vec(pts.refs), cov, Vec(pts.refs), dir);
  EXPECT_TRUE(S().ScriptDone());
  EXPECT_TRUE(S().ScreenContains("  Point No 100: x1  =  1.5 "));
}

// One value in forty with an exponent: the trimmed form. The value column is
// five wide until item 20 brings " 3.00E+5 " (nine); the file starts with the
// width the screen reached, so every line of it is nine wide.
TEST_F(Listing, OneExponentInFortyTrimsTheFixedValues) {
  std::vector<int> numbers{0};
  std::vector<Extended> v, refs, urefs;
  for (int k = 1; k <= 40; ++k) {
    numbers.push_back(k);
    v.push_back(k == 20 ? 3.0E5L : 1.5L);
    // The reference sets the rounding: 1000 leaves 3E5 three digits, as 3.00E+5, while 0.1 leaves
    // 1.5 one decimal.
    refs.push_back(k == 20 ? 1000 : 0.1L);
    urefs.push_back(0.01L);
  }
  ZeroMatrix cov(40, 40);
  std::string dir = "OUT";
  fs::create_directory("OUT");
  // Forty lines fill one page and part of a second, so one key is for the pause and one for the
  // closing prompt.
  KeyAfterPause();
  KeyAfterPause();
  Answer("Save the computed values of parameters?", 2);
  ShowResults(40, 0, numbers, Vec(v), Vec(refs), cov, Vec(urefs), dir);
  std::vector<std::string> file{" Approximation result - the parameters :"};
  for (int k = 1; k <= 40; ++k) {
    const std::string num = std::to_string(k) + (k < 10 ? " " : "");
    // Both forms are nine characters: six blanks before 1.5, or 3.00E+5 with a blank on each side.
    const std::string value = k == 20 ? " 3.00E+5 " : "      1.5";
    file.push_back(" a" + num + " = " + value + " " + kFilePm + " 0.00    ");
  }
  EXPECT_EQ(ReadFile("OUT/aprxpars.dat"), fileio::JoinCrLf(file));
  // On the screen the last lines already use the wider column.
  EXPECT_TRUE(S().ScreenContains(" a40 =       1.5 " + kScreenPm));
}

// With the test above this brackets the switch between the forms: one exponent in forty still
// trims, two do not.
TEST_F(Listing, TwoExponentsInFortyKeepTheFixedValuesWhole) {
  std::vector<int> numbers{0};
  std::vector<Extended> v, refs, urefs;
  for (int k = 1; k <= 40; ++k) {
    numbers.push_back(k);
    const bool big = k == 1 || k == 30;
    v.push_back(big ? 3.0E5L : 1.5L);
    refs.push_back(big ? 1000 : 0.1L);
    urefs.push_back(0.01L);
  }
  ZeroMatrix cov(40, 40);
  std::string dir = "OUT";
  fs::create_directory("OUT");
  KeyAfterPause();
  KeyAfterPause();
  Answer("Save the computed values of parameters?", 2);
  ShowResults(40, 0, numbers, Vec(v), Vec(refs), cov, Vec(urefs), dir);
  const std::string text = ReadFile("OUT/aprxpars.dat");
  // Untrimmed, " 1.5" and its four blanks make eight characters, and one blank in front fills the
  // column of nine. The line ends on both sides pin the complete line.
  EXPECT_NE(text.find("\r\n a2  =   1.5     " + kFilePm + " 0.00    \r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n a1  =  3.00E+5  " + kFilePm), std::string::npos) << text;
}

TEST_F(Listing, WithNoUserDirectoryTheQuestionShowsTheBareNameAndYesAsksForOne) {
  const std::vector<int> numbers{0, 1};
  auto cov = Diagonal({0.0004L});
  std::string dir;
  KeyAfterPause();
  headless::Session& s = S();
  bool bare = false;
  // This does the work of Answer with option 2, written out so that the text of the box can be
  // examined while it is still up.
  s.KeyWhen(
      [&] {
        if (!s.ScreenContains("Save the computed values of parameters?")) return false;
        // The bare name is also part of any joined path, so the form with a slash has to be ruled
        // out separately.
        bare = s.ScreenContains("aprxpars.dat") && !s.ScreenContains("/aprxpars.dat");
        return true;
      },
      24);
  s.Enter();
  // The name is typed with a backslash and comes back in dir with a forward slash; neither
  // directory level exists beforehand.
  s.Wait(1000).Line("new1\\new2");
  ShowResults(1, 0, numbers, Vec({1.2346L}), Vec({0.001L}), *cov, Vec({1E-4L}), dir);
  EXPECT_TRUE(bare);
  EXPECT_EQ(dir, "new1/new2");  // created as typed
  EXPECT_TRUE(fs::exists("new1/new2/aprxpars.dat"));
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Listing, AFailedWriteIsReportedAndNothingIsLeftHalfWritten) {
  // The temporary stream is destroyed at the end of this statement, so BLOCK is closed on disk as
  // a regular file before the listing tries to use it as a directory.
  std::ofstream("BLOCK") << "a file where the directory should be";
  const std::vector<int> numbers{0, 1};
  auto cov = Diagonal({0.0004L});
  std::string dir = "BLOCK";
  KeyAfterPause();
  Answer("Save the computed values of parameters?", 2);
  bool reported = false;
  headless::Session& s = S();
  s.KeyWhen(
      [&] {
        // Path and message must be on the screen together before Enter is sent, so the key cannot
        // go to an earlier prompt.
        reported = s.ScreenContains("BLOCK/aprxpars.dat") && s.ScreenContains("could not be written");
        return reported;
      },
      13);
  ShowResults(1, 0, numbers, Vec({1.2346L}), Vec({0.001L}), *cov, Vec({1E-4L}), dir);
  EXPECT_TRUE(reported);
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
