// The curve tracer tests on the graph: a fixture with a fresh graphics
// screen, and the frame-buffer checks against a true curve sampled in the
// test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "console/console.h"
#include "platform/graphics.h"
#include "plot/curve_test_support.h"
#include "plot/plot_state.h"

namespace curve_test {

// The curve tests with the graphics screen cleared and no graph shown.
class CurveDrawTest : public CurveTest {
 protected:
  void SetUp() override {
    CurveTest::SetUp();
    GraphicsActive = false;
    graphics::Init();
  }
  void TearDown() override {
    GraphicsActive = false;
    CurveTest::TearDown();
  }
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
