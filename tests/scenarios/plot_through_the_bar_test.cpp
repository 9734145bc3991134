// The "Plot" stage through the stage bar with York's straight line: settings
// chosen in a plot before the fit still hold after it, and the default plot
// after the fit reaches the graphics screen with a graph range holding every
// figure and the full-size box.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/float_traits.h"
#include "plot/layout.h"
#include "scenarios/plot_scenario.h"
#include "stages/plot/graphics_screen.h"
#include "stages/plot/plot_dialogs.h"
#include "stages/plot/plot_stage.h"
#include "stages/plot/plot_test_support.h"
#include "stages/program_main.h"
#include "support/pearson_york.h"

namespace scenario {
namespace {

using plot_test::Box;

using PlotThroughTheBar = PlotScenario;

TEST_F(PlotThroughTheBar, SettingsChosenBeforeTheFitHoldAfterIt) {
  EnterYork();
  AtBar('l');
  script_.Choose("Graph with :", 2).Choose("Select option:", 7).Choose("Select option:", 4);  // no grid, skip
  Fit();
  AtBar('l');
  script_.Choose("Graph with :", 2).Choose("Select option:", 1).Choose("Plot the measuring points :", 2);
  script_.Choose("Plot the adjusted points:", 3).Choose("Plot the fitted curve:", 3);
  EndGraph();
  Quit();
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(s_.ScriptDone());

  const std::string range = "automatic range;equal scales;user range;skip;;graph size...;";
  const std::vector<Box> want = {
      {"Graph with :;- measuring points.;;Plot settings:", "default;user..."},
      {"Select option:", range + "grid;axis numbers"},
      {"Select option:", range + "no grid;axis numbers"},
      {"Graph with :;- measuring points,;- adjusted points,;- approximated line.;;Plot settings:", "default;user..."},
      {"Select option:", range + "no grid;axis numbers"},
      {"Plot the measuring points :", "alone?;with error rectangles?;with error ellipses?;skip?"},
      {"Plot the adjusted points:", "alone?;with error rectangles?;with error ellipses?;skip?;;point connections"},
      {"Plot the fitted curve:",
       "as a function of the 1-st variable?;as a function of the 2-nd variable?;as \"any\" curve?;skip?;"
       "  choose the curve range?"},
  };
  EXPECT_EQ(script_.Boxes(), want);
  EXPECT_EQ(PlotSettings().RangeSetting, '1');
  EXPECT_FALSE(PlotSettings().ShowGrid);
}

// Default settings after York's fit: the graph range holds every measuring
// point with its error rectangle (bars 1/sqrt(w)) and every adjusted point
// with its error ellipse (bars from the adjusted-point covariances), computed
// here from the data and the published line.
TEST_F(PlotThroughTheBar, DefaultPlotAfterTheFitReachesTheGraphicsScreenWithEveryFigureInRange) {
  EnterYork();
  Fit();
  Quit();
  ASSERT_EQ(ProgramMain(), 0);

  PlotState st;
  bool draw = false;
  script_.Choose("Graph with :", 1);
  ASSERT_TRUE(WithPlotArguments(CurrentStageFlags(), [&](const PlotInput& in) {
    draw = PlotDialogs(st, in, PlotSettings());
  }));
  EXPECT_TRUE(draw);
  EXPECT_TRUE(s_.ScriptDone());

  using namespace pearson_york;
  const Independent ref = Compute();
  long double xmin = ref.adjusted[0], xmax = xmin, ymin = ref.adjusted[1], ymax = ymin;
  auto hold = [&](long double x, long double y, long double sx, long double sy) {
    xmin = std::min(xmin, x - sx);
    xmax = std::max(xmax, x + sx);
    ymin = std::min(ymin, y - sy);
    ymax = std::max(ymax, y + sy);
  };
  for (int i = 0; i < 10; ++i) {
    hold(kX[i], kY[i], 1 / std::sqrt(kWx[i]), 1 / std::sqrt(kWy[i]));
    hold(ref.adjusted[2 * i], ref.adjusted[2 * i + 1], std::sqrt(ref.C[2 * i][2 * i]),
         std::sqrt(ref.C[2 * i + 1][2 * i + 1]));
  }
  const double tol = kFloatSize == 4 ? 2e-6 : 1e-7;
  EXPECT_NEAR(static_cast<double>(Extended(st.GraphRange.xmin)), static_cast<double>(xmin), tol);
  EXPECT_NEAR(static_cast<double>(Extended(st.GraphRange.xmax)), static_cast<double>(xmax), tol);
  EXPECT_NEAR(static_cast<double>(Extended(st.GraphRange.ymin)), static_cast<double>(ymin), tol);
  EXPECT_NEAR(static_cast<double>(Extended(st.GraphRange.ymax)), static_cast<double>(ymax), tol);
  EXPECT_EQ(st.CurveBox[1], st.GraphRange);
  // The box of the dialogs at full size, then that of the graphics screen.
  EXPECT_EQ(st.PlotBox, (PlotBoxRecord{66, 33, 15, 15}));
  ReadScreenGeometry(st);
  FinalLayout(st, PlotSettings());
  EXPECT_EQ(st.PlotBox, (PlotBoxRecord{75, 25, 10, 20}));
}

}  // namespace
}  // namespace scenario
