#include "stages/plot/axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/float_traits.h"
#include "platform/graphics.h"
#include "core/plot_geometry/plot_state.h"

namespace {

namespace g = graphics;

constexpr uint16_t kGridPattern = 0x4444;  // one pixel in four
constexpr int kNumberSize = 4;             // text size of the numbers
constexpr int kExponentSize = 3;           // text size of the raised exponent

// The value stored as a Float, a value beyond the largest Float stored as the
// largest Float of its sign.
Float StoredWithin(Extended v) {
  if (std::fabs(v) > kFloat.max_value) return std::copysign(kFloat.max_value, v);
  return v;
}

Float ScaledByPow10(Float v, int e, Extended factor) {
  for (int n = 0; n < std::abs(e); ++n) v = StoredWithin(e > 0 ? v * factor : v / factor);
  return v;
}

// Whether the scaled value v, back in the user's units, is a Float.
bool FitsInUserUnits(Float v, int e) { return std::fabs(Extended(v)) * std::pow(10.0L, e) <= kFloat.max_value; }

// Moves the running value from `from` by `step` (subtracting when down) while
// the bound lies beyond it, counting the steps. The bound becomes the last
// running value, unless a step stops changing the value or would leave the
// Float range: then the bound keeps its value.
void RoundBoundOutward(Float& bound, Float from, Float step, bool down, int e, int& count) {
  Float running = from;
  while (down ? bound < running : bound > running) {
    const Float next = down ? running - step : running + step;
    if (next == running || !FitsInUserUnits(next, e)) return;
    running = next;
    ++count;
  }
  bound = running;
}

int Round(Extended v) { return PixelFromReal(v); }

std::string ExponentText(int e) { return std::to_string(e); }

int WidthAtSize(const std::string& text, int size) {
  g::SetTextSize(size);
  return g::TextWidth(text);
}

struct Box {
  int left, top, width, height;
};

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
void DrawXAxis(bool show_grid, bool show_numbers, Float min, Float max, const AxisTicks& t, const Box& box) {
  const Float sx = box.width / (max - min);
  const Extended tick_px = sx * t.step;
  const std::string exponent = ExponentText(t.e);
  int label_width = std::max(WidthAtSize(AxisNumberText(min, t), kNumberSize),
                             WidthAtSize(AxisNumberText(max, t), kNumberSize));
  if (t.e != 0) label_width += WidthAtSize(exponent, kExponentSize);
  int k = 1;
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
        const int shift = static_cast<int>(0.7L * WidthAtSize(number, kExponentSize));
        DrawText(px + shift, axis_row, kExponentSize, g::HJustify::kLeft, g::VJustify::kTop, exponent);
      }
    }
    if (show_grid) DrawGridLine(px, axis_row, px, box.top);
  }
}

// Ticks 0..count from the bottom edge, every second one numbered when there
// are 21 intervals or more; the numbers end W4 + 3 pixels left of the box.
void DrawYAxis(bool show_grid, bool show_numbers, Float min, Float max, const AxisTicks& t, const Box& box) {
  const Float sy = box.height / (max - min);
  const int k = t.count < 21 ? 1 : 2;
  const std::string exponent = ExponentText(t.e);
  const int w4 = WidthAtSize(exponent, kNumberSize);
  const int w3 = WidthAtSize(exponent, kExponentSize);
  const int bottom_row = box.top + box.height;
  for (int j = 0; j <= t.count; ++j) {
    const int py = bottom_row - Round(j * sy * t.step);
    if (show_numbers && j % k == 0) {
      DrawTickMark(box.left, py, box.left - 2, py);
      const std::string number = AxisNumberText(Float(min + j * t.step), t);
      DrawText(box.left - w4 - 3, py, kNumberSize, g::HJustify::kRight, g::VJustify::kCentre, number);
      if (t.e != 0)
        DrawText(box.left - w3 - 3, py - 2, kExponentSize, g::HJustify::kLeft, g::VJustify::kCentre, exponent);
    }
    if (show_grid) DrawGridLine(box.left, py, box.left + box.width, py);
  }
}

}  // namespace

