// The whole graph in the frame buffer: every element in its colour, later
// elements over earlier ones, what is drawn before a fit, the point styles,
// and the points left out under a user range.
//
// The range 0 .. 7 on both axes keeps its bounds (up to 1E-9) and the full-size
// box 75, 25, 10, 20: a point (x, y) stands at column 75 + Round(77 x) and row
// 10 + Round(449 / 7 * (7 - y)), and a standard deviation s is 77 s pixels
// in x and 64.14 s in y. The data avoid positions at half pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "expr/function_text.h"
#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "stages/plot/draw_graph.h"
#include "stages/plot/frame_snapshot.h"
#include "stages/plot/graphics_screen.h"
#include "support/eval_reset.h"

namespace {

namespace g = graphics;
using plot_test::Frame;
using plot_test::Ink;
using plot_test::Rect;

int Column(double x) { return 75 + static_cast<int>(std::nearbyint(539.0 / 7 * x)); }
int Row(double y) { return 10 + static_cast<int>(std::nearbyint(449.0 / 7 * (7 - y))); }

struct PointData {
  double x, y, var_x, var_y, cov;
};

class Graph : public ::testing::Test {
 protected:
  // The fitted curve of every graph after a fit: the line y = 6.25.
  void SetUp() override {
    ResetEvalState();
    const FunctionCompilation c =
        CompileFunctionText("x2-6.25+0*x1", 2, 0, FunctionTextSource{}, CompiledFunctions[1]);
    ASSERT_TRUE(c.ok) << c.message;
    NoteCompiledFunction(1);
  }
  void TearDown() override { DiscardCompiledFunctions(); }

  // Measuring point i and adjusted point i with their covariance blocks.
  void SetPoints(const std::vector<PointData>& measured, const std::vector<PointData>& adjusted) {
    m_ = static_cast<int>(measured.size());
    auto fill = [this](const std::vector<PointData>& points, FloatVector& v, FloatMatrix& cov) {
      v = MakeFloatVector(2 * m_);
      cov.Init(2 * m_, 2 * m_);
      for (int i = 1; i <= m_; ++i) {
        const PointData& p = points[static_cast<size_t>(i - 1)];
        v[static_cast<size_t>(2 * i - 1)] = p.x;
        v[static_cast<size_t>(2 * i)] = p.y;
        *cov.ElemPtr(2 * i - 1, 2 * i - 1) = p.var_x;
        *cov.ElemPtr(2 * i, 2 * i) = p.var_y;
        *cov.ElemPtr(2 * i - 1, 2 * i) = p.cov;
        *cov.ElemPtr(2 * i, 2 * i - 1) = p.cov;
      }
    };
    fill(measured, measured_, measured_cov_);
    fill(adjusted, adjusted_, adjusted_cov_);
    function_points_.Init(1, m_ + 1);
    for (int i = 1; i <= m_; ++i) *function_points_.ElemPtr(1, i) = static_cast<int16_t>(i);
  }

  void Draw(bool results) {
    g::Init();
    st_ = PlotState{};
    st_.GraphRange = {0, 7, 0, 7};
    st_.AllocatePixels(m_);
    const PlotInput in{m_, 2, measured_, adjusted_, measured_cov_, adjusted_cov_, function_points_, 1, results, dir_};
    DrawGraph(st_, in, settings_);
    frame_ = Frame();
  }

  // The eight pixels round (x, y).
  std::vector<int> Ring(int x, int y) const {
    std::vector<int> colours;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) colours.push_back(frame_.At(x + dx, y + dy));
    return colours;
  }
  static std::vector<int> All(int colour) { return std::vector<int>(8, colour); }

  std::set<int> Colours() const {
    std::set<int> found;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) found.insert(frame_.At(x, y));
    return found;
  }

  int m_ = 0;
  FloatVector measured_, adjusted_;
  FloatMatrix measured_cov_, adjusted_cov_;
  IntMatrix function_points_;
  std::string dir_;
  PlotSettingsRecord settings_;
  PlotState st_;
  Frame frame_;
};

