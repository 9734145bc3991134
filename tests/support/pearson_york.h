// Pearson's data with York's weights (York 1966): the ten points, the weights
// w = 1/sigma^2 of their coordinates, the published straight line, an
// independent computation of the parameter and adjusted-point covariances
// from it, and the standard files of the problem in a user directory.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace pearson_york {

using LMat = std::vector<std::vector<long double>>;

inline constexpr long double kX[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
inline constexpr long double kY[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
inline constexpr long double kWx[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
inline constexpr long double kWy[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};

// The published solution (York 1966, as recomputed by Reed 1989): the line
// a + b x - y = 0, the unscaled uncertainties of a and b, and chi^2 with 8
// degrees of freedom.
inline constexpr long double kA = 5.47991022L, kB = -0.480533407L;
inline constexpr long double kSigmaA = 0.2949707L, kSigmaB = 0.0579850L;
inline constexpr long double kChi2 = 11.866353L;

// For the line a + b x - y = 0 with independent errors, everything follows
// from a and b: W_i = 1/(b^2 sx^2 + sy^2), the adjusted x_i = x_i - sx^2 b W_i f_i
// (f_i = a + b x_i - y_i), N = (sum of W_i (1, X_i)^T (1, X_i))^-1 and
// C = S - S B^T W B S + S B^T W A N A^T W B S with B_i = (b, -1), A_i = (1, X_i);
// the adjusted y_i = y_i + sy^2 W_i f_i.
struct Independent {
  LMat N = LMat(2, std::vector<long double>(2));
  LMat C = LMat(20, std::vector<long double>(20));
  std::vector<long double> adjusted = std::vector<long double>(20);  // x, y of point 1, ...
};
inline Independent Compute() {
  Independent r;
  long double w[10], xa[10], q[2][2] = {{0, 0}, {0, 0}};
  for (int i = 0; i < 10; ++i) {
    const long double sx2 = 1 / kWx[i], sy2 = 1 / kWy[i];
    w[i] = 1 / (kB * kB * sx2 + sy2);
    const long double f = kA + kB * kX[i] - kY[i];
    xa[i] = kX[i] - sx2 * kB * w[i] * f;
    r.adjusted[2 * i] = xa[i];
    r.adjusted[2 * i + 1] = kY[i] + sy2 * w[i] * f;
    const long double a[2] = {1, xa[i]};
    for (int s = 0; s < 2; ++s)
      for (int t = 0; t < 2; ++t) q[s][t] += w[i] * a[s] * a[t];
  }
  const long double det = q[0][0] * q[1][1] - q[0][1] * q[1][0];
  r.N[0][0] = q[1][1] / det;
  r.N[1][1] = q[0][0] / det;
  r.N[0][1] = r.N[1][0] = -q[0][1] / det;
  // g_i = S_i b^T = (sx^2 b, -sy^2); h_i = W_i A_i N (a 2-vector).
  long double g[10][2], h[10][2];
  for (int i = 0; i < 10; ++i) {
    g[i][0] = kB / kWx[i];
    g[i][1] = -1 / kWy[i];
    for (int t = 0; t < 2; ++t) h[i][t] = w[i] * (r.N[0][t] + xa[i] * r.N[1][t]);
  }
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const long double aj[2] = {1, xa[j]};
      const long double coupling = (h[i][0] * aj[0] + h[i][1] * aj[1]) * w[j] - (i == j ? w[i] : 0);
      for (int c = 0; c < 2; ++c)
        for (int e = 0; e < 2; ++e) {
          long double v = g[i][c] * g[j][e] * coupling;
          if (i == j && c == e) v += c == 0 ? 1 / kWx[i] : 1 / kWy[i];
          r.C[2 * i + c][2 * j + e] = v;
        }
    }
  return r;
}

// basedata.dat, function.1, points.dat, errors.dat (1/sqrt(w) to 16 digits)
// and params.dat (the start 5, -0.5) in dir.
inline void PutFiles(const std::string& dir) {
  test_files::WriteFile(dir + "/basedata.dat", "2 10 1 2\n");
  test_files::WriteFile(dir + "/function.1", " a1+a2*x1-x2\r\n");
  test_files::WriteFile(dir + "/points.dat",
                        "0.0 5.9\n0.9 5.4\n1.8 4.4\n2.6 4.6\n3.3 3.5\n4.4 3.7\n5.2 2.8\n6.1 2.8\n6.5 2.4\n7.4 1.5\n");
  test_files::WriteFile(dir + "/errors.dat",
                        "0.03162277660168379 1\n0.03162277660168379 0.7453559924999299\n"
                        "0.04472135954999579 0.5\n0.03535533905932738 0.3535533905932738\n"
                        "0.07071067811865475 0.2236067977499790\n0.1118033988749895 0.2236067977499790\n"
                        "0.1290994448735806 0.1195228609334394\n0.2236067977499790 0.1195228609334394\n"
                        "0.7453559924999299 0.1\n1 0.04472135954999579\n");
  test_files::WriteFile(dir + "/params.dat", "5\n-0.5\n");
}

}  // namespace pearson_york
