// The tables of points, uncertainties and coefficients: file layout, reading
// rules, the display question, band and block layouts, keyboard entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/message_box_parts.h"
#include "matrix/float_matrix.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "stages/setup/errors_dialog.h"
#include "stages/setup/points_stage.h"
#include "stages/setup/setup_test_support.h"
#include "stages/setup/table_dialog.h"

namespace {

using setup_test::Choose;
namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

// Rounds each number to Float, as stored table values are, so the tests can list them as plain
// literals.
std::vector<Float> Values(std::initializer_list<Extended> list) {
  std::vector<Float> v;
  for (Extended x : list) v.push_back(Float(x));
  return v;
}

TEST(TableFile, ExampleLayoutOfThreePoints) {
  // (1.5, 1200), (-0.25, 0), (10, 3E-5): both columns MantW 4 and ExpW 3.
  const std::string text = TableFileText(3, 2, Values({1.5L, 1200, -0.25L, 0, 10, 3E-5L}));
  // The width of 7 is the mantissa part plus the exponent part, with one blank between columns. A
  // value with exponent 0, such as 1.5, leaves the exponent part blank, and zero stands at the end
  // of the mantissa part, so digits and exponents stay aligned.
  EXPECT_EQ(text,
            " 1.5     1.2E+3\r\n"
            "-2.5E-1    0   \r\n"
            " 1.0E+1  3.0E-5\r\n");
}

TEST(TableFile, ColumnsAreMeasuredSeparately) {
  const std::string text = TableFileText(2, 3, Values({5, 1E-12L, 0, -1.25L, 5E-3L, 0}));
  // Column 1 needs no exponent and is 5 wide because of "-1.25". Column 2 needs two exponent
  // digits for 1E-12, so 5E-3 is written as E-03. Column 3 holds zeros alone and shrinks to one
  // character.
  EXPECT_EQ(text,
            "  5.0  1.0E-12 0\r\n"
            "-1.25  5.0E-03 0\r\n");
}

class TableStage : public ::testing::Test {
 protected:
  setup_test::TempDir dir;
  headless::Session s;
  std::string user_dir;

  // The key waits for the text, which is captured by value since the condition is evaluated later,
  // while a dialog is running.
  void EscWhenShown(const std::string& text) {
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, 27);
  }
  // Enter takes the option under the bar when the box opens, which is "No" in the save and display
  // questions of these tests.
  void EnterWhenShown(const std::string& text) {
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, 13);
  }
  // A points file of m points of d coordinates: values 1, 2, 3, ...
  static std::string Numbers(int count) {
    std::string t;
    // Odd numbers are followed by a blank and even ones by CR LF, giving two values a line:
    // Numbers(5) is "1 2", "3 4" and an unfinished line with 5.
    for (int i = 1; i <= count; ++i) t += std::to_string(i) + (i % 2 ? " " : "\r\n");
    return t;
  }
};

TEST_F(TableStage, PointFilesWithTooFewOrTooManyValuesOrALetter) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {Numbers(7), "does not fit to the number of measuring points m."},
      {Numbers(5), "does not fit to the number of measuring points m."},
      {"1 2 3 x 5 6", "Unsuitable data form in file"},
      {"1 2 x 4 5", "Unsuitable data form in file"},  // too few as well: the form wins
  };
  for (const Case& c : cases) {
    WriteFile("p.dat", c.text);
    Choose(s, 4).Wait(1).Line("p.dat");
    EscWhenShown(c.message);
    // Vectors are indexed from 1, so six coordinates give a size of 7. The 9 in the first element
    // is a marker: after a refused file and Esc it must still be there, with the size unchanged.
    FloatVector coords = MakeFloatVector(6);
    coords[1] = 9;
    EXPECT_FALSE(EnterPoints(3, 6, coords, user_dir)) << c.text;
    EXPECT_EQ(Extended(coords[1]), 9);
    EXPECT_EQ(coords.size(), 7u);
    EXPECT_FALSE(fs::exists("LAST"));
  }
}

