// The graphics frame buffer: viewport and clipping, lines and their patterns,
// rectangles, bars, flood fill, saved images and the stroked font.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics.h"

namespace g = graphics;

namespace {

// Draws into the graphics frame buffer and checks the result pixel by pixel. SetUp calls Init
// before each test, so a changed viewport, colour, line pattern or text size does not reach the
// next one. Drawing calls and GetPixel take coordinates relative to the current viewport, while
// PixelAt reads absolute screen coordinates; Count builds on PixelAt and therefore sees pixels
// drawn outside the viewport as well.
class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { g::Init(); }
  // Both corners belong to the counted area, so the defaults cover the whole screen. Each match
  // adds the 1 of a true comparison.
  static int Count(int colour, int x1 = 0, int y1 = 0, int x2 = g::kWidth - 1, int y2 = g::kHeight - 1) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += g::PixelAt(x, y) == colour;
    return n;
  }
};

// A marked box stands while its pixels are as they were marked: a pixel
// drawn in it, or the picture put back over it, ends it; one beside it does
// not. Marks are in viewport coordinates, kept absolute.
TEST_F(Graphics, AMarkedTextBoxStandsWhileItsPixelsStay) {
  g::SetColor(g::kYellow);
  g::SetViewport(100, 100, 300, 200, true);
  g::Image under;
  g::GetImage(10, 10, 60, 30, under);
  g::Rectangle(10, 10, 60, 30);
  g::MarkTextBox(10, 10, 60, 30, "Saved", g::kYellow, g::kBlue);
  std::vector<g::TextBox> shown = g::ShownTextBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].x1, 110);
  EXPECT_EQ(shown[0].y1, 110);
  EXPECT_EQ(shown[0].x2, 160);
  EXPECT_EQ(shown[0].y2, 130);
  EXPECT_EQ(shown[0].text, "Saved");
  g::PutPixel(61, 31, g::kRed);  // beside it
  EXPECT_EQ(g::ShownTextBoxes().size(), 1u);
  g::PutImage(10, 10, under);
  EXPECT_TRUE(g::ShownTextBoxes().empty());
  // Drawn again and marked again, then a pixel drawn in it.
  g::Rectangle(10, 10, 60, 30);
  g::MarkTextBox(10, 10, 60, 30, "Saved", g::kYellow, g::kBlue);
  g::PutPixel(30, 20, g::kRed);
  EXPECT_TRUE(g::ShownTextBoxes().empty());
}

TEST_F(Graphics, StartState) {
  EXPECT_EQ(g::GetMaxX(), 639);
  EXPECT_EQ(g::GetMaxY(), 479);
  EXPECT_EQ(Count(g::kBlack), 640 * 480);
  EXPECT_EQ(g::GetColor(), g::kWhite);
  const g::Viewport v = g::GetViewport();
  EXPECT_EQ(v.x2, 639);
  EXPECT_TRUE(v.clip);
}

// With both ends drawn, 10 to 25 makes 16 pixels, not 15.
TEST_F(Graphics, LinesIncludeBothEndsAndFollowThePattern) {
  g::SetColor(g::kYellow);
  g::Line(10, 5, 25, 5);
  EXPECT_EQ(Count(g::kYellow), 16);
  EXPECT_EQ(g::PixelAt(10, 5), g::kYellow);
  EXPECT_EQ(g::PixelAt(25, 5), g::kYellow);
  g::Line(3, 3, 0, 0);  // a diagonal drawn backwards
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(g::PixelAt(i, i), g::kYellow);
  g::SetLinePattern(g::kDottedLine);  // 1100 1100 ...
  g::SetColor(g::kRed);
  g::Line(0, 20, 15, 20);
  std::string seen;
  for (int x = 0; x < 16; ++x) seen += g::PixelAt(x, 20) == g::kRed ? '1' : '0';
  EXPECT_EQ(seen, "1100110011001100");
}

