/*
 * Sizes the per-point pixel arrays, tests pixels against the plot box and rounds real positions to
 * clamped pixels.
 */
#include "plot/plot_state.h"

#include <cmath>

void PlotState::AllocatePixels(int m) {
  // A negative m counts as 0, leaving just element 0.
  const size_t n = static_cast<size_t>(m < 0 ? 0 : m) + 1;
  MeasuredPixelX.assign(n, 0);
  MeasuredPixelY.assign(n, 0);
  AdjustedPixelX.assign(n, 0);
  AdjustedPixelY.assign(n, 0);
}

bool PlotState::Inside(int32_t x, int32_t y) const {
  return x > PlotBox.Left && x < MaxX - PlotBox.Right && y > PlotBox.Top && y < MaxY - PlotBox.Bottom;
}

int32_t PixelFromReal(Extended v) {
  // Negated so that NaN, which fails every comparison, is caught before the cast, where it would
  // be undefined.
  if (!(v > -kFarPixel)) return std::isnan(v) ? kFarPixel : -kFarPixel;
  if (v >= kFarPixel) return kFarPixel;
  return static_cast<int32_t>(std::nearbyint(v));  // the default rounding: halves to even
}