// Three points: the first joined upwards to its adjusted point, the second to
// the right, the third with a rectangle as small as its marker. The fitted
// curve is the line y = 6.25 (row 10 + 449/7 * 0.75 = 58.1), above every
// other element and between two grid rows (42 and 74).
class GraphAfterAFit : public Graph {
 protected:
  void SetUp() override {
    SetPoints({{2, 2, 0.04, 0.09, 0}, {5, 5, 0.01, 0.01, 0}, {4, 1, 0.013 * 0.013, 0.0156 * 0.0156, 0}},
              {{2, 3.6, 0.04, 0.01, 0.01}, {6, 5, 0.01, 0.04, -0.01}, {4, 1.5, 0, 0, 0}});
    Graph::SetUp();
  }
};

TEST_F(GraphAfterAFit, LayoutAndBackground) {
  Draw(true);
  EXPECT_EQ(st_.PlotBox.Left, 75);
  EXPECT_EQ(st_.PlotBox.Right, 25);
  EXPECT_EQ(st_.PlotBox.Top, 10);
  EXPECT_EQ(st_.PlotBox.Bottom, 20);
  EXPECT_NEAR(Extended(st_.GraphRange.xmin), 0, 1E-6);
  EXPECT_NEAR(Extended(st_.GraphRange.xmax), 7, 1E-6);
  EXPECT_EQ(st_.MeasuredPixelX[1], Column(2));
  EXPECT_EQ(st_.MeasuredPixelY[1], Row(2));
  // The background is pixel value 0 shown light grey.
  EXPECT_EQ(g::GetBkColor(), g::kLightGray);
  EXPECT_EQ(frame_.At(620, 300), 0);
  EXPECT_EQ(g::DisplayRgb(0), g::StandardRgb(g::kLightGray));
}

TEST_F(GraphAfterAFit, EveryElementInItsColour) {
  Draw(true);
  // The light-red frame on the screen's border at full size.
  for (const auto& [x, y] :
       {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 0}, {0, 240}, {639, 240}, {320, 479}})
    EXPECT_EQ(frame_.At(x, y), g::kLightRed) << x << "," << y;
  // Blue axes with their arrow heads: x axis on row 459 to column 614, y axis
  // on column 75 from row 10.
  for (const auto& [x, y] : {std::pair{300, 459}, {614, 459}, {608, 457}, {75, 200}, {75, 10}, {73, 15},
                             {77, 15}})
    EXPECT_EQ(frame_.At(x, y), g::kBlue) << x << "," << y;
  // Light-red rectangles: 15 x 19 pixels round the first point, 8 x 6 round
  // the second.
  for (const auto& [x, y] : {std::pair{229 + 15, 331}, {229 - 15, 331}, {229, 331 + 19}, {229, 331 - 19},
                             {460 - 8, 138}, {460, 138 + 6}, {460, 138 - 6}, {229 + 15, 331 + 19}})
    EXPECT_EQ(frame_.At(x, y), g::kLightRed) << x << "," << y;
  // Light-green ellipses: the extent of a 1-sigma ellipse along x is the
  // standard deviation of x (0.2 * 77 = 15.4 and 0.1 * 77 = 7.7 pixels), along
  // y that of y (0.1 * 64.14 = 6.4, 0.2 * 64.14 = 12.8).
  const Ink e1 = frame_.InkOf(g::kLightGreen, {229 - 25, 228 - 15, 229 + 25, 228 + 15});
  EXPECT_GT(e1.count, 30);
  EXPECT_NEAR(e1.x1, 229 - 15.4, 1.5);
  EXPECT_NEAR(e1.x2, 229 + 15.4, 1.5);
  EXPECT_NEAR(e1.y1, 228 - 6.4, 1.5);
  EXPECT_NEAR(e1.y2, 228 + 6.4, 1.5);
  const Ink e2 = frame_.InkOf(g::kLightGreen, {537 - 20, 138 - 20, 537 + 20, 138 + 20});
  EXPECT_NEAR(e2.x1, 537 - 7.7, 1.5);
  EXPECT_NEAR(e2.y2, 138 + 12.8, 1.5);
  // Yellow dotted connections, every other pixel from the measuring point
  // (the ends lie under the markers).
  for (int k = 2; k <= 101; ++k)
    EXPECT_EQ(frame_.At(229, 331 - k) == g::kYellow, k % 2 == 0) << "offset " << k;
  for (int k = 2; k <= 75; ++k)
    EXPECT_EQ(frame_.At(460 + k, 138) == g::kYellow, k % 2 == 0) << "offset " << k;
  // Magenta markers of the measuring points, green ones of the adjusted points.
  EXPECT_EQ(Ring(229, 331), All(g::kMagenta));
  EXPECT_EQ(Ring(460, 138), All(g::kMagenta));
  EXPECT_EQ(Ring(229, 228), All(g::kGreen));
  EXPECT_EQ(Ring(537, 138), All(g::kGreen));
  EXPECT_EQ(Ring(383, 363), All(g::kGreen));
  // The light-blue curve across the box on row 58.
  const Ink curve = frame_.InkOf(g::kLightBlue, {0, 0, 639, 479});
  EXPECT_EQ(curve.y1, 58);
  EXPECT_EQ(curve.y2, 58);
  EXPECT_LE(curve.x1, 76);
  EXPECT_GE(curve.x2, 613);
  // Nothing else: background, grid, and these colours.
  EXPECT_EQ(Colours(), (std::set<int>{0, g::kBlue, g::kGreen, g::kMagenta, g::kDarkGray, g::kLightBlue,
                                      g::kLightGreen, g::kLightRed, g::kYellow}));
}