TEST_F(Graphics, ViewportShiftsAndClips) {
  g::SetViewport(100, 50, 199, 99, true);
  g::SetColor(g::kGreen);
  // The line covers x -10 to 200, but the viewport is 100 pixels wide (199 is its last column), so
  // exactly 100 pixels remain.
  g::Line(-10, 0, 200, 0);  // crosses both edges of the viewport
  EXPECT_EQ(Count(g::kGreen), 100);
  EXPECT_EQ(g::PixelAt(100, 50), g::kGreen);
  EXPECT_EQ(g::PixelAt(199, 50), g::kGreen);
  EXPECT_EQ(g::PixelAt(200, 50), g::kBlack);
  EXPECT_EQ(g::GetPixel(0, 0), g::kGreen);
  g::SetViewport(100, 50, 199, 99, false);
  // Without clipping the origin still shifts: 100 + 150 = 250 is drawn. In the next call 100 + 600
  // = 700 lies past column 639, so the count of blue stays 1.
  g::PutPixel(150, 0, g::kBlue);  // outside the viewport, inside the screen
  EXPECT_EQ(g::PixelAt(250, 50), g::kBlue);
  g::PutPixel(600, 0, g::kBlue);  // outside the screen: ignored
  EXPECT_EQ(Count(g::kBlue), 1);
  // A viewport that does not fit the screen is refused as a whole, and the previous one with x1 =
  // 100 stays in force.
  g::SetViewport(10, 10, 700, 20, true);  // not on the screen: ignored
  EXPECT_EQ(g::GetViewport().x1, 100);
}

// Drawing code may rely on value 0 meaning background: a new background colour recolours every 0
// pixel without writing to the buffer, and both clear calls write 0, not the number of the
// background colour.
TEST_F(Graphics, TheBackgroundColourIsHowPixelValueZeroIsShown) {
  g::PutPixel(12, 12, g::kRed);
  g::SetBkColor(g::kLightGray);
  // Pixels keep value 0; the palette entry of 0 changes (light grey 170,170,170).
  EXPECT_EQ(g::PixelAt(0, 0), 0);
  EXPECT_EQ(g::DisplayRgb(0), (g::Rgb{170, 170, 170}));
  EXPECT_EQ(g::DisplayRgb(g::kRed), (g::Rgb{170, 0, 0}));
  EXPECT_EQ(g::DisplayRgb(g::kLightGray), (g::Rgb{170, 170, 170}));
  g::SetViewport(10, 10, 19, 14, true);
  g::ClearViewport();
  EXPECT_EQ(g::PixelAt(12, 12), 0);
  g::SetViewport(0, 0, 639, 479, true);
  g::SetColor(g::kBlue);
  g::Line(0, 0, 639, 0);
  g::ClearDevice();
  EXPECT_EQ(Count(0), 640 * 480);
  g::SetBkColor(g::kBlack);
  EXPECT_EQ(g::DisplayRgb(0), (g::Rgb{0, 0, 0}));
}

// The version only has to grow on a visible change, by no fixed step, and must stand still when a
// pixel falls off the screen.
TEST_F(Graphics, AChangeOfPixelsOrBackgroundShowsInTheFrameVersion) {
  uint64_t v = g::FrameVersion();
  g::PutPixel(1, 1, g::kBlue);
  EXPECT_GT(g::FrameVersion(), v);
  v = g::FrameVersion();
  g::SetBkColor(g::kCyan);
  EXPECT_GT(g::FrameVersion(), v);
  v = g::FrameVersion();
  g::PutPixel(-5, 1, g::kBlue);  // off the screen: nothing changes
  EXPECT_EQ(g::FrameVersion(), v);
}

TEST_F(Graphics, ALineReachingFarBeyondTheScreenKeepsItsDirection) {
  // From (100, 100) towards (100 + 4e8, 100 + 2e8): slope 1/2 across the screen.
  g::SetColor(g::kYellow);
  // The line leaves at the right edge, one pixel for each column from 100 to 639, which makes 540.
  // At x = 638 the row is 100 + 538 / 2 = 369. Clipping that merely clamped the far end to the
  // screen would bend the slope and miss these points.
  g::Line(100, 100, 400000000, 200000050);
  EXPECT_EQ(g::PixelAt(100, 100), g::kYellow);
  EXPECT_EQ(g::PixelAt(300, 200), g::kYellow);
  EXPECT_EQ(g::PixelAt(638, 369), g::kYellow);
  EXPECT_EQ(Count(g::kYellow), 540);
  g::ClearDevice();
  // The ends are 4,000,000,000 apart, more than a 32-bit int holds, so the line code needs wider
  // arithmetic for its differences.
  g::Line(-2000000000, 240, 2000000000, 240);  // horizontal through the screen
  EXPECT_EQ(Count(g::kYellow), 640);
  g::ClearDevice();
  g::Line(-2000000000, -5, 2000000000, -5);  // wholly above the screen
  EXPECT_EQ(Count(g::kYellow), 0);
}

