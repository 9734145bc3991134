// The message box over a graph: drawn on the graphics screen, answered with
// a key or the left button, and the picture under it put back.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

namespace {

std::vector<int> Pixels() {
  std::vector<int> out;
  out.reserve(graphics::kWidth * graphics::kHeight);
  for (int y = 0; y < graphics::kHeight; ++y)
    for (int x = 0; x < graphics::kWidth; ++x) out.push_back(graphics::PixelAt(x, y));
  return out;
}

// A graph-like picture: stripes of every colour, and a plot viewport.
void DrawPicture() {
  graphics::Init();
  for (int y = 0; y < graphics::kHeight; ++y) {
    graphics::SetColor(y % 16);
    graphics::Line(0, y, graphics::kWidth - 1, y);
  }
  graphics::SetViewport(40, 30, 600, 440, true);
}

struct GraphShown {
  GraphShown() { GraphicsActive = true; }
  ~GraphShown() { GraphicsActive = false; }
};

}  // namespace

TEST(GraphMessage, DrawsTheBoxAndPutsThePictureBack) {
  headless::Session s;
  DrawPicture();
  const std::vector<int> before = Pixels();
  const std::string shown = "Curve beyond domain. Try to change the plot range.";
  graphics::SetTextSize(4);
  const int w = graphics::TextWidth(shown) + 8;
  const int h = graphics::TextHeight(shown) + 8;
  const int x1 = (639 - w) / 2, y1 = 239;

  bool looked = false;
  s.Wait(10).KeyWhen(
      [&] {
        looked = true;
        EXPECT_EQ(graphics::PixelAt(x1, y1), graphics::kYellow);          // outer frame
        EXPECT_EQ(graphics::PixelAt(x1 + w, y1 + h), graphics::kYellow);
        EXPECT_EQ(graphics::PixelAt(x1 + 1, y1 + 1), graphics::kBlue);    // filled inside
        EXPECT_EQ(graphics::PixelAt(x1 + 2, y1 + 2), graphics::kYellow);  // inner frame
        EXPECT_EQ(graphics::PixelAt(x1 + w - 1, y1 + h - 1), graphics::kBlue);
        EXPECT_EQ(graphics::PixelAt(x1 - 1, y1), before[y1 * 640 + x1 - 1]);  // outside untouched
        int yellow_inside = 0;
        for (int y = y1 + 3; y < y1 + h - 2; ++y)
          for (int x = x1 + 3; x < x1 + w - 2; ++x)
            yellow_inside += graphics::PixelAt(x, y) == graphics::kYellow;
        EXPECT_GT(yellow_inside, 50);  // the text
        return true;
      },
      'x');
  GraphShown graph;
  EXPECT_EQ(MessageBox("Curve beyond domain.;Try to change the plot range.", "No;Yes", 2), '1');
  EXPECT_TRUE(looked);
  EXPECT_TRUE(Pixels() == before);
  const graphics::Viewport v = graphics::GetViewport();
  EXPECT_EQ(v.x1, 40);
  EXPECT_EQ(v.y1, 30);
  EXPECT_EQ(v.x2, 600);
  EXPECT_EQ(v.y2, 440);
  EXPECT_EQ(graphics::GetBkColor(), graphics::kLightGray);
  EXPECT_EQ(graphics::GetColor(), graphics::kYellow);
}

// A display without pixels writes the box's words itself: the box is
// marked with its text and colours while it waits, and no longer once the
// picture under it is back.
TEST(GraphMessage, MarksItsBoxWithItsWordsWhileItStands) {
  headless::Session s;
  DrawPicture();
  const std::string text = "Graph saved in plot001.bmp";
  graphics::SetTextSize(4);
  const int w = graphics::TextWidth(text) + 8, h = graphics::TextHeight(text) + 8;
  const int x1 = (639 - w) / 2, y1 = 239;
  std::vector<graphics::TextBox> during;
  s.Wait(10).KeyWhen(
      [&] {
        during = graphics::ShownTextBoxes();
        return true;
      },
      'x');
  GraphShown graph;
  GraphMessage(text, 4);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].text, text);
  EXPECT_EQ(during[0].x1, x1);
  EXPECT_EQ(during[0].y1, y1);
  EXPECT_EQ(during[0].x2, x1 + w);
  EXPECT_EQ(during[0].y2, y1 + h);
  EXPECT_EQ(during[0].colour, graphics::kYellow);
  EXPECT_EQ(during[0].fill, graphics::kBlue);
  EXPECT_TRUE(graphics::ShownTextBoxes().empty());
}

TEST(GraphMessage, WaitsForTheReleaseOfTheLeftButton) {
  headless::Session s;
  DrawPicture();
  const std::vector<int> before = Pixels();
  GraphShown graph;
  s.Wait(10).MouseButtons(1).Wait(300).MouseButtons(0);
  GraphMessage("Saved as plot001.bmp", 4);
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_GE(s.NowMs(), 310u);
  EXPECT_TRUE(Pixels() == before);
}

// A text wider than the screen is cut at its edges; the picture still comes back.
TEST(GraphMessage, ATextWiderThanTheScreenStaysOnIt) {
  headless::Session s;
  DrawPicture();
  const std::vector<int> before = Pixels();
  s.Wait(10).Key(' ');
  GraphMessage(std::string(200, 'W'), 4);
  EXPECT_TRUE(Pixels() == before);
}