TEST_F(TableStage, PointsFromTheUserDirectoryAreCopiedToLastNotSavedAgain) {
  WriteFile("data/points.dat", "1.5 1200\n-0.25 0\n10 3E-5\n");
  user_dir = "data";
  Choose(s, 3);
  // The vector starts empty and is given its size by the stage. Coordinates lie point after point,
  // so with d = 2 index 2 is the second coordinate of point 1 and index 6 that of point 3.
  FloatVector coords;
  ASSERT_TRUE(EnterPoints(3, 6, coords, user_dir));
  ASSERT_EQ(coords.size(), 7u);
  EXPECT_EQ(Extended(coords[2]), 1200);
  EXPECT_EQ(Extended(coords[3]), Extended(Float(-0.25L)));
  // 3E-5 has no exact binary form, so the expected number goes through Float as well; comparing
  // with the Extended literal would fail on the rounding.
  EXPECT_EQ(Extended(coords[6]), Extended(Float(3E-5L)));
  EXPECT_EQ(ReadFile("LAST/points.dat"), " 1.5     1.2E+3\r\n-2.5E-1    0   \r\n 1.0E+1  3.0E-5\r\n");
  EXPECT_EQ(ReadFile("data/points.dat"), "1.5 1200\n-0.25 0\n10 3E-5\n");
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_TRUE(s.ScreenContains("   The points: "));
}

TEST_F(TableStage, ManyPointsAskWhetherToDisplayThem) {
  // 101 points: the question comes; "No" shows nothing.
  WriteFile("p101.dat", std::string(202 * 2, ' ').replace(0, 0, std::string()) + [] {
    std::string t;
    // 202 zeros are two coordinates for each of 101 points, one point more than is displayed
    // without asking. The blanks in front of them do not count as values.
    for (int i = 0; i < 202; ++i) t += "0 ";
    return t;
  }());
  Choose(s, 4).Wait(1).Line("p101.dat");
  EnterWhenShown("Do you want to display them all?");  // "No"
  EnterWhenShown("Save the coordinates  (overwrite points.dat file) ?");  // "No"
  FloatVector coords;
  ASSERT_TRUE(EnterPoints(101, 202, coords, user_dir));
  EXPECT_FALSE(s.ScreenContains("The points:"));
  EXPECT_TRUE(s.ScriptDone());

  // 100 points: no question; the table needs one page break (12 points of
  // " 0.0" per band, 4 lines per band: a break after the fifth band).
  std::string t;
  for (int i = 0; i < 200; ++i) t += "0 ";
  WriteFile("p100.dat", t);
  Choose(s, 4).Wait(1).Line("p100.dat");
  // One key is queued for the pause, which suffices because 100 points at 12 a band make 9 bands,
  // and the break after the fifth leaves four for the second page.
  s.KeyWhen([this] { return s.ScreenContains("Press any key"); }, ' ');
  EnterWhenShown("Save the coordinates  (overwrite points.dat file) ?");
  ASSERT_TRUE(EnterPoints(100, 200, coords, user_dir));
  EXPECT_TRUE(s.ScriptDone());
}

struct LayoutCase {
  TableKind kind;
  int d;
  bool band;
};