TEST_F(GraphAfterAFit, LaterElementsLieOverEarlierOnes) {
  Draw(true);
  // The connection crosses the right side of the second rectangle 8 pixels
  // from the point, where its pattern sets a pixel.
  EXPECT_EQ(frame_.At(460 + 8, 138), g::kYellow);
  // The third rectangle (half-sides 1) lies under the marker.
  EXPECT_EQ(Ring(383, 395), All(g::kMagenta));
  // The second connection sets the pixel left of the adjusted point (offset
  // 76); the green marker covers it.
  EXPECT_EQ(frame_.At(537 - 1, 138), g::kGreen);
  // The zero covariance of the third adjusted point collapses its ellipse
  // onto the point, where the connection ends (offset 32, set).
  EXPECT_EQ(frame_.At(383, 363), g::kYellow);
}

TEST_F(GraphAfterAFit, CurvesAreTracedInTheirBoxesWithTheFunctionNamed) {
  PlotFunctionCount = 0;
  CurrentFunction = 0;
  Draw(true);
  EXPECT_EQ(PlotFunctionCount, 1);
  EXPECT_EQ(PlotCurrentFunction, 0);
  EXPECT_EQ(CurrentFunction, 1);
  // Without a chosen curve range the curve box is the rounded graph range.
  EXPECT_EQ(st_.CurveBox[1].xmin, st_.GraphRange.xmin);
  EXPECT_EQ(st_.CurveBox[1].ymax, st_.GraphRange.ymax);
}

TEST_F(GraphAfterAFit, BeforeAFitOnlyAxesFrameAndMeasuringPoints) {
  settings_.ShowConnections = true;
  settings_.AdjustedStyle = '3';
  PlotFunctionCount = 0;
  Draw(false);
  EXPECT_EQ(Colours(), (std::set<int>{0, g::kBlue, g::kMagenta, g::kDarkGray, g::kLightRed}));
  EXPECT_EQ(Ring(229, 331), All(g::kMagenta));
  EXPECT_EQ(frame_.At(229 + 15, 331), g::kLightRed);
  EXPECT_EQ(PlotFunctionCount, 0);
}

TEST_F(GraphAfterAFit, PointsAloneHaveLightMarkers) {
  settings_.MeasuredStyle = '1';
  settings_.AdjustedStyle = '1';
  Draw(true);
  EXPECT_EQ(Ring(229, 331), All(g::kLightRed));
  EXPECT_EQ(Ring(229, 228), All(g::kLightGreen));
  EXPECT_NE(frame_.At(229 + 15, 331), g::kLightRed);  // no rectangle
  EXPECT_EQ(frame_.Count(g::kLightGreen), 3 * 8);     // the markers, no ellipse
  EXPECT_EQ(frame_.Count(g::kMagenta) + frame_.Count(g::kGreen), 0);
  EXPECT_GT(frame_.Count(g::kYellow), 0);
}

