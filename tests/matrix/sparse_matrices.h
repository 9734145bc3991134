// Matrices with many exact zeros, for the kernels that skip the work on them
// and must still give the bits of the work done in full.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>

#include "matrix/float_matrix.h"
#include "platform/base/float.h"

namespace matrix_test {

// n x n: value(i, j) for the elements it gives (true), and a zero elsewhere
// whose sign alternates, so that -0 stands among the zeros of the data in the
// builds whose Float has one.
inline std::unique_ptr<FloatMatrix> MakeSparse(int n, const std::function<bool(int, int, double&)>& value) {
  auto made = std::make_unique<FloatMatrix>(n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double v = 0.0;
      if (!value(i, j, v)) v = (i + j) % 3 == 0 ? -0.0 : 0.0;
      *made->StoredElemPtr(i, j) = static_cast<Extended>(v);
    }
  }
  return made;
}

// The equations of two functions through the same m points, each point
// correlated with its neighbour: [[T, D], [D, E]] with T tridiagonal and D, E
// diagonal. The neighbour terms are 1E-3 of the diagonal, so an elimination
// fills the coupling blocks with values that fall by 1E-3 a row, below the
// smallest Float within the matrix, with both signs (zeros it makes itself).
inline std::unique_ptr<FloatMatrix> TwoFunctionsMatrix(int m) {
  return MakeSparse(2 * m, [m](int i, int j, double& v) {
    const int pi = (i - 1) % m, pj = (j - 1) % m;
    const bool first_i = i <= m, first_j = j <= m;
    if (first_i && first_j && std::abs(pi - pj) == 1) {
      v = (pi + pj) % 4 == 1 ? -1e-3 : 1e-3;
    } else if (pi == pj) {
      v = first_i && first_j ? 1.5 : first_i != first_j ? 0.7 : 1.1;
    } else {
      return false;
    }
    return true;
  });
}

}  // namespace matrix_test
