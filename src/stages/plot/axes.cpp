/*
 * Fits the graph range and the plot box to tick steps, draws each axis from the resulting frame
 * and finally scales the ranges back. Both axis functions work on the scaled range and turn tick
 * numbers into pixels themselves. The drawing helpers set the colour, pattern, text size or
 * justification they need on each call, so they rely on no earlier setting but leave their own
 * behind.
 */
#include "stages/plot/axes.h"

#include <algorithm>
#include <string>

#include "platform/graphics.h"
#include "plot/axis_ticks.h"
#include "plot/plot_state.h"

namespace {

namespace g = graphics;

constexpr uint16_t kGridPattern = 0x4444;  // one pixel in four
constexpr int kNumberSize = 4;             // text size of the numbers
constexpr int kExponentSize = 3;           // text size of the raised exponent

int Round(Extended v) { return PixelFromReal(v); }

std::string ExponentText(int e) { return std::to_string(e); }

// Leaves the text size changed, so text drawn afterwards needs its size set again, as DrawText
// does.
int WidthAtSize(const std::string& text, int size) {
  g::SetTextSize(size);
  return g::TextWidth(text);
}

void DrawTickMark(int x1, int y1, int x2, int y2) {
  g::SetColor(g::kBlue);
  g::SetLinePattern(g::kSolidLine);
  g::Line(x1, y1, x2, y2);
}

void DrawGridLine(int x1, int y1, int x2, int y2) {
  g::SetColor(g::kDarkGray);
  g::SetLinePattern(kGridPattern);
  g::Line(x1, y1, x2, y2);
}

void DrawText(int x, int y, int size, g::HJustify h, g::VJustify v, const std::string& text) {
  g::SetTextSize(size);
  g::SetTextJustify(h, v);
  g::OutTextXY(x, y, text);
}

// Ticks 1..count from the left edge (tick 0 gets nothing), numbered every
// k-th tick so that neighbouring numbers stay 10 pixels apart.
void DrawXAxis(bool show_grid, bool show_numbers, Float min, Float max, const AxisTicks& t, const AxesFrame& box) {
  const Float sx = box.width / (max - min);
  const Extended tick_px = sx * t.step;
  const std::string exponent = ExponentText(t.e);
  int label_width = std::max(WidthAtSize(AxisNumberText(min, t), kNumberSize),
                             WidthAtSize(AxisNumberText(max, t), kNumberSize));
  if (t.e != 0) label_width += WidthAtSize(exponent, kExponentSize);
  int k = 1;
  // With 20 pixels per tick and a label 45 wide, k stops at 3 (60 - 10 = 50), so ticks 1, 4, 7 are
  // numbered. At 0 pixels per tick the loop would find no k that is large enough, hence the test.
  if (tick_px > 0)
    while (k * tick_px - 10 < label_width) ++k;
  const int axis_row = box.top + box.height;
  for (int i = 1; i <= t.count; ++i) {
    const int px = box.left + Round(i * sx * t.step);
    if (show_numbers && (i - 1) % k == 0) {
      DrawTickMark(px, axis_row - 1, px, axis_row + 1);
      const std::string number = AxisNumberText(Float(min + i * t.step), t);
      DrawText(px, axis_row + 2, kNumberSize, g::HJustify::kCentre, g::VJustify::kTop, number);
      if (t.e != 0) {
        // The number is centred on the tick, so the exponent has to start right of its middle: a
        // width of 25 at the small size gives 17.5, cut to 17 pixels.
        const int shift = static_cast<int>(0.7L * WidthAtSize(number, kExponentSize));
        DrawText(px + shift, axis_row, kExponentSize, g::HJustify::kLeft, g::VJustify::kTop, exponent);
      }
    }
    if (show_grid) DrawGridLine(px, axis_row, px, box.top);
  }
}

// Ticks 0..count from the bottom edge, every second one numbered when there
// are 21 intervals or more; the numbers end W4 + 3 pixels left of the box.
void DrawYAxis(bool show_grid, bool show_numbers, Float min, Float max, const AxisTicks& t, const AxesFrame& box) {
  const Float sy = box.height / (max - min);
  const int k = t.count < 21 ? 1 : 2;
  const std::string exponent = ExponentText(t.e);
  const int w4 = WidthAtSize(exponent, kNumberSize);
  const int w3 = WidthAtSize(exponent, kExponentSize);
  const int bottom_row = box.top + box.height;
  for (int j = 0; j <= t.count; ++j) {
    // Pixel rows grow downwards, so higher values are subtracted from the bottom row. Working from
    // j instead of adding up steps keeps rounding errors from piling up.
    const int py = bottom_row - Round(j * sy * t.step);
    if (show_numbers && j % k == 0) {
      DrawTickMark(box.left, py, box.left - 2, py);
      const std::string number = AxisNumberText(Float(min + j * t.step), t);
      // The space left free takes the smaller exponent: with w4 = 18 and w3 = 12 the number ends
      // 21 pixels left of the box and the exponent runs from 15 to 3 pixels left of it.
      DrawText(box.left - w4 - 3, py, kNumberSize, g::HJustify::kRight, g::VJustify::kCentre, number);
      if (t.e != 0)
        DrawText(box.left - w3 - 3, py - 2, kExponentSize, g::HJustify::kLeft, g::VJustify::kCentre, exponent);
    }
    if (show_grid) DrawGridLine(box.left, py, box.left + box.width, py);
  }
}

}  // namespace

void DrawAxes(bool show_grid, bool show_axis_numbers, Float& xmin, Float& xmax, Float& ymin, Float& ymax, int& left,
              int& right, int& bottom, int& top) {
  const AxesFrame frame = FitAxesToBox(xmin, xmax, ymin, ymax, left, right, bottom, top, g::GetMaxX(), g::GetMaxY());
  // A range of zero width would make the scale divide by zero, so that axis is skipped.
  if (xmax - xmin != 0) DrawXAxis(show_grid, show_axis_numbers, xmin, xmax, frame.x, frame);
  if (ymax - ymin != 0) DrawYAxis(show_grid, show_axis_numbers, ymin, ymax, frame.y, frame);
  // Has to come last, since the tick positions and numbers above are computed from the scaled
  // ranges.
  ScaleRangesByPow10(-1, frame.x.e, frame.y.e, xmin, xmax, ymin, ymax);
}
