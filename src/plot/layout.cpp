#include "plot/layout.h"

#include <algorithm>
#include <cmath>

namespace {

// The nearest integer, halves to even.
int RoundEven(Extended v) { return static_cast<int>(std::nearbyint(v)); }

// x and y of point i (1-based) of a point-major coordinate vector.
Float X(const FloatVector& coords, int i) { return coords[static_cast<size_t>(2 * i - 1)]; }
Float Y(const FloatVector& coords, int i) { return coords[static_cast<size_t>(2 * i)]; }

// The range of the single point i.
void StartAt(RangeRecord& r, const FloatVector& coords, int i) {
  r.xmin = r.xmax = X(coords, i);
  r.ymin = r.ymax = Y(coords, i);
}

// Extends min .. max by v with the bar s on both sides.
void Extend(Float& min, Float& max, Extended v, Extended s) {
  if (v - s < min) min = v - s;
  if (v + s > max) max = v + s;
}

// Extends the range by point i, with its error bars from cov when bars is set.
void ExtendBy(RangeRecord& r, const FloatVector& coords, const FloatMatrix& cov, int i, bool bars) {
  Extend(r.xmin, r.xmax, X(coords, i), bars ? ErrorBar(cov, 2 * i - 1) : 0);
  Extend(r.ymin, r.ymax, Y(coords, i), bars ? ErrorBar(cov, 2 * i) : 0);
}

bool WithFigures(PointStyle style) { return style == '2' || style == '3'; }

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

void ApplyEqualScales(Float& xmin, Float& xmax, Float& ymin, Float& ymax, int& left, int& right, int& top,
                      int& bottom, Float aspect, int max_x, int max_y) {
  const int l0 = left;
  const int h = max_y - top - bottom;
  // A box as wide as it is high on the screen, 0.6 of the rest to its left.
  left = RoundEven(0.6L * (max_x - aspect * h));
  right = max_x - left - RoundEven(aspect * h);
  const Float wx = xmax - xmin, wy = ymax - ymin;
  if (wy < wx) {
    // A y range as wide as the x range about the same middle; then the box
    // grows by 2 % and the y range shrinks by as much while the box stays
    // right of the old left margin and the y range holds the points.
    const Float c = ymin + ymax;
    Float t = (c + wx) * 0.5L;
    Float b = t - wx;
    Float lr = left;
    Float w = max_x - right - left;
    while (lr > l0 && t - b > wy) {
      w = w * 1.02L;
      lr = (max_x - w) * 0.6L;
      t = (c + (t - b) / 1.02L) * 0.5L;
      b = c - t;
    }
    // One step back.
    left = RoundEven((max_x - w / 1.02L) * 0.6L);
    right = RoundEven(left * 0.66667L);
    ymax = (c + (t - b) * 1.02L) * 0.5L;
    ymin = c - ymax;
  } else {
    // An x range as wide as the y range about the same middle.
    xmax = (wy + xmax + xmin) * 0.5L;
    xmin = xmax - wy;
  }
}

Extended ErrorBar(const FloatMatrix& cov, int c) {
  const Extended variance = cov.Get(c, c);
  return variance > 0 ? std::sqrt(variance) : 0;
}

void FirstAutoRange(PlotState& st, const PlotInput& in) {
  RangeRecord& r = st.GraphRange;
  StartAt(r, in.adjusted, 1);
  for (int i = 1; i <= in.m; ++i) {
    ExtendBy(r, in.adjusted, in.adjusted_cov, i, true);
    ExtendBy(r, in.measured, in.measured_cov, i, true);
  }
}

void MeasuredAutoRange(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings) {
  if (settings.RangeSetting == '3' || settings.MeasuredStyle == '4') return;
  RangeRecord& r = st.GraphRange;
  StartAt(r, in.measured, 1);
  for (int i = 1; i <= in.m; ++i) ExtendBy(r, in.measured, in.measured_cov, i, WithFigures(settings.MeasuredStyle));
}

void AdjustedAutoRange(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings) {
  if (settings.RangeSetting == '3' || settings.AdjustedStyle == '4') return;
  RangeRecord& r = st.GraphRange;
  if (settings.MeasuredStyle == '4') StartAt(r, in.adjusted, 1);
  for (int i = 1; i <= in.m; ++i) ExtendBy(r, in.adjusted, in.adjusted_cov, i, WithFigures(settings.AdjustedStyle));
}

bool ReachesOutside(const RangeRecord& curve, const RangeRecord& graph) {
  return curve.xmin < graph.xmin || curve.xmax > graph.xmax || curve.ymin < graph.ymin || curve.ymax > graph.ymax;
}

void WidenToHold(RangeRecord& graph, const RangeRecord& curve) {
  graph.xmin = std::min(Extended(graph.xmin), Extended(curve.xmin));
  graph.xmax = std::max(Extended(graph.xmax), Extended(curve.xmax));
  graph.ymin = std::min(Extended(graph.ymin), Extended(curve.ymin));
  graph.ymax = std::max(Extended(graph.ymax), Extended(curve.ymax));
}