// The choice of layout depends on the values per point, not on d: correlations have d * (d - 1) /
// 2 of them, so d = 7 gives 21 and still a band, while d = 8 gives 28 and goes to blocks.
TEST_F(TableStage, BandsUpToTwentyOneValuesPerPointBlocksFromTwentyTwo) {
  const LayoutCase cases[] = {
      {TableKind::kCoordinates, 21, true},
      {TableKind::kCoordinates, 22, false},
      {TableKind::kCorrelations, 7, true},   // 21 coefficients
      {TableKind::kCorrelations, 8, false},  // 28 coefficients
  };
  for (const LayoutCase& c : cases) {
    const int per_point = ValuesPerPoint(c.kind, c.d);
    std::string t;
    for (int i = 0; i < 2 * per_point; ++i) t += "0.5 ";
    WriteFile("t.dat", t);
    // The screen is cleared for each case, since the checks for absent headings would otherwise
    // find those of the case before.
    crt::ClrScr();
    std::string dir_name;
    SourceMenu menu(kPointsSourceDialog, dir_name);
    std::vector<Float> values;
    // The file name is passed in directly, so no menu key has to be queued; the menu object is
    // there because the function takes one.
    ASSERT_TRUE(ReadOrEnterTable(2, c.d, c.kind, false, "t.dat", values, menu));
    ASSERT_EQ(values.size(), static_cast<size_t>(2 * per_point));
    const std::string screen = setup_test::TrimmedScreen(s);
    if (c.band) {
      EXPECT_NE(screen.find(" No:  1        2\n"), std::string::npos) << screen;  // 7 + " 5.0E-1" + 2
      EXPECT_EQ(screen.find("of the point No"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("Point No:"), std::string::npos) << screen;
    } else if (c.kind == TableKind::kCoordinates) {
      EXPECT_NE(screen.find("   Point No: 2"), std::string::npos) << screen;
      EXPECT_NE(screen.find(" x1= 5.0E-1 x2= 5.0E-1"), std::string::npos) << screen;
    } else {
      EXPECT_NE(screen.find("   Correlation coefficients of the point No: 2"), std::string::npos) << screen;
      EXPECT_NE(screen.find(" r12= 5.0E-1 r13= 5.0E-1"), std::string::npos) << screen;
    }
  }
}

TEST_F(TableStage, CorrelationFileOfThreeDimensionsCountsPairs) {
  // d = 3, m = 2: 6 coefficients.
  for (const char* text : {"0.1 0.2 0.3 0.4 0.5", "0.1 0.2 0.3 0.4 0.5 0.6 0.7"}) {
    WriteFile("c.dat", text);
    Choose(s, 4).Wait(1).Line("c.dat");
    EscWhenShown("does not fit to the number of measuring points m.");
    // The arguments are the block size d and the total number of rows m * d, here two blocks of 3.
    // A refused file leaves the blocks at zero and no save pending.
    BlockDiagonalMatrix blocks(3, 6);
    bool mode = false;
    TableSave save;
    EXPECT_FALSE(EnterCorrelations(2, 6, blocks, mode, user_dir, save)) << text;
    EXPECT_FALSE(save.pending);
    EXPECT_EQ(Extended(blocks.Get(1, 2)), 0);
  }
  WriteFile("c.dat", "0.1 0.2 0.3\r\n0.4 0.5 0.6\r\n");
  Choose(s, 4).Wait(1).Line("c.dat");
  BlockDiagonalMatrix blocks(3, 6);
  bool mode = false;
  TableSave save;
  // The six values fill the part above the diagonal of each block row by row, in the order r12,
  // r13, r23, and the next point follows. The diagonal is left alone, as it is the place of the
  // uncertainties.
  ASSERT_TRUE(EnterCorrelations(2, 6, blocks, mode, user_dir, save));
  EXPECT_TRUE(mode);
  // Point 2 occupies indices 4..6: r12 at (4,5), r13 at (4,6), r23 at (5,6).
  EXPECT_EQ(Extended(blocks.Get(1, 2)), Extended(Float(0.1L)));
  EXPECT_EQ(Extended(blocks.Get(2, 3)), Extended(Float(0.3L)));
  EXPECT_EQ(Extended(blocks.Get(4, 5)), Extended(Float(0.4L)));
  EXPECT_EQ(Extended(blocks.Get(4, 6)), Extended(Float(0.5L)));
  EXPECT_EQ(Extended(blocks.Get(5, 6)), Extended(Float(0.6L)));
  EXPECT_EQ(Extended(blocks.Get(1, 1)), 0);
  ASSERT_TRUE(save.pending);
  // The save text is already complete when the dialog returns, though no file has been written.
  // Writing is a separate step, so the caller decides when it happens.
  EXPECT_EQ(save.text, " 1.0E-1  2.0E-1  3.0E-1\r\n 4.0E-1  5.0E-1  6.0E-1\r\n");
  EXPECT_FALSE(fs::exists("LAST"));  // nothing written until SaveTable
}

TEST_F(TableStage, EqualUncertaintiesGoToEveryPoint) {
  Choose(s, 1);  // keyboard
  Choose(s, 1);  // "equal?"
  s.Wait(1).Line("0.5");
  s.Wait(1).Line("2");
  s.Wait(1).Line("3E-2");
  BlockDiagonalMatrix blocks(3, 12);
  bool mode = false;
  TableSave save;
  // The three typed values are repeated for each of the 4 points. Dimension k of point p has the
  // index 3 * (p - 1) + k, so dimension 2 is found at 2, 5, 8 and 11.
  ASSERT_TRUE(EnterUncertainties(4, 12, blocks, mode, user_dir, save));
  EXPECT_TRUE(mode);
  for (int g : {2, 5, 8, 11}) EXPECT_EQ(Extended(blocks.Get(g, g)), 2) << g;
  for (int g : {3, 6, 9, 12}) EXPECT_EQ(Extended(blocks.Get(g, g)), Extended(Float(0.03L))) << g;
  EXPECT_EQ(Extended(blocks.Get(1, 2)), 0);
  EXPECT_TRUE(s.ScreenContains(" The uncertainty for the :"));
  EXPECT_TRUE(s.ScreenContains("  2-nd dimension    D2 = 2"));
  ASSERT_TRUE(save.pending);
  EXPECT_TRUE(save.source.keyboard);
  // The first line has 7 + 1 + 4 + 1 + 7 = 20 characters and CR LF. The middle column is only 4
  // wide because its value 2 needs no exponent.
  EXPECT_EQ(save.text.substr(0, 22), " 5.0E-1  2.0  3.0E-2\r\n");
  EXPECT_FALSE(fs::exists("LAST"));
  // Saving: "No" for the user directory, the copy in LAST is written.
  EnterWhenShown("Save the uncertainties  (overwrite errors.dat file) ?");
  // The answer must be queued before this call, because SaveTable asks the question itself. "No"
  // refers to the user directory alone; the copy in LAST is written all the same.
  SaveTable(save, user_dir);
  EXPECT_EQ(ReadFile("LAST/errors.dat"), save.text);
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(TableStage, EqualCoefficientsFollowEachOtherOnTheLine) {
  Choose(s, 1);
  Choose(s, 1);
  s.Wait(1).Line("0.5");
  s.Wait(1).Line("0");
  s.Wait(1).Line("-1");
  BlockDiagonalMatrix blocks(3, 6);
  bool mode = false;
  TableSave save;
  ASSERT_TRUE(EnterCorrelations(2, 6, blocks, mode, user_dir, save));
  EXPECT_TRUE(s.ScreenContains(" r12=0.5 r13=0 r23=-1"));
  // Index (4,5) belongs to the second point, which shows that the coefficients typed once were
  // given to both. The limit -1 is accepted as a coefficient.
  EXPECT_EQ(Extended(blocks.Get(4, 5)), 0.5L);
  EXPECT_EQ(Extended(blocks.Get(5, 6)), -1);
}

TEST_F(TableStage, RepeatTheStageInTheEqualEntryErasesItsLines) {
  Choose(s, 1);
  Choose(s, 1);
  s.Wait(1).Line("1");
  s.Wait(1).Line("x");
  // The "x" is no number and brings up the error box. The wait is needed before the choice,
  // because keys already waiting when a field ends are thrown away.
  Choose(s.Wait(1), 2);  // "Repeat the stage ?"
  Choose(s.Wait(1), 6);  // "-> covariance matrix ?" (a key waiting after the field is discarded)
  BlockDiagonalMatrix blocks(2, 4);
  bool mode = true;
  TableSave save;
  // Choosing the covariance matrix counts as success although no table was entered: mode turns
  // from true to false, no save is pending, and the 1 typed before the repeat has not reached the
  // blocks.
  ASSERT_TRUE(EnterUncertainties(2, 4, blocks, mode, user_dir, save));
  EXPECT_FALSE(mode);
  EXPECT_FALSE(save.pending);
  EXPECT_EQ(Extended(blocks.Get(1, 1)), 0);
  EXPECT_FALSE(s.ScreenContains("The uncertainty for the")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("dimension")) << s.ScreenText();
}

TEST_F(TableStage, BlankOptionShowsTheSameTitleInTheErrorColours) {
  Choose(s, 5);
  // The second box: its top-left corner in the colours of code 2.
  s.KeyWhen(
      [this] {
        // The scan runs row by row and decides on the first corner character (201) it meets. Until
        // its frame has the error colours the condition is false and the key stays back, so the
        // keys after it cannot go to the first box.
        for (int y = 1; y <= 25; ++y)
          for (int x = 1; x <= 80; ++x)
            if (s.CellAt(x, y).ch == 201) return s.CellAt(x, y).attr == msgbox::Scheme(2).frame;
        return false;
      },
      0);
  s.Ext(crt::keys::kDown);
  // Options: 1..6; choose 6 from the current bar position (1): five downs.
  for (int i = 0; i < 4; ++i) s.Ext(crt::keys::kDown);
  s.Enter();
  BlockDiagonalMatrix blocks(2, 4);
  bool mode = true;
  TableSave save;
  ASSERT_TRUE(EnterUncertainties(2, 4, blocks, mode, user_dir, save));
  EXPECT_FALSE(mode);
}

TEST_F(TableStage, TypedPointThatReachesTheEdgeOpensTheNextBand) {
  // d = 1, values "1": points 1..9 stand at columns 7, 10, ..., 31, points
  // 10..20 (two-digit numbers) at 34, 38, ..., 74.
  Choose(s, 1);
  for (int p = 1; p <= 19; ++p) s.Wait(1).Line("1");
  // The field of point 20 starts at column 74, so six characters bring the cursor to 80. The
  // number can no longer be finished there, and the message asks for the whole point again.
  s.Wait(1).Text("1234567");  // the sixth key reaches column 80, the seventh is not Enter
  EnterWhenShown("Please enter the data for all the dimensions of the point No 20");
  s.Wait(1).Line("7");
  EnterWhenShown("Save the coordinates  (overwrite points.dat file) ?");
  FloatVector coords;
  ASSERT_TRUE(EnterPoints(20, 20, coords, user_dir));
  EXPECT_EQ(Extended(coords[19]), 1);
  EXPECT_EQ(Extended(coords[20]), 7);
  // The values 1 and 7 need no exponent, so the single column is 4 wide and the CR follows at
  // once.
  EXPECT_EQ(ReadFile("LAST/points.dat").substr(0, 5), " 1.0\r");
  EXPECT_TRUE(s.ScriptDone());
  // Point 20 was erased from the first band and stands alone in the second.
  const std::string screen = setup_test::TrimmedScreen(s);
  EXPECT_EQ(screen.find("123456"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" No:  20\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" x1=  7\n"), std::string::npos) << screen;
}

TEST_F(TableStage, RepeatTheStageInATypedTableErasesItAndGivingUpKeepsTheData) {
  Choose(s, 1);
  s.Wait(1).Line("1");
  s.Wait(1).Line("oops");
  Choose(s.Wait(1), 2);  // "Repeat the stage ?"
  // After the repeat the source menu is shown again and Esc leaves it. The 1 typed for the first
  // coordinate was held apart from the caller's vector, which keeps its 5.
  EscWhenShown("Enter coordinates of measuring points from:");
  FloatVector coords = MakeFloatVector(4);
  coords[1] = 5;
  EXPECT_FALSE(EnterPoints(2, 4, coords, user_dir));
  EXPECT_EQ(Extended(coords[1]), 5);
  EXPECT_FALSE(s.ScreenContains("The points:")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains(" x1=")) << s.ScreenText();
}

TEST_F(TableStage, UncertaintiesFromLastAreNotCopiedBackButTheQuestionIsAsked) {
  WriteFile("LAST/errors.dat", "1 2 3 4");
  Choose(s, 2);
  BlockDiagonalMatrix blocks(2, 4);
  bool mode = false;
  TableSave save;
  ASSERT_TRUE(EnterUncertainties(2, 4, blocks, mode, user_dir, save));
  // The four values go to the diagonal in file order, so the last one, dimension 2 of point 2, is
  // at (4,4).
  EXPECT_EQ(Extended(blocks.Get(4, 4)), 4);
  EnterWhenShown("Save the uncertainties  (overwrite errors.dat file) ?");  // "No"
  SaveTable(save, user_dir);
  // The identical bytes prove that nothing was written: a rewritten table would have two lines
  // ending in CR LF and values such as " 1.0".
  EXPECT_EQ(ReadFile("LAST/errors.dat"), "1 2 3 4");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(TableStage, TheLastCopyTypedInAnotherSpellingIsNotWrittenOverItself) {
  WriteFile("LAST/points.dat", "1 2\n3 4\n");
  // The typed path goes through "." and ".." and differs in case, yet names LAST/points.dat.
  // Comparing the two names as text would miss this, and the file would be replaced by a
  // reformatted copy of itself.
  Choose(s, 4).Wait(1).Line("./last/../LAST/Points.DAT");
  EnterWhenShown("Save the coordinates  (overwrite points.dat file) ?");  // "No"
  FloatVector coords;
  ASSERT_TRUE(EnterPoints(2, 4, coords, user_dir));
  EXPECT_EQ(Extended(coords[4]), 4);
  EXPECT_EQ(ReadFile("LAST/points.dat"), "1 2\n3 4\n");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(TableStage, TypedBlockLayoutWrapsItemsBeforeTheEdge) {
  // d = 22: one block per point; items " x1=" + typed value side by side.
  Choose(s, 1);
  // Items x1 to x9 take 9 columns and later ones 10. Seven items end at column 63, so the eighth
  // may start at 64; after it the column is 73, beyond 80 - 10 = 70, and x9 opens a new line.
  for (int k = 1; k <= 22; ++k) s.Wait(1).Line("12345");
  EnterWhenShown("Save the coordinates  (overwrite points.dat file) ?");
  FloatVector coords;
  ASSERT_TRUE(EnterPoints(1, 22, coords, user_dir));
  EXPECT_EQ(Extended(coords[22]), 12345);
  const std::string screen = setup_test::TrimmedScreen(s);
  // Items of 9 or 10 columns: a line end once the column is beyond 80 minus the widest.
  EXPECT_NE(screen.find("   Point No: 1\n x1=12345 x2=12345 x3=12345 x4=12345 x5=12345 x6=12345 x7=12345 x8=12345\n"
                        " x9=12345 x10=12345"),
            std::string::npos)
      << screen;
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
