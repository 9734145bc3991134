// York (1966): Pearson's data with York's weights w = 1/sigma^2, the straight
// line a1 + a2 x1 - x2 = 0, and its published solution.
#pragma once

#include <cmath>
#include <vector>

#include "run_problem.h"

namespace run_test {

inline constexpr long double kYorkX[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
inline constexpr long double kYorkY[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
inline constexpr long double kYorkWx[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
inline constexpr long double kYorkWy[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};

// York's solution as recomputed by Reed (1989) and others: the parameters,
// their unscaled uncertainties and chi^2 (8 degrees of freedom).
inline constexpr long double kYorkA1 = 5.47991022L, kYorkA2 = -0.480533407L;
inline constexpr long double kYorkSigma1 = 0.2949707L, kYorkSigma2 = 0.0579850L;
inline constexpr long double kYorkChi2 = 11.866353L;

inline Problem PearsonYork() {
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  for (int i = 0; i < 10; ++i) {
    p.points.push_back({kYorkX[i], kYorkY[i]});
    p.sigmas.push_back({1 / std::sqrt(kYorkWx[i]), 1 / std::sqrt(kYorkWy[i])});
  }
  p.initial = {5, -0.5};
  return p;
}

// The same problem with an entire input covariance matrix: the point variances
// on the diagonal and a correlation of 0.25 between the x2 of neighbouring
// points (a tridiagonal correlation below 1/2 keeps it positive definite), so
// that a run reads more of the matrix than the point blocks; zeros elsewhere.
inline Problem PearsonYorkWithCorrelatedPoints() {
  Problem p = PearsonYork();
  p.full_cov.assign(20, std::vector<Extended>(20, 0));
  for (int i = 0; i < 10; ++i) {
    p.full_cov[2 * i][2 * i] = p.sigmas[i][0] * p.sigmas[i][0];
    p.full_cov[2 * i + 1][2 * i + 1] = p.sigmas[i][1] * p.sigmas[i][1];
    if (i > 0) {
      const Extended c = 0.25L * p.sigmas[i - 1][1] * p.sigmas[i][1];
      p.full_cov[2 * i - 1][2 * i + 1] = p.full_cov[2 * i + 1][2 * i - 1] = c;
    }
  }
  return p;
}

}  // namespace run_test
