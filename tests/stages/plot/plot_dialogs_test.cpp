// The dialogs of a plot before the graphics screen starts, in default and in
// user mode, before and after a fit: which boxes come in which order with
// which options, and the settings, ranges and box they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/base/float_traits.h"
#include "stages/plot/plot_dialogs.h"
#include "stages/plot/plot_test_support.h"

namespace {

using plot_test::Box;
using plot_test::Points;

const std::string kFirstBefore = "Graph with :;- measuring points.;;Plot settings:";
const std::string kFirstAfter =
    "Graph with :;- measuring points,;- adjusted points,;- approximated line.;;Plot settings:";
// Options are counted from 1 and the empty row between the two semicolons counts too: skip is 4,
// the empty row 5 and graph size 6. The two switches appended in kRangeMenu are therefore 7 and 8.
// An option inserted here shifts the numbers that the tests pass to Choose.
const std::string kRangeOptions = "automatic range;equal scales;user range;skip;;graph size...";
// The number chosen here is stored as a character in CurveModes: option 1 gives '1' and skip gives
// '4'. Option 5 opens the range fields and returns to this menu, so a script that uses it must
// answer the menu a second time.
const std::string kCurveOptions =
    "as a function of the 1-st variable?;as a function of the 2-nd variable?;as \"any\" curve?;skip?;"
    "  choose the curve range?";
const Box kFirstBoxBefore{kFirstBefore, "default;user..."};
const Box kFirstBoxAfter{kFirstAfter, "default;user..."};
const Box kRangeMenu{"Select option:", kRangeOptions + ";grid;axis numbers"};

// Runs the dialogs against answers scripted beforehand, then compares the boxes that were shown
// and the state left in st and settings. Choose names a box by the start of its text and gives the
// option number; Field answers one input field. The answers have to be queued before Before() or
// After() is called, in the order in which the dialogs ask.
class PlotDialogsTest : public plot_test::PlotTest {
 protected:
  // The two points (0, 0) and (10, 5) with the error bars 1 and 0.5; after a
  // fit moved to (1, 1) and (9, 4) with the bars 0.5 and 0.25.
  Points measured{{{0, 0, 1, 0.5}, {10, 5, 1, 0.5}}};
  Points adjusted{{{1, 1, 0.5, 0.25}, {9, 4, 0.5, 0.25}}};
  PlotState st;
  // A reference to the record that PlotSettings() returns, not a copy, so a test can preset a
  // value before the dialogs run and read the outcome from the same place.
  PlotSettingsRecord& settings = PlotSettings();

