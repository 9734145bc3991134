/*
 * Derives a curve's tolerances, derivative steps and pixel positions from its box and scales, and
 * collects its point numbers.
 */
#include "plot/curve_frame.h"

#include <cmath>

CurveFrame::CurveFrame(Float sx, Float sy, const RangeRecord& box) {
  CMin = {Float(0), box.xmin, box.ymin};
  CMax = {Float(0), box.xmax, box.ymax};
  S = {Float(0), sx, sy};
  for (int i = 1; i <= 2; ++i) {
    Tol[static_cast<size_t>(i)] = 0.5L / S[static_cast<size_t>(i)];
    // A side of 10 gives 0.01; a side of length 0 gives 0, which makes CentralDifference search
    // for a step itself.
    H[static_cast<size_t>(i)] = (CMax[static_cast<size_t>(i)] - CMin[static_cast<size_t>(i)]) / 1000;
  }
  Tol[0] = H[0] = 0;
}

Extended CurveFrame::CurveToPixel(int i, Extended v) const {
  return std::nearbyint(i == 1 ? S[1] * (v - CMin[1]) : S[2] * (CMax[2] - v));
}

// The vector passed as adjusted must outlive this object, which keeps only a reference to it.
CurvePoints::CurvePoints(const FloatVector& adjusted, const IntMatrix& function_points, int k)
    : adjusted_(adjusted) {
  for (int j = 1; j <= function_points.Cols(); ++j) {
    const int p = function_points.Get(k, j);
    if (p == 0) break;
    numbers_.push_back(p);
  }
}
