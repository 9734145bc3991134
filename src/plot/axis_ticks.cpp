#include "plot/axis_ticks.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/base/float_traits.h"
#include "plot/plot_state.h"

namespace {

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

AxesFrame FitAxesToBox(Float& xmin, Float& xmax, Float& ymin, Float& ymax, int& left, int& right, int& bottom, int& top,
                       int max_x, int max_y) {
  const Extended old_wx = xmax - xmin, old_wy = ymax - ymin;
  AxesFrame f;
  f.x = RoundAxisToTicks(xmin, xmax);
  f.y = RoundAxisToTicks(ymin, ymax);
  int width = max_x - left - right;
  int height = max_y - top - bottom;
  ScaleRangesByPow10(-1, f.x.e, f.y.e, xmin, xmax, ymin, ymax);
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
  ScaleRangesByPow10(+1, f.x.e, f.y.e, xmin, xmax, ymin, ymax);
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  return f;
}
