// How a "Plot" stage ends other than with a graph, through the stage bar: a
// problem of three dimensions gets one box, a run-time error while a curve is
// traced ends the program through the plot's report, and a confirmed quit in
// a plot dialog ends it without one.
#include <string>

#include "console/message_box.h"
#include "platform/base/run_time_error.h"
#include "plot/plot_settings.h"
#include "scenarios/plot_scenario.h"
#include "stages/program_main.h"
#include "text/number_text.h"

namespace scenario {
namespace {

using plot_test::Box;
using PlotExits = PlotScenario;

// A user range accepted in a plot of York's line stays the range setting; a
// problem of three dimensions entered afterwards is refused with one box, and
// the setting becomes the automatic range.
TEST_F(PlotExits, ThreeDimensionsGetOneBoxAndTheAutomaticRange) {
  EnterYork();
  AtBar('l');
  script_.Choose("Graph with :", 2).Choose("Select option:", 3);  // user range
  for (int field = 0; field < 4; ++field) script_.Field("");     // each bound automatic
  script_.Choose("Plot the measuring points :", 2);
  EndGraph();
  char kept = 0;
  AtBar('b', [&kept] { kept = PlotSettings().RangeSetting; });
  Put("space/basedata.dat", "3 4 1 1\n");
  Put("space/points.dat", "0 0 0\n1 2 3\n2 3 1\n3 1 2\n");
  Put("space/errors.dat", "1 1 1\n1 1 1\n1 1 1\n1 1 1\n");
  Choose("basedata.dat file?", 4);
  Type(" Enter file name : ", "space/basedata.dat");
  Choose("(overwrite basedata.dat file)", 1);  // "No"
  AtBar('p');
  Choose("points.dat file", 4);
  Type(" Enter file name : ", "space/points.dat");
  Choose("(overwrite points.dat file)", 1);
  AtBar('e');
  Choose("measuring uncertainties only", 1);
  Choose("errors.dat file", 4);
  Type(" Enter file name : ", "space/errors.dat");
  Choose("(overwrite errors.dat file)", 1);
  AtBar('l');
  script_.Choose("Sorry", 1);
  bool graph_shown = false;
  AtBar('q', [this, &graph_shown] { graph_shown = graph_shown || s_.GraphicsShown(); });
  s_.Enter();
  ASSERT_EQ(ProgramMain(), 0);
  ASSERT_TRUE(s_.ScriptDone()) << s_.ScreenText();

  EXPECT_EQ(kept, '3');
  ASSERT_GE(script_.Boxes().size(), 3u);
  EXPECT_EQ(script_.Boxes().back(), (Box{"Sorry, the number of dimensions is different from 2.", "OK"}));
  EXPECT_EQ(PlotSettings().RangeSetting, '1');
  EXPECT_FALSE(graph_shown);
}

// Four straight lines through three points each; the third carries a term
// exp(12000 (x1 - 2)) that is 0 at its points (x1 <= 1) and overflows beyond
// x1 = 2.95, inside the graph range of the other lines' points (x1 up to 4):
// the third curve, traced on to the box's side, ends the program.
TEST_F(PlotExits, AnOverflowWhileTheThirdOfFourCurvesIsTracedEndsTheProgram) {
  Put("data/basedata.dat", "2 12 4 8\n");
  Put("data/function.1", " a1+a2*x1-x2\r\n");
  Put("data/function.2", " a3+a4*x1-x2\r\n");
  Put("data/function.3", " a5+a6*x1-x2+EXP(12000*(x1-2))\r\n");
  Put("data/function.4", " a7+a8*x1-x2\r\n");
  Put("data/points.dat",
      "0 1\n1 2.1\n2 2.9\n2 0\n3 0.9\n4 2.1\n0 3\n0.5 3.6\n1 4.1\n1 5\n2 5.4\n3 6.1\n");
  std::string errors;
  for (int i = 0; i < 12; ++i) errors += "0.1 0.1\n";
  Put("data/errors.dat", errors);
  Put("data/whichpnt.dat", "1-3\n4-6\n7-9\n10-12\n");
  Put("data/params.dat", "1\n1\n-2\n1\n3\n1\n4\n0.5\n");
  s_.Key('b');
  Choose("basedata.dat file?", 3);
  Type(" Enter user directory name: ", "data");
  AtBar('f');
  for (int k = 1; k <= 4; ++k) {
    Choose("Enter the " + OrdinalText(k) + " function from:", 3);
    if (k < 4) Press("Press any key", ' ');
  }
  AtBar('p');
  Choose("points.dat file", 3);
  AtBar('e');
  Choose("measuring uncertainties only", 1);
  Choose("errors.dat file", 3);
  AtBar('w');
  Choose("Enter vector connecting functions with points  from:", 3);
  AtBar('i');
  Choose("params.dat file", 3);
  Fit();
  AtBar('l');
  script_.Choose("Graph with :", 1);
  // The report waits for Enter on the text screen.
  bool text_screen_at_the_wait = false;
  s_.KeyWhen([this, &text_screen_at_the_wait] {
    if (!s_.ScreenContains(" Program terminated.  <Enter>")) return false;
    text_screen_at_the_wait = !s_.GraphicsShown() && !GraphicsActive && s_.ScreenContains("Base  Func");
    return true;
  }, '\r');
  s_.KeyWhen([] { return true; }, '\r');  // not read: the program has ended
  const int status = ProgramMain();
  EXPECT_TRUE(text_screen_at_the_wait);
  EXPECT_FALSE(s_.ScriptDone());

  // The report from row 20 of the output window (screen row 21) on, over
  // the text screen as it stood.
  const std::string lines[] = {"              Plot error!!!",
                               "  Floating point overflow when calculating 3-rd function value.",
                               " Program terminated.  <Enter>"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s_.Row(21 + i).substr(0, lines[i].size()), lines[i]);
  // A fault is not reported as success: the status is its code.
  EXPECT_EQ(status, kFloatOverflow);
}

TEST_F(PlotExits, AConfirmedQuitInAPlotDialogEndsWithoutAReport) {
  EnterYork();
  Fit();
  AtBar('l');
  script_.Choose("Graph with :", 2);
  Press("Select option:", 27);
  Choose("realy want to quit", 2);  // "Yes"
  s_.KeyWhen([] { return true; }, '\r');  // not read: the program has ended
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_FALSE(s_.ScriptDone());
  EXPECT_FALSE(s_.ScreenContains("Plot error"));
  EXPECT_FALSE(s_.ScreenContains("<Enter>"));
  EXPECT_FALSE(s_.GraphicsShown());
}

}  // namespace
}  // namespace scenario
