#include "plot/layout.h"

#include <cmath>

namespace {

// The nearest integer, halves to even.
int RoundEven(Extended v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

PlotBoxRecord PreliminaryLayout(const PlotSettingsRecord& settings) {
  PlotBoxRecord box;
  box.Right = RoundEven(639 * 0.333L - 539 * 0.00333L * settings.WidthPercent);
  box.Left = 2 * box.Right;
  box.Top = RoundEven(479 * 0.5L - 449 * 0.005L * settings.HeightPercent);
  box.Bottom = box.Top;
  return box;
}

void FinalLayout(PlotState& st, const PlotSettingsRecord& settings) {
  PlotBoxRecord& b = st.PlotBox;
  b.Right = RoundEven(st.MaxX * 0.25L - (st.MaxX - 100) * 0.0025L * settings.WidthPercent);
  b.Left = 3 * b.Right;
  b.Top = RoundEven(st.MaxY * 0.333L - (st.MaxY - 30) * 0.00333L * settings.HeightPercent);
  b.Bottom = 2 * b.Top;
  // A box narrower than the full size is centred between the full-size margins.
  while (b.Left - 75 > b.Right - 25) {
    --b.Left;
    ++b.Right;
  }
  if (settings.RangeSetting == '2') {
    RangeRecord& r = st.GraphRange;
    ApplyEqualScales(r.xmin, r.xmax, r.ymin, r.ymax, b.Left, b.Right, b.Top, b.Bottom, st.aspect, st.MaxX, st.MaxY);
  }
}

void ConvertPixels(PlotState& st, const PlotInput& in) {
  const RangeRecord& r = st.GraphRange;
  const PlotBoxRecord& b = st.PlotBox;
  const Extended wx = Extended(r.xmax) - Extended(r.xmin);
  const Extended wy = Extended(r.ymax) - Extended(r.ymin);
  st.PixelsPerUnitX = wx != 0 ? Float(Extended(st.MaxX - b.Left - b.Right) / wx) : Float(0);
  st.PixelsPerUnitY = wy != 0 ? Float(Extended(st.MaxY - b.Top - b.Bottom) / wy) : Float(0);
  const int32_t mid_x = (st.MaxX + b.Left - b.Right) / 2;
  const int32_t mid_y = (st.MaxY + b.Top - b.Bottom) / 2;
  auto column = [&](Float x) {
    return wx != 0 ? b.Left + PixelFromReal(Extended(st.PixelsPerUnitX) * (Extended(x) - Extended(r.xmin))) : mid_x;
  };
  auto row = [&](Float y) {
    return wy != 0 ? b.Top + PixelFromReal(Extended(st.PixelsPerUnitY) * (Extended(r.ymax) - Extended(y))) : mid_y;
  };
  for (int i = 1; i <= in.m; ++i) {
    const size_t ix = static_cast<size_t>(2 * i - 1), iy = ix + 1;
    st.MeasuredPixelX[static_cast<size_t>(i)] = column(in.measured[ix]);
    st.MeasuredPixelY[static_cast<size_t>(i)] = row(in.measured[iy]);
    st.AdjustedPixelX[static_cast<size_t>(i)] = column(in.adjusted[ix]);
    st.AdjustedPixelY[static_cast<size_t>(i)] = row(in.adjusted[iy]);
  }
}

// Built with the settings dialogs.
void ApplyEqualScales(Float&, Float&, Float&, Float&, int&, int&, int&, int&, Float, int, int) {}
void FirstAutoRange(PlotState&, const PlotInput&) {}
void MeasuredAutoRange(PlotState&, const PlotInput&, const PlotSettingsRecord&) {}
void AdjustedAutoRange(PlotState&, const PlotInput&, const PlotSettingsRecord&) {}