  // The result tells whether there is something to plot: choosing skip in the range menu gives
  // false, while skipping a curve or the points still gives true.
  bool Before() { return PlotDialogs(st, measured.Before(), settings); }
  bool After() { return PlotDialogs(st, measured.After(adjusted), settings); }
  // The list grows over successive calls within one test, so the boxes of a second run follow
  // those of the first.
  const std::vector<Box>& Boxes() { return script_.Boxes(); }
};

TEST_F(PlotDialogsTest, DefaultBeforeAFitAsksOnlyTheFirstQuestion) {
  script_.Choose("Graph with :", 1);
  EXPECT_TRUE(Before());
  EXPECT_EQ(Boxes(), std::vector<Box>{kFirstBoxBefore});
  EXPECT_FALSE(st.UserMode);
  EXPECT_EQ(st.PlotBox, (PlotBoxRecord{66, 33, 15, 15}));
  // x runs from 0 - 1 to 10 + 1, and y from 0 - 0.5 to 5 + 0.5.
  EXPECT_EQ(st.GraphRange, (RangeRecord{-1, 11, -0.5, 5.5}));  // the measuring points with their rectangles
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(PlotDialogsTest, DefaultAfterAFitUsesTheInitialSettingsForEveryCurve) {
  // The second argument is the number of fitted functions; the largest one allowed checks the
  // per-curve arrays up to their last index.
  Points many{{{0, 0, 1, 0.5}, {10, 5, 1, 0.5}}, kMaxFunctions};
  script_.Choose("Graph with :", 1);
  EXPECT_TRUE(PlotDialogs(st, many.After(adjusted), settings));
  EXPECT_EQ(Boxes(), std::vector<Box>{kFirstBoxAfter});
  EXPECT_EQ(settings.RangeSetting, '1');
  EXPECT_EQ(settings.MeasuredStyle, '2');
  EXPECT_EQ(settings.AdjustedStyle, '3');
  EXPECT_TRUE(settings.ShowConnections && settings.ShowGrid && settings.ShowAxisNumbers);
  // Measuring rectangles x -1 .. 11, y -0.5 .. 5.5; adjusted ellipses inside.
  const RangeRecord range{-1, 11, -0.5, 5.5};
  EXPECT_EQ(st.GraphRange, range);
  for (int k = 1; k <= kMaxFunctions; ++k) {
    EXPECT_EQ(settings.CurveModes[static_cast<size_t>(k)], '3') << k;
    EXPECT_EQ(st.CurveBox[static_cast<size_t>(k)], range) << k;
    // The curve box is filled with the graph range even though no curve range was entered; this
    // flag is what tells the two cases apart.
    EXPECT_FALSE(st.CurveRangeChosen[static_cast<size_t>(k)]) << k;
  }
}

TEST_F(PlotDialogsTest, UserModeBeforeAFitHasNoSkipAndNoAdjustedOrCurveMenus) {
  script_.Choose("Graph with :", 2).Choose("Select option:", 1).Choose("Plot the measuring points :", 1);
  EXPECT_TRUE(Before());
  EXPECT_EQ(Boxes(), (std::vector<Box>{kFirstBoxBefore, kRangeMenu,
                                       {"Plot the measuring points :",
                                        "alone?;with error rectangles?;with error ellipses?"}}));
  EXPECT_TRUE(st.UserMode);
  EXPECT_EQ(settings.MeasuredStyle, '1');
  // Style 1 draws the points alone, so the error bars do not widen the range as they do in default
  // mode, where it is -1 .. 11 by -0.5 .. 5.5.
  EXPECT_EQ(st.GraphRange, (RangeRecord{0, 10, 0, 5}));
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(PlotDialogsTest, RangeMenuReturnsToItselfAndNamesTheCurrentState) {
  script_.Choose("Graph with :", 2)
      .Choose("Select option:", 7)   // grid -> no grid
      .Choose("Select option:", 8)   // axis numbers -> no axis numbers
      .Choose("Select option:", 5)   // the empty row
      .Choose("Select option:", 6);  // graph size...
  // Both percentages must lie in 1 .. 100. The pair 0 and 50 fails on the width, 50 and 101 on the
  // height, and each refusal asks for both fields again. The pair 1 and 100 passes with both
  // limits in use.
  script_.Field("0").Field("50").Choose("Error", 1);
  script_.Field("50").Field("101").Choose("Error", 1);
  script_.Field("1").Field("100");
  script_.Choose("Select option:", 7).Choose("Select option:", 4);  // grid again, then skip
  EXPECT_FALSE(Before());
  const Box no_grid{"Select option:", kRangeOptions + ";no grid;axis numbers"};
  const Box neither{"Select option:", kRangeOptions + ";no grid;no axis numbers"};
  const Box error{"Error;Unsuitable data range", "Repeat"};
  // A menu box records the state before its own answer. The first shows both switches on and is
  // answered with 7, the second shows no grid and is answered with 8. The empty row changes
  // nothing, so the third and fourth are alike. After the two errors the menu comes back
  // unchanged, and the last one shows the grid on again.
  EXPECT_EQ(Boxes(), (std::vector<Box>{kFirstBoxBefore, kRangeMenu, no_grid, neither, neither, error, error, neither,
                                       {"Select option:", kRangeOptions + ";grid;no axis numbers"}}));
  // Skip ends the dialogs with false, yet the choices made before it stay in the settings, and the
  // plot box is computed from the new size.
  EXPECT_EQ(settings.RangeSetting, '4');
  EXPECT_TRUE(settings.ShowGrid);
  EXPECT_FALSE(settings.ShowAxisNumbers);
  EXPECT_EQ(settings.WidthPercent, 1);
  EXPECT_EQ(settings.HeightPercent, 100);
  // The preliminary box of 1 % x 100 %: Right = round(212.787 - 1.79487) = 211.
  EXPECT_EQ(st.PlotBox, (PlotBoxRecord{422, 211, 15, 15}));
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(PlotDialogsTest, GraphSizeLineIsClearedAfterARefusal) {
  crt::GotoXY(1, 10);
  script_.Choose("Graph with :", 2).Choose("Select option:", 6);
  script_.Field("0").Field("50").Choose("Error", 1);
  script_.Field("100").Field("1").Choose("Select option:", 4);
  EXPECT_FALSE(Before());
  EXPECT_EQ(settings.WidthPercent, 100);
  EXPECT_EQ(settings.HeightPercent, 1);
  // The accepted height 1 is shorter than the refused 50, so the blanks after it show that nothing
  // of the first attempt is left on the line.
  EXPECT_EQ(s_.Row(11).substr(0, 50), " Proportional graph size: x % =100 ,  y % =1      ");
}

TEST_F(PlotDialogsTest, AdjustedMenuReturnsToItselfAndOpensWithConnectionsOn) {
  // Preset to off, yet the first adjusted menu is expected to offer "point connections": opening
  // the menu switches them on. Choosing row 6 then switches them off, and that state must survive
  // the empty row and the final choice.
  settings.ShowConnections = false;
  script_.Choose("Graph with :", 2).Choose("Select option:", 1).Choose("Plot the measuring points :", 4);
  script_.Choose("Plot the adjusted points:", 6)   // connections off
      .Choose("Plot the adjusted points:", 5)      // the empty row
      .Choose("Plot the adjusted points:", 2);     // with error rectangles
  script_.Choose("Plot the fitted curve:", 4);
  EXPECT_TRUE(After());
  const std::string adjusted = "alone?;with error rectangles?;with error ellipses?;skip?;;";
  EXPECT_EQ(Boxes(), (std::vector<Box>{kFirstBoxAfter, kRangeMenu,
                                       {"Plot the measuring points :",
                                        "alone?;with error rectangles?;with error ellipses?;skip?"},
                                       {"Plot the adjusted points:", adjusted + "point connections"},
                                       {"Plot the adjusted points:", adjusted + "no point connections"},
                                       {"Plot the adjusted points:", adjusted + "no point connections"},
                                       {"Plot the fitted curve:", kCurveOptions}}));
  EXPECT_EQ(settings.MeasuredStyle, '4');
  EXPECT_EQ(settings.AdjustedStyle, '2');
  EXPECT_FALSE(settings.ShowConnections);
  EXPECT_EQ(settings.CurveModes[1], '4');
  // The adjusted points alone with their rectangles.
  EXPECT_EQ(st.GraphRange, (RangeRecord{0.5, 9.5, 0.75, 4.25}));
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(PlotDialogsTest, CurveMenusNameTheFunctionsTakenIntoAccount) {
  Points three{{{0, 0, 1, 0.5}, {10, 5, 1, 0.5}}, 3};
  *three.functions.ElemPtr(2, 1) = 0;  // the 2nd function is left out
  script_.Choose("Graph with :", 2).Choose("Select option:", 1).Choose("Plot the measuring points :", 2);
  script_.Choose("Plot the adjusted points:", 3);
  // The menus keep the function's own number, so the one after the 1-st is the 3-rd and its answer
  // goes to CurveModes[3], not to index 2.
  script_.Choose("Plot the 1-st fitted curve:", 1).Choose("Plot the 3-rd fitted curve:", 2);
  EXPECT_TRUE(PlotDialogs(st, three.After(adjusted), settings));
  ASSERT_EQ(Boxes().size(), 6u);
  EXPECT_EQ(Boxes()[4], (Box{"Plot the 1-st fitted curve:", kCurveOptions}));
  EXPECT_EQ(Boxes()[5].text, "Plot the 3-rd fitted curve:");
  EXPECT_EQ(settings.CurveModes[1], '1');
  EXPECT_EQ(settings.CurveModes[2], '3');  // untouched
  EXPECT_EQ(settings.CurveModes[3], '2');
  EXPECT_TRUE(s_.ScriptDone());

  *three.functions.ElemPtr(2, 1) = 1;
  script_.Choose("Graph with :", 2).Choose("Select option:", 1).Choose("Plot the measuring points :", 2);
  script_.Choose("Plot the adjusted points:", 3);
  script_.Choose("Plot the 1-st", 1).Choose("Plot the 2-nd", 1).Choose("Plot the 3-rd", 1);
  EXPECT_TRUE(PlotDialogs(st, three.After(adjusted), settings));
  // Six boxes from the first run and seven from this one. The second run starts at index 6, its
  // four common boxes end at 9, and the curve menus stand at 10, 11 and 12.
  ASSERT_EQ(Boxes().size(), 13u);
  EXPECT_EQ(Boxes()[11].text, "Plot the 2-nd fitted curve:");
}

TEST_F(PlotDialogsTest, ChosenCurveRangeWidensTheGraphRangeOnceACurveIsPicked) {
  script_.Choose("Graph with :", 2).Choose("Select option:", 1).Choose("Plot the measuring points :", 2);
  script_.Choose("Plot the adjusted points:", 3);
  script_.Choose("Plot the fitted curve:", 5);
  // The fields are xmin, xmax, ymin and ymax; an empty one keeps the value offered. The points
  // give -1 .. 11 by -0.5 .. 5.5, so -20 and 30 lie outside it and bring up the question, while 11
  // and -0.5 stay.
  for (const char* f : {"-20", "", "", "30"}) script_.Field(f);
  script_.Choose("Attention!!!", 1);  // confirm
  script_.Choose("Plot the fitted curve:", 3);
  EXPECT_TRUE(After());
  EXPECT_EQ(Boxes().size(), 7u);
  EXPECT_EQ(settings.CurveModes[1], '3');
  EXPECT_TRUE(st.CurveRangeChosen[1]);
  EXPECT_EQ(st.CurveBox[1], (RangeRecord{-20, 11, -0.5, 30}));
  EXPECT_EQ(st.GraphRange, (RangeRecord{-20, 11, -0.5, 30}));
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(PlotDialogsTest, WithoutPointsTheFirstCurveRangeWidensWithoutAQuestion) {
  // Both kinds of points are skipped, so no drawn point fixes the graph range when the first curve
  // range is entered.
  script_.Choose("Graph with :", 2).Choose("Select option:", 1).Choose("Plot the measuring points :", 4);
  script_.Choose("Plot the adjusted points:", 4);
  script_.Choose("Plot the fitted curve:", 5);
  for (const char* f : {"-20", "", "", ""}) script_.Field(f);
  // Once a curve range has been kept, a second one outside asks.
  script_.Choose("Plot the fitted curve:", 5);
  for (const char* f : {"-30", "", "", ""}) script_.Field(f);
  script_.Choose("Attention!!!", 1);
  script_.Choose("Plot the fitted curve:", 1);
  EXPECT_TRUE(After());
  ASSERT_EQ(Boxes().size(), 8u);
  // Indices 4 and 5 are the curve menus that opened the two range entries. The question stands
  // directly after the second of them, which shows that the first entry was accepted without one.
  EXPECT_EQ(Boxes()[6].text.substr(0, 12), "Attention!!!");
  EXPECT_FALSE(st.NoPointsAutoRange);
  // The first automatic range, widened to the second curve range.
  EXPECT_EQ(st.GraphRange, (RangeRecord{-30, 11, -0.5, 5.5}));
  EXPECT_TRUE(s_.ScriptDone());
}

// Equal scales with x 0 .. 10 and y 0 .. 1 (the points alone) on the
// preliminary box (66, 33, 15, 15): square at Left 114, the box grows by 2 %
// while (639 - 449 * 1.02^k) 0.6 > 66, i.e. for k < 8.28; nine steps, one
// back: Left = round((639 - 449 * 1.02^8) 0.6) = 68, Right = round(68 * 0.66667)
// = 45, and y 10 / 1.02^8 wide about 0.5.
TEST_F(PlotDialogsTest, EqualScalesAdjustTheCurveRangeForThePreliminaryBox) {
  // Zero error bars keep the ranges at exactly 0 .. 10 and 0 .. 1. The same points serve as
  // measured and adjusted, so neither set widens the other.
  Points line{{{0, 0, 0, 0}, {10, 1, 0, 0}}};
  script_.Choose("Graph with :", 2).Choose("Select option:", 2).Choose("Plot the measuring points :", 1);
  script_.Choose("Plot the adjusted points:", 1).Choose("Plot the fitted curve:", 3);
  EXPECT_TRUE(PlotDialogs(st, line.After(line), settings));
  EXPECT_EQ(settings.RangeSetting, '2');
  EXPECT_EQ(st.PlotBox, (PlotBoxRecord{68, 45, 15, 15}));
  // Half the y range is 5 / 1.1717, about 4.267, so y runs from about -3.767 to 4.767 around the
  // middle 0.5. The tolerance is wider when the stored numbers have 4 bytes, as they hold fewer
  // digits.
  const Extended half = 5 / std::pow(1.02L, 8), tol = kFloatSize == 4 ? 2e-6L : 1e-10L;
  EXPECT_NEAR(static_cast<double>(Extended(st.CurveBox[1].ymin)), static_cast<double>(0.5L - half),
              static_cast<double>(tol));
  EXPECT_NEAR(static_cast<double>(Extended(st.CurveBox[1].ymax)), static_cast<double>(0.5L + half),
              static_cast<double>(tol));
  // Exact equality matters here: a curve range taken before the equal scales were applied would
  // still have y 0 .. 1.
  EXPECT_EQ(st.CurveBox[1], st.GraphRange);
}

TEST_F(PlotDialogsTest, DefaultModeAsksForAStoredUserRangeAgain) {
  // A user range left in the settings is not reused silently: even in default mode the four fields
  // are asked, though no range menu appears.
  settings.RangeSetting = '3';
  script_.Choose("Graph with :", 1);
  for (int i = 0; i < 4; ++i) script_.Field("");
  EXPECT_TRUE(Before());
  EXPECT_EQ(settings.RangeSetting, '3');
  // The first automatic range taken from the empty fields.
  EXPECT_EQ(st.GraphRange, (RangeRecord{-1, 11, -0.5, 5.5}));
  EXPECT_TRUE(s_.ScreenContains(" xmin=-1.0     xmax= 1.1E+1"));
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(PlotDialogsTest, AcceptedUserRangeIsNotReplacedByThePointRanges) {
  script_.Choose("Graph with :", 2).Choose("Select option:", 3);
  for (const char* f : {"-2", "12", "-1", "6"}) script_.Field(f);
  // Drawn alone, the points span 0 .. 10 by 0 .. 5, which is narrower than the range entered; the
  // entered limits must stay and also become the curve's box.
  script_.Choose("Plot the measuring points :", 1).Choose("Plot the adjusted points:", 1);
  script_.Choose("Plot the fitted curve:", 3);
  EXPECT_TRUE(After());
  EXPECT_EQ(settings.RangeSetting, '3');
  EXPECT_EQ(st.GraphRange, (RangeRecord{-2, 12, -1, 6}));
  EXPECT_EQ(st.CurveBox[1], st.GraphRange);
}

TEST_F(PlotDialogsTest, SkipInTheRangeMenuEndsBeforeThePointMenus) {
  script_.Choose("Graph with :", 2).Choose("Select option:", 4);
  // Run after a fit, where the measured, adjusted and curve menus could all follow; the two boxes
  // counted below are the first question and the range menu.
  EXPECT_FALSE(After());
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(settings.RangeSetting, '4');
  EXPECT_TRUE(s_.ScriptDone());
}

}  // namespace
