// Polylines on the graphics screen: a line towards a vertex whose pixel
// coordinate does not fit 16 bits is cut at the viewport edge and keeps its
// direction.
#include "plot/curve_polyline.h"
#include "stages/plot/viewport_sink.h"

#include <gtest/gtest.h>

#include "stages/plot/curve_pixels.h"

namespace curve_test {
namespace {

class ViewportSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics::Init();
    graphics::SetColor(graphics::kLightBlue);
    graphics::SetViewport(100, 100, 299, 199, true);  // 200 x 100 pixels
  }
  static void Draw(std::vector<PixelVertex> vertices) {
    ViewportSink sink;
    sink.Draw(vertices);
  }
};

// From (50, 50) towards (50 + 1E6, 50 - 2E6): down 2 rows per column, out
// through the top edge at column 75.
TEST_F(ViewportSinkTest, FarVertexKeepsTheDirectionOfTheLine) {
  Draw({{50, 50}, {50 + 1E6L, 50 - 2E6L}});
  for (int t = 0; t <= 25; t += 5) EXPECT_EQ(graphics::PixelAt(150 + t, 150 - 2 * t), graphics::kLightBlue) << t;
  EXPECT_EQ(LightBluePixels().size(), 51u);  // one pixel a row, rows 100 .. 150
}

TEST_F(ViewportSinkTest, LineBetweenTwoFarVerticesIsCutAtBothEdges) {
  Draw({{-1E9L, 40}, {1E12L, 40}});
  EXPECT_EQ(LightBluePixels().size(), 200u);
  for (int x = 100; x <= 299; ++x) EXPECT_EQ(graphics::PixelAt(x, 140), graphics::kLightBlue) << x;

  graphics::ClearDevice();
  Draw({{-1E9L, -5}, {1E9L, -7}, {1E9L, 1E9L}});  // above the viewport, then right of it
  EXPECT_TRUE(LightBluePixels().empty());
}

// A vertex within 16 bits is drawn as given; the screen clips it.
TEST_F(ViewportSinkTest, VerticesWithinSixteenBitsAreDrawnAsGiven) {
  Draw({{-32768, 20}, {32767, 20}, {32767, 21}});
  EXPECT_EQ(LightBluePixels().size(), 200u);
  EXPECT_EQ(graphics::PixelAt(100, 120), graphics::kLightBlue);
}

}  // namespace
}  // namespace curve_test