TEST_F(GraphAfterAFit, ASkippedPointSetHasNoFiguresMarkersOrConnections) {
  settings_.AdjustedStyle = '4';
  Draw(true);
  EXPECT_EQ(frame_.Count(g::kYellow), 0);
  EXPECT_EQ(frame_.Count(g::kGreen), 0);
  EXPECT_EQ(frame_.Count(g::kLightGreen), 0);
  EXPECT_EQ(Ring(229, 331), All(g::kMagenta));

  settings_.AdjustedStyle = '3';
  settings_.MeasuredStyle = '4';
  Draw(true);
  EXPECT_EQ(frame_.Count(g::kYellow), 0);
  EXPECT_EQ(frame_.Count(g::kMagenta), 0);
  EXPECT_EQ(frame_.Count(g::kLightRed, {1, 1, 638, 478}), 0);  // only the frame
  EXPECT_EQ(Ring(229, 228), All(g::kGreen));
}

TEST_F(GraphAfterAFit, ConnectionsCanBeSwitchedOff) {
  settings_.ShowConnections = false;
  Draw(true);
  EXPECT_EQ(frame_.Count(g::kYellow), 0);
}

// Under a user range: the first point inside, the second on the left edge
// (x = 0 is column 75), the third right of the box (column 629).
class GraphUnderAUserRange : public Graph {
 protected:
  void SetUp() override {
    settings_.RangeSetting = '3';
    SetPoints({{3, 3, 0.01, 0.01, 0}, {0, 4, 0.01, 0.01, 0}, {7.2, 2, 0.01, 0.01, 0}},
              {{3.6, 3.3, 0.01, 0.01, 0}, {0.6, 4, 0.01, 0.01, 0}, {6.4, 2, 0.01, 0.01, 0}});
    Graph::SetUp();
  }
};

TEST_F(GraphUnderAUserRange, PointsOnTheEdgeOrOutsideAreNotDrawn) {
  Draw(true);
  ASSERT_EQ(st_.MeasuredPixelX[2], 75);
  ASSERT_EQ(st_.MeasuredPixelX[3], 629);
  // Only the first measuring point has its marker and rectangle.
  EXPECT_EQ(frame_.Count(g::kMagenta), 8);
  EXPECT_EQ(Ring(306, 267), All(g::kMagenta));
  EXPECT_EQ(frame_.Count(g::kLightRed, {1, 1, 638, 478}), frame_.Count(g::kLightRed, {290, 250, 322, 283}));
  // All three adjusted points are inside.
  EXPECT_EQ(Ring(352, 247), All(g::kGreen));
  EXPECT_EQ(Ring(Column(0.6), 202), All(g::kGreen));
  EXPECT_EQ(Ring(Column(6.4), 331), All(g::kGreen));
  // Only the connection with both ends inside.
  const Ink yellow = frame_.InkOf(g::kYellow);
  EXPECT_GT(yellow.count, 10);
  EXPECT_GE(yellow.x1, 306);
  EXPECT_LE(yellow.x2, 352);
}

TEST_F(GraphUnderAUserRange, FiguresAreCutAtTheBox) {
  // The first rectangle 2 units wide reaches beyond the right side.
  SetPoints({{6.4, 3, 1, 0.01, 0}}, {{6.6, 3, 0.01, 0.01, 0}});
  Draw(true);
  const Ink red = frame_.InkOf(g::kLightRed, {1, 1, 638, 478});
  EXPECT_GT(red.count, 0);
  EXPECT_EQ(red.x2, 613);  // the cut edges end one pixel inside the box
}

TEST(DrawGraphAndWait, TheGraphStaysUntilTheUserEndsIt) {
  headless::Session s;
  FloatVector points = MakeFloatVector(2);
  points[1] = 1, points[2] = 1;
  FloatMatrix cov(2, 2);
  IntMatrix function_points;
  function_points.Init(1, 2);
  *function_points.ElemPtr(1, 1) = 1;
  std::string dir;
  PlotState st;
  st.GraphRange = {0, 2, 0, 2};
  st.AllocatePixels(1);
  const PlotInput in{1, 2, points, points, cov, cov, function_points, 1, false, dir};
  g::Init();
  bool shown = false;
  s.Wait(50).KeyWhen(
      [&] {
        shown = g::PixelAt(0, 0) == g::kLightRed && g::PixelAt(300, 459) == g::kBlue;
        return true;
      },
      '\r');
  DrawGraphAndWait(st, in, PlotSettingsRecord{});
  EXPECT_TRUE(shown);
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_FALSE(st.GraphSaved);
}

}  // namespace
