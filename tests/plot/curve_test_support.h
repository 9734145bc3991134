// Shared set-up of the curve tracer tests: a compiled fitted function, the
// adjusted points of one function, a plot state of the full-size graph on the
// 640 x 480 screen, a recording polyline sink, and the frame-buffer checks
// against a true curve sampled in the test.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "core/expr/code_gen.h"
#include "core/expr/eval_state.h"
#include "core/expr/evaluator.h"
#include "core/matrix/float_vector.h"
#include "core/matrix/int_matrix.h"
#include "base/exit_handler.h"
#include "base/float_traits.h"
#include "platform/graphics.h"
#include "core/plot_geometry/curve_frame.h"
#include "core/plot_geometry/curve_function.h"
#include "core/plot_geometry/curve_polyline.h"
#include "core/plot_geometry/plot_state.h"
#include "support/eval_reset.h"

namespace curve_test {

// The spacing of Float numbers just above 1.
inline Extended FloatSpacingAtOne() {
  Extended e = 1;
  while (Float(1 + e / 2) != 1) e /= 2;
  return e;
}
// A relative tolerance of a few roundings to Float.
inline Extended FloatTolerance() { return 4 * FloatSpacingAtOne(); }

struct XY {
  Extended x, y;
};

// Every polyline a tracer finished, in order.
class RecordingSink : public PolylineSink {
 public:
  void Draw(const std::vector<PixelVertex>& vertices) override { lines.push_back(vertices); }
  std::vector<std::vector<PixelVertex>> lines;
};

// The full-size graph of the 640 x 480 screen: margins 75, 25, 10, 20, the
// box 539 x 449 pixels.
inline PlotState FullSizePlot(const RangeRecord& range) {
  PlotState st;
  st.MaxX = 639;
  st.MaxY = 479;
  st.PlotBox = {75, 25, 10, 20};
  st.GraphRange = range;
  st.PixelsPerUnitX = (639 - 75 - 25) / (range.xmax - range.xmin);
  st.PixelsPerUnitY = (479 - 10 - 20) / (range.ymax - range.ymin);
  return st;
}

class CurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEvalState();
    GraphicsActive = false;
    graphics::Init();
  }
  void TearDown() override {
    DiscardCompiledFunctions();
    GraphicsActive = false;
    std::feclearexcept(FE_ALL_EXCEPT);
  }

  // Compiles text (in x1, x2 and a1..ar) as function k with the fitted
  // parameters a.
  static void Function(const std::string& text, std::vector<Extended> a = {}, int k = 1) {
    const FunctionCompilation c = CompileFunctionText(text, 2, static_cast<int>(a.size()), FunctionTextSource{},
                                                      CompiledFunctions[static_cast<size_t>(k)]);
    ASSERT_TRUE(c.ok) << text << ": " << c.message;
    NoteCompiledFunction(k);
    for (size_t p = 0; p < a.size(); ++p) AVector[p + 1] = a[p];
  }

  // The adjusted points 1..m and `functions` functions through all of them
  // in this order.
  void Points(const std::vector<XY>& points, int functions = 1) { PointsInRow(points, {}, functions); }
  // The adjusted points 1..m and the row of point numbers of each function
  // (empty: 1..m).
  void PointsInRow(const std::vector<XY>& points, std::vector<int> row, int functions = 1) {
    adjusted_ = MakeFloatVector(2 * static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
      adjusted_[2 * i + 1] = points[i].x;
      adjusted_[2 * i + 2] = points[i].y;
    }
    if (row.empty())
      for (size_t i = 1; i <= points.size(); ++i) row.push_back(static_cast<int>(i));
    function_points_.Init(functions, static_cast<int>(row.size()) + 1);
    for (int k = 1; k <= functions; ++k)
      for (size_t j = 0; j < row.size(); ++j)
        *function_points_.ElemPtr(k, static_cast<int>(j) + 1) = static_cast<int16_t>(row[j]);
  }
  CurvePoints Row() const { return CurvePoints(adjusted_, function_points_, 1); }

  FloatVector adjusted_;
  IntMatrix function_points_;
};