TEST_F(Graphics, RectangleAndRelativeLines) {
  g::SetColor(g::kCyan);
  g::Rectangle(0, 0, 9, 4);
  // Two rows of 10 and two columns of 3; the corners are counted with the rows.
  EXPECT_EQ(Count(g::kCyan), 2 * 10 + 2 * 3);
  EXPECT_EQ(g::PixelAt(5, 2), g::kBlack);
  g::SetColor(g::kMagenta);
  g::MoveTo(20, 20);
  g::LineRel(5, 0);
  g::LineRel(0, 5);
  EXPECT_EQ(g::GetX(), 25);
  EXPECT_EQ(g::GetY(), 25);
  // Each stroke covers 6 pixels and they share the corner at (25, 20), so 11 are coloured.
  EXPECT_EQ(Count(g::kMagenta), 11);
  // The polygon is not closed: two strokes of 3 pixels sharing a corner give 5. A closing line
  // back to (30, 30) would also colour (31, 31).
  g::DrawPoly({{30, 30}, {32, 30}, {32, 32}});
  EXPECT_EQ(Count(g::kMagenta), 11 + 5);
}

TEST_F(Graphics, BarFillsWithThePatternOnTheBackground) {
  g::SetFillStyle(g::kSolidFill, g::kBlue);
  g::Bar(5, 5, 14, 9);
  EXPECT_EQ(Count(g::kBlue), 50);
  g::SetBkColor(g::kBrown);
  // Each byte is one row with its highest bit leftmost: 0xAA is 10101010, so row 0 starts with a
  // set pixel, and 0x55 starts row 1 with a clear one.
  g::SetFillStyle({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, g::kWhite);
  // A red pixel under a zero bit shows that Bar overwrites what was there instead of leaving it
  // visible.
  g::PutPixel(17, 0, g::kRed);
  g::Bar(16, 0, 23, 1);  // one 8-pixel-wide block, rows 0 and 1
  EXPECT_EQ(g::PixelAt(16, 0), g::kWhite);
  EXPECT_EQ(g::PixelAt(17, 0), 0);  // the zero bits write the background value
  EXPECT_EQ(g::PixelAt(16, 1), 0);
  EXPECT_EQ(g::PixelAt(17, 1), g::kWhite);
  EXPECT_EQ(Count(g::kWhite, 16, 0, 23, 1), 8);
}

TEST_F(Graphics, FloodFillStopsAtTheBorderColour) {
  // The message box over a graph: a yellow frame filled blue from inside.
  g::SetColor(g::kRed);
  g::Line(0, 30, 639, 30);  // something of another colour inside and outside
  // The frame is drawn after the red line so that its sides stay unbroken at row 30; a red gap in
  // the border would let the fill leak out.
  g::SetColor(g::kYellow);
  g::Rectangle(10, 20, 50, 40);
  g::SetFillStyle(g::kSolidFill, g::kBlue);
  g::FloodFill(12, 22, g::kYellow);
  // The inside runs from x 11 to 49 and y 21 to 39. Only the border colour stops the fill, so red
  // pixels are filled over.
  EXPECT_EQ(Count(g::kBlue), 39 * 19);  // the whole inside, the red line in it too
  EXPECT_EQ(g::PixelAt(9, 30), g::kRed);
  EXPECT_EQ(g::PixelAt(51, 30), g::kRed);
  EXPECT_EQ(g::PixelAt(10, 20), g::kYellow);
  g::FloodFill(10, 20, g::kYellow);  // on the border: nothing
  EXPECT_EQ(Count(g::kBlue), 39 * 19);
}

TEST_F(Graphics, FloodFillStaysInAClippingViewport) {
  g::SetViewport(100, 100, 109, 104, true);
  g::SetFillStyle(g::kSolidFill, g::kGreen);
  g::FloodFill(0, 0, g::kWhite);  // no border at all: the viewport bounds it
  EXPECT_EQ(Count(g::kGreen), 50);
}

// The image covers the whole 21 by 16 viewport. The final loop compares a larger 40 by 30 area, so
// it also catches a clear or restore that touches pixels outside it.
TEST_F(Graphics, ImageSaveAndRestoreGivesBackTheExactPixels) {
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) g::PutPixel(x, y, (x * 7 + y * 3) % 16);
  g::SetViewport(5, 5, 25, 20, true);
  g::Image saved;
  g::GetImage(0, 0, 20, 15, saved);
  EXPECT_EQ(saved.width, 21);
  EXPECT_EQ(saved.height, 16);
  // Four bytes of header and one byte for each pixel.
  EXPECT_EQ(g::ImageSize(0, 0, 20, 15), 4u + 21u * 16u);
  g::ClearViewport();
  EXPECT_EQ(g::PixelAt(10, 10), g::kBlack);
  g::PutImage(0, 0, saved);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(g::PixelAt(x, y), (x * 7 + y * 3) % 16) << x << "," << y;
}

