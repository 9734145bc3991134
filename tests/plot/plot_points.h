// A small problem as the plot receives it, and how the plot's records show in
// a failed expectation.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "plot/plot_state.h"

// How a box and a range show in a failed expectation.
inline std::ostream& operator<<(std::ostream& os, const PlotBoxRecord& b) {
  return os << "{" << b.Left << ", " << b.Right << ", " << b.Top << ", " << b.Bottom << "}";
}
inline std::ostream& operator<<(std::ostream& os, const RangeRecord& r) {
  return os << "{" << static_cast<double>(Extended(r.xmin)) << ", " << static_cast<double>(Extended(r.xmax)) << ", "
            << static_cast<double>(Extended(r.ymin)) << ", " << static_cast<double>(Extended(r.ymax)) << "}";
}

namespace plot_test {

// Points as the plot receives them: coordinates point-major, the covariance
// blocks of the points, and the function-point connections.
struct Points {
  explicit Points(const std::vector<std::vector<double>>& xy_sx_sy, int nf = 1)
      : m(static_cast<int>(xy_sx_sy.size())), coords(MakeFloatVector(2 * m)), cov(2, 2 * m) {
    for (int i = 1; i <= m; ++i) {
      const std::vector<double>& p = xy_sx_sy[static_cast<size_t>(i - 1)];
      coords[static_cast<size_t>(2 * i - 1)] = p[0];
      coords[static_cast<size_t>(2 * i)] = p[1];
      *cov.ElemPtr(2 * i - 1, 2 * i - 1) = p[2] * p[2];
      *cov.ElemPtr(2 * i, 2 * i) = p[3] * p[3];
    }
    functions.Init(nf, m + 1);
    for (int k = 1; k <= nf; ++k)
      for (int i = 1; i <= m; ++i) *functions.ElemPtr(k, i) = static_cast<int16_t>(i);
  }
  // The plot before a fit: these points twice.
  PlotInput Before() { return PlotInput{m, 2, coords, coords, cov, cov, functions, functions.Rows(), false, dir}; }
  // The plot after a fit, with `adjusted` as the adjusted points.
  PlotInput After(Points& adjusted) {
    return PlotInput{m, 2, coords, adjusted.coords, cov, adjusted.cov, functions, functions.Rows(), true, dir};
  }

  int m;
  FloatVector coords;
  BlockDiagonalMatrix cov;
  IntMatrix functions;
  std::string dir;
};

}  // namespace plot_test
