// The working values of one traced curve and the points it starts from.
//
// Values are indexed 1 (x) and 2 (y): the curve box CMin..CMax, the scales S
// in pixels per unit, the Newton tolerance Tol (half a pixel in the user's
// units) and the derivative steps H (a thousandth of the box side).
#pragma once

#include <array>
#include <vector>

#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/base/float.h"
#include "plot/curve_polyline.h"
#include "plot/plot_state.h"

// A point of the plane, [1] = x, [2] = y (element 0 unused).
using Coords = std::array<Float, 3>;

struct CurveFrame {
  CurveFrame(Float sx, Float sy, const RangeRecord& curve_box);

  std::array<Float, 3> CMin, CMax, S, Tol, H;

  // The pixel of value v along axis i in the curve box viewport: column
  // Round(sx (v - cxmin)), row Round(sy (cymax - v)), halves to even.
  Extended CurveToPixel(int i, Extended v) const;
  PixelVertex Vertex(const Coords& p) const { return {CurveToPixel(1, p[1]), CurveToPixel(2, p[2])}; }
  // In the closed curve box.
  bool InBox(const Coords& p) const {
    return CMin[1] <= p[1] && p[1] <= CMax[1] && CMin[2] <= p[2] && p[2] <= CMax[2];
  }
};

// How the search for one curve point ended: a vertex, no vertex (no
// convergence within the iterations, or a zero derivative), or a domain error
// (the tracing of this curve ends).
enum class CurvePointSearch { kVertex, kNoVertex, kDomainError };
// At most this many Newton iterations per curve point.
inline constexpr int kNewtonIterations = 10;

// The points of one function: the point numbers of its row of FunctionPoints
// (in row order, up to the ending 0) and their adjusted coordinates
// (point-major: x of point p at 2p - 1, y at 2p).
class CurvePoints {
 public:
  CurvePoints(const FloatVector& adjusted, const IntMatrix& function_points, int k);

  const std::vector<int>& Numbers() const { return numbers_; }
  Coords At(int p) const {
    return {Float(0), adjusted_[static_cast<size_t>(2 * p - 1)], adjusted_[static_cast<size_t>(2 * p)]};
  }

 private:
  const FloatVector& adjusted_;
  std::vector<int> numbers_;
};