// The black bar wipes the surroundings before each character. White is then counted in the text
// box and in the wider area; equal counts mean that no stroke left the box. The loop starts at 33
// because a space draws nothing and would fail the check for a visible pixel.
TEST_F(Graphics, EveryCharacterDrawsInsideItsTextBox) {
  for (const int size : {1, 3, 4, 10}) {
    g::SetTextSize(size);
    for (int c = 33; c < 127; ++c) {
      g::SetFillStyle(g::kSolidFill, g::kBlack);
      g::Bar(50, 50, 250, 200);
      const std::string s(1, static_cast<char>(c));
      g::SetColor(g::kWhite);
      g::OutTextXY(100, 100, s);
      const int w = g::TextWidth(s), h = g::TextHeight(s);
      const int inside = Count(g::kWhite, 100, 100, 100 + w, 100 + h - 1);
      EXPECT_GT(inside, 0) << "char " << c << " size " << size;
      EXPECT_EQ(Count(g::kWhite, 50, 50, 250, 200), inside) << "char " << c << " size " << size;
    }
  }
}

TEST_F(Graphics, TextSizesAndJustification) {
  g::SetTextSize(4);
  EXPECT_EQ(g::TextHeight("Hg"), 12);
  EXPECT_GT(g::TextWidth("WWWW"), g::TextWidth("iiii"));  // proportional
  EXPECT_EQ(g::TextWidth(""), 0);
  g::SetTextSize(8);
  const int w8 = g::TextWidth("Retry");
  g::SetTextSize(4);
  const int w4 = g::TextWidth("Retry");
  // Widths scale with the size, with one pixel allowed for rounding.
  EXPECT_NEAR(w8, 2 * w4, 1);
  // Right and centred text end and centre at the given point.
  g::SetTextJustify(g::HJustify::kRight, g::VJustify::kTop);
  g::OutTextXY(300, 50, "HI");
  // The starting values lie outside the scanned columns, so the first lit pixel replaces both.
  int max_x = 0, min_x = 1000;
  for (int y = 40; y < 70; ++y)
    for (int x = 200; x < 400; ++x)
      if (g::PixelAt(x, y)) max_x = std::max(max_x, x), min_x = std::min(min_x, x);
  EXPECT_LE(max_x, 300);
  EXPECT_GE(max_x, 298);
  EXPECT_EQ(min_x, 300 - g::TextWidth("HI"));
  g::ClearDevice();
  g::SetTextJustify(g::HJustify::kCentre, g::VJustify::kCentre);
  g::OutTextXY(320, 240, "H");
  int min_y = 1000, max_y = 0;
  // Reset first, or the extremes found for "HI" would mix with those of "H".
  min_x = 1000, max_x = 0;
  for (int y = 200; y < 280; ++y)
    for (int x = 280; x < 360; ++x)
      if (g::PixelAt(x, y)) {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      }
  EXPECT_NEAR((min_x + max_x) / 2.0, 320, 2);
  EXPECT_EQ(min_y, 240 - g::TextHeight("H") / 2);
}

}  // namespace
