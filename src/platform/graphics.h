// The graphics screen: a 640 x 480 frame buffer of 16 colours with the drawing
// operations the message box over a graph and the plot need.
//
// Drawing coordinates are relative to the current viewport (x to the right, y
// downwards) and, when the viewport clips, nothing is drawn outside it;
// nothing is ever drawn outside the screen. Every pixel holds a colour number
// 0..15 (the PC palette: 0 black, 1 blue, ... 7 light grey, ... 14 yellow,
// 15 white). As on the colour adapters, the background colour is not a pixel
// value: pixel value 0 is the background, and SetBkColor changes the colour
// that value 0 is shown in (palette entry 0). ClearViewport/ClearDevice and the
// zero bits of a fill pattern write 0. PixelAt reads the frame buffer in
// absolute coordinates (for tests and the picture file); DisplayRgb says how a
// pixel value looks on the screen.
//
// Text uses one small stroked font: at size n a capital letter is about
// 2n pixels high and TextHeight about 3n; the characters are proportional.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

enum Colour : int {
  kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGray,
  kDarkGray, kLightBlue, kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite,
};

// Back to the start state: all pixels black, colour white, background black,
// viewport the whole screen with clipping, solid lines, solid fill in white,
// text size 1, left/top justification, current position (0, 0).
void Init();

int GetMaxX();  // 639
int GetMaxY();  // 479
// Pixel aspect ratio x : y (square pixels on the 640 x 480 screen).
void GetAspectRatio(int& x, int& y);

void SetColor(int colour);
int GetColor();
void SetBkColor(int colour);  // the colour pixel value 0 is shown in
int GetBkColor();

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
// The adapter's 16 standard colours (0 black .. 15 white).
Rgb StandardRgb(int colour);
// How pixel value 0..15 is shown now: value 0 in the background colour, the
// others in their standard colours.
Rgb DisplayRgb(int pixel);
// Grows with every change of the frame buffer or of the background colour
// (a display redraws when it differs from what it showed).
uint64_t FrameVersion();
// The 640 x 480 pixel values, row by row.
const std::vector<uint8_t>& FramePixels();

struct Viewport {
  int x1 = 0, y1 = 0, x2 = kWidth - 1, y2 = kHeight - 1;  // absolute, inclusive
  bool clip = true;
};
// Ignored unless 0 <= x1 <= x2 <= GetMaxX() and likewise for y.
void SetViewport(int x1, int y1, int x2, int y2, bool clip);
Viewport GetViewport();
void ClearViewport();  // fills it with 0 (the background), position (0, 0)
void ClearDevice();    // the whole screen, keeps the viewport

void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);    // 0 outside the screen
int PixelAt(int x, int y);     // absolute; 0 outside the screen

// Lines: a 16-bit pattern, bit 15 first, repeated along the line (0xFFFF solid).
// A line may reach any int coordinates: a segment that reaches far beyond the
// screen is cut at a margin around it first, so its work stays bounded.
constexpr uint16_t kSolidLine = 0xFFFF;
constexpr uint16_t kDottedLine = 0xCCCC;
constexpr uint16_t kDashedLine = 0xF8F8;
void SetLinePattern(uint16_t pattern);
void Line(int x1, int y1, int x2, int y2);
void MoveTo(int x, int y);
void LineTo(int x, int y);
void LineRel(int dx, int dy);
int GetX();
int GetY();
void Rectangle(int x1, int y1, int x2, int y2);
struct Point {
  int x, y;
};
void DrawPoly(const std::vector<Point>& points);  // open polyline

// Fills: an 8 x 8 bit pattern (bit 7 of row 0 at the top-left pixel of every
// 8 x 8 block of the screen) in the fill colour on the background (value 0).
using FillPattern = std::array<uint8_t, 8>;
constexpr FillPattern kSolidFill = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr FillPattern kEmptyFill = {0, 0, 0, 0, 0, 0, 0, 0};
void SetFillStyle(const FillPattern& pattern, int colour);
void Bar(int x1, int y1, int x2, int y2);  // filled, no border
// Fills the area around (x, y) bounded by pixels of the border colour (and by
// the viewport when it clips). Nothing happens when (x, y) is of that colour.
void FloodFill(int x, int y, int border);

// A saved rectangle of pixels.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row by row
};
// Bytes an image of the rectangle takes (a header of 4 bytes and one per pixel).
size_t ImageSize(int x1, int y1, int x2, int y2);
// Copies the pixels of the rectangle; the parts outside the screen read 0.
void GetImage(int x1, int y1, int x2, int y2, Image& image);
// Puts the image back with its top-left corner at (x, y), clipped.
void PutImage(int x, int y, const Image& image);

// Text.
enum class HJustify { kLeft, kCentre, kRight };
enum class VJustify { kTop, kCentre, kBottom };
void SetTextSize(int size);  // 1..10
void SetTextJustify(HJustify h, VJustify v);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);
// Draws text in the current colour; (x, y) is the point the justification names.
void OutTextXY(int x, int y, std::string_view text);

// A box of text over the picture (a message shown over a graph). A display
// whose character cells are too coarse for the small font writes the text
// itself over the box's place, for as long as the box's pixels stay as they
// were when it was marked: putting the picture under it back ends it.
struct TextBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // absolute, inclusive
  std::string text;
  int colour = 0, fill = 0;  // the text's colour and the box's
};
// Marks the rectangle (viewport-relative, as drawn) as a box holding text.
void MarkTextBox(int x1, int y1, int x2, int y2, std::string_view text, int colour, int fill);
// The marked boxes that are still on the screen, oldest first.
std::vector<TextBox> ShownTextBoxes();

}  // namespace graphics