// A frame buffer as the graph left it: the live one, or a copy taken while the
// graph was shown.
using Pixels = std::vector<uint8_t>;
inline int PixelOf(const Pixels& pixels, int x, int y) {
  if (x < 0 || y < 0 || x >= graphics::kWidth || y >= graphics::kHeight) return 0;
  return pixels[static_cast<size_t>(y * graphics::kWidth + x)];
}

// The light-blue pixels of the frame buffer (absolute coordinates).
inline std::vector<std::pair<int, int>> LightBluePixels(const Pixels& pixels = graphics::FramePixels()) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < graphics::kHeight; ++y)
    for (int x = 0; x < graphics::kWidth; ++x)
      if (PixelOf(pixels, x, y) == graphics::kLightBlue) out.emplace_back(x, y);
  return out;
}

// A true curve as screen positions (absolute, unrounded), sampled densely
// enough that neighbouring samples lie less than 0.05 pixel apart.
using ScreenSamples = std::vector<std::pair<Extended, Extended>>;

// The samples of the curve c(t), t in [t0, t1], on the screen of st.
inline ScreenSamples SampleCurve(const PlotState& st, const std::function<XY(Extended)>& c, Extended t0,
                                 Extended t1, int count) {
  ScreenSamples out;
  const RangeRecord& g = st.GraphRange;
  for (int i = 0; i <= count; ++i) {
    const XY p = c(t0 + (t1 - t0) * i / count);
    out.emplace_back(st.PlotBox.Left + st.PixelsPerUnitX * (p.x - g.xmin),
                     st.PlotBox.Top + st.PixelsPerUnitY * (g.ymax - p.y));
  }
  return out;
}

// The pixels within 1 pixel of some sample in both directions.
inline std::vector<char> NearMask(const ScreenSamples& samples) {
  std::vector<char> near(graphics::kWidth * graphics::kHeight, 0);
  for (const auto& [sx, sy] : samples)
    for (int y = static_cast<int>(std::ceil(sy - 1)); y <= static_cast<int>(std::floor(sy + 1)); ++y)
      for (int x = static_cast<int>(std::ceil(sx - 1)); x <= static_cast<int>(std::floor(sx + 1)); ++x)
        if (x >= 0 && y >= 0 && x < graphics::kWidth && y < graphics::kHeight) near[y * graphics::kWidth + x] = 1;
  return near;
}

// How many light-blue pixels lie farther than 1 pixel from the true curve.
inline int PixelsOffTheCurve(const ScreenSamples& truth, const Pixels& pixels = graphics::FramePixels()) {
  const std::vector<char> near = NearMask(truth);
  int off = 0;
  for (const auto& [x, y] : LightBluePixels(pixels)) off += !near[y * graphics::kWidth + x];
  return off;
}

// How many samples inside the rectangle (absolute, inclusive) have no
// light-blue pixel within 1.5 pixels in both directions: a gap in the drawn
// curve. (A drawn pixel lies within 1 pixel of the curve; the one nearest a
// given sample may lie a little farther.)
inline int SamplesNotCovered(const ScreenSamples& truth, int x1, int y1, int x2, int y2,
                             const Pixels& pixels = graphics::FramePixels()) {
  int missed = 0;
  for (const auto& [sx, sy] : truth) {
    if (sx < x1 || sx > x2 || sy < y1 || sy > y2) continue;
    bool covered = false;
    const int x1 = static_cast<int>(std::ceil(sx - 1.5L)), x2 = static_cast<int>(std::floor(sx + 1.5L));
    const int y1 = static_cast<int>(std::ceil(sy - 1.5L)), y2 = static_cast<int>(std::floor(sy + 1.5L));
    for (int y = y1; y <= y2 && !covered; ++y)
      for (int x = x1; x <= x2 && !covered; ++x) covered = PixelOf(pixels, x, y) == graphics::kLightBlue;
    missed += !covered;
  }
  return missed;
}

}  // namespace curve_test
