// The whole plot: the dimension test, the text screen given back as it was,
// the settings kept from one plot to the next, and the graphics screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "stages/plot/plot_graph.h"
#include "stages/plot/plot_test_support.h"

namespace {

using plot_test::Box;
using plot_test::Points;

// What the caller had on the screen before the plot.
struct TextScreen {
  // Filled row by row from the top left, so two snapshots compare place by place.
  std::vector<crt::Cell> cells;
  int x = 0, y = 0;
  uint8_t attr = 0;
  static TextScreen Take(const headless::Session& s) {
    TextScreen t;
    for (int row = 1; row <= crt::kScreenRows; ++row)
      for (int col = 1; col <= crt::kScreenCols; ++col) t.cells.push_back(s.CellAt(col, row));
    t.x = crt::WhereX();
    t.y = crt::WhereY();
    t.attr = crt::TextAttr();
    return t;
  }
  void ExpectSame(const TextScreen& o) const {
    EXPECT_TRUE(cells == o.cells) << "screen cells differ";
    EXPECT_EQ(x, o.x);
    EXPECT_EQ(y, o.y);
    EXPECT_EQ(attr, o.attr);
  }
};

class PlotGraphTest : public plot_test::PlotTest {
 protected:
  // The base call comes first because it resets the settings and sets the window that the clearing
  // and writing below use. The text is written in 0x70, then the attribute becomes 0x74 and the
  // cursor leaves the end of the text, so a plot that brings back only the cells fails the
  // comparison.
  void SetUp() override {
    PlotTest::SetUp();
    crt::SetTextAttr(0x70);
    crt::ClrScr();
    for (int i = 0; i < 5; ++i) crt::WriteLn("a line of the stage before the plot " + std::to_string(i));
    crt::SetTextAttr(0x74);
    crt::GotoXY(9, 7);
  }
  Points measured{{{0, 0, 1, 0.5}, {10, 5, 1, 0.5}}};
};

TEST_F(PlotGraphTest, OtherDimensionsGetOneBoxAndAnAutomaticRange) {
  // Starts away from '1', so the last check on it shows that the refusal itself put the range back
  // to automatic.
  PlotSettings().RangeSetting = '3';
  PlotInput in = measured.Before();
  in.d = 3;
  const TextScreen before = TextScreen::Take(s_);
  script_.Choose("Sorry", 1);
  PlotGraph(in);
  EXPECT_EQ(script_.Boxes(), (std::vector<Box>{{"Sorry, the number of dimensions is different from 2.", "OK"}}));
  EXPECT_EQ(PlotSettings().RangeSetting, '1');
  TextScreen::Take(s_).ExpectSame(before);
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(PlotGraphTest, SettingsLastFromOnePlotToTheNext) {
  const TextScreen before = TextScreen::Take(s_);
  const int mouse = s_.MouseShowCount();
  // Positions count the blank entry of the list expected below: 7 is the grid line, 6 the size,
  // which asks for the two fields, and 4 is skip, which ends the dialog without a graph.
  script_.Choose("Graph with :", 2).Choose("Select option:", 7).Choose("Select option:", 6);
  script_.Field("50").Field("60").Choose("Select option:", 4);
  PlotGraph(measured.Before());
  TextScreen::Take(s_).ExpectSame(before);
  EXPECT_EQ(s_.MouseShowCount(), mouse);

  script_.Choose("Graph with :", 2).Choose("Select option:", 4);
  PlotGraph(measured.Before());
  // Four boxes come from the first plot (fields are not noted) and two from the second, so index 5
  // is the second plot's option list.
  ASSERT_EQ(script_.Boxes().size(), 6u);
  EXPECT_EQ(script_.Boxes()[5].options,
            "automatic range;equal scales;user range;skip;;graph size...;no grid;axis numbers");
  EXPECT_EQ(PlotSettings().WidthPercent, 50);
  EXPECT_EQ(PlotSettings().HeightPercent, 60);
  EXPECT_EQ(PlotSettings().RangeSetting, '4');
  TextScreen::Take(s_).ExpectSame(before);

  // Skip stays stored: the next plot in default mode draws nothing either.
  script_.Choose("Graph with :", 1);
  // No EndGraph step is queued, because no graph should wait for a key.
  PlotGraph(measured.Before());
  EXPECT_EQ(script_.Boxes().size(), 7u);
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(PlotGraphTest, AGraphIsShownOnTheGraphicsScreenAndTheTextScreenComesBack) {
  const TextScreen before = TextScreen::Take(s_);
  script_.Choose("Graph with :", 1).EndGraph();
  PlotGraph(measured.Before());
  EXPECT_FALSE(GraphicsActive);
  TextScreen::Take(s_).ExpectSame(before);
  // Choosing 1 goes straight to the graph, with no option list in between.
  EXPECT_EQ(script_.Boxes().size(), 1u);
}

}  // namespace