AxisTicks RoundAxisToTicks(Float& min, Float& max) {
  AxisTicks t;
  // Normalise: the width into (1, 10].
  if (max - min != 0) {
    while (max - min <= 1) {
      max = max * 10;
      min = min * 10;
      --t.e;
    }
    while (max - min > 10) {
      max = max / 10;
      min = min / 10;
      ++t.e;
    }
  }
  // The tick step, and the middle on a multiple of it (rounded in Extended, so
  // any ratio of middle to step is fine).
  const Extended width = max - min;
  Float step = width > 5 ? 0.5L : width >= 2.4L ? 0.2L : width > 1 ? 0.1L : 0.0L;
  Float middle = (max + min) * 0.5L;
  if (step != 0) {
    middle = std::nearbyint(middle / step) * step;
    step = step + 1E-10L;
  } else {
    middle = min;
  }
  RoundBoundOutward(min, middle, step, true, t.e, t.count);
  RoundBoundOutward(max, middle, step, false, t.e, t.count);
  // Every number below 10 in magnitude.
  if (max - min != 0) {
    while (std::fabs(Extended(max)) >= 10 || std::fabs(Extended(min)) >= 10) {
      max = max / 10;
      min = min / 10;
      step = step / 10;
      ++t.kd;
    }
  }
  t.e += t.kd;
  t.step = step;
  return t;
}

std::string AxisNumberText(Extended v, const AxisTicks& ticks) {
  const int decimals = ticks.kd + 1;
  std::vector<char> buf(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*Lf", decimals, v)) + 1);
  std::snprintf(buf.data(), buf.size(), "%.*Lf", decimals, v);
  std::string text(buf.data());
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  if (ticks.e != 0) text += "*10";
  return text;
}

void ScaleRangesByPow10(int direction, int ex, int ey, Float& xmin, Float& xmax, Float& ymin, Float& ymax) {
  const Extended factor = direction == -1 ? 10.0L : 0.1L;
  xmax = ScaledByPow10(xmax, ex, factor);
  xmin = ScaledByPow10(xmin, ex, factor);
  ymax = ScaledByPow10(ymax, ey, factor);
  ymin = ScaledByPow10(ymin, ey, factor);
}

void DrawAxes(bool show_grid, bool show_axis_numbers, Float& xmin, Float& xmax, Float& ymin, Float& ymax, int& left,
              int& right, int& bottom, int& top) {
  const int max_x = g::GetMaxX(), max_y = g::GetMaxY();
  const Extended old_wx = xmax - xmin, old_wy = ymax - ymin;
  const AxisTicks tx = RoundAxisToTicks(xmin, xmax);
  const AxisTicks ty = RoundAxisToTicks(ymin, ymax);
  int width = max_x - left - right;
  int height = max_y - top - bottom;
  ScaleRangesByPow10(-1, tx.e, ty.e, xmin, xmax, ymin, ymax);
  // Keep the ratio of the scales: the axis whose range grew relatively more
  // keeps its pixels, the other one loses pixels in proportion, and the freed
  // pixels go to its two margins as they were shared. An axis of zero width
  // has no scale to keep (also one whose bounds Float could not tell apart
  // once scaled).
  const Extended new_wx = xmax - xmin, new_wy = ymax - ymin;
  if (old_wx != 0 && old_wy != 0 && new_wx != 0 && new_wy != 0) {
    const Extended ratio = (new_wx * old_wy / old_wx) / new_wy;
    if (ratio > 1) {
      height = Round(height / ratio);
      bottom = Round(Extended(max_y - height) * bottom / (bottom + top));
      top = max_y - height - bottom;
    } else {
      width = Round(width * ratio);
      left = Round(Extended(max_x - width) * left / (left + right));
      right = max_x - width - left;
    }
  }
  ScaleRangesByPow10(+1, tx.e, ty.e, xmin, xmax, ymin, ymax);
  const Box box{left, top, width, height};
  if (xmax - xmin != 0) DrawXAxis(show_grid, show_axis_numbers, xmin, xmax, tx, box);
  if (ymax - ymin != 0) DrawYAxis(show_grid, show_axis_numbers, ymin, ymax, ty, box);
  ScaleRangesByPow10(-1, tx.e, ty.e, xmin, xmax, ymin, ymax);
}
