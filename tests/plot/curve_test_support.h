// Shared set-up of the curve tracer tests: a compiled fitted function, the
// adjusted points of one function, a plot state of the full-size graph on the
// 640 x 480 screen and a recording polyline sink.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/base/exit_handler.h"
#include "platform/base/float_traits.h"
#include "plot/curve_frame.h"
#include "plot/curve_function.h"
#include "plot/curve_polyline.h"
#include "plot/plot_state.h"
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
  void SetUp() override { ResetEvalState(); }
  void TearDown() override {
    DiscardCompiledFunctions();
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

}  // namespace curve_test
