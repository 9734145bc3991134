// York's straight-line problem (Pearson's data, York's weights) as run
// problems: with independent errors, and with an entire input covariance matrix
// (diagonal, or with correlated points).
#pragma once

#include <cmath>
#include <vector>

#include "engine/run_problem.h"
#include "support/pearson_york.h"

namespace run_test {

inline Problem PearsonYork() {
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  for (int i = 0; i < 10; ++i) {
    p.points.push_back({pearson_york::kX[i], pearson_york::kY[i]});
    p.sigmas.push_back({1 / std::sqrt(pearson_york::kWx[i]), 1 / std::sqrt(pearson_york::kWy[i])});
  }
  p.initial = {5, -0.5};
  return p;
}

// The same problem with an entire input covariance matrix that holds only the
// point variances (the general form of the same fit).
inline Problem PearsonYorkWithDiagonalMatrix() {
  Problem p = PearsonYork();
  p.full_cov.assign(20, std::vector<Extended>(20, 0));
  for (int i = 0; i < 10; ++i) {
    p.full_cov[2 * i][2 * i] = p.sigmas[i][0] * p.sigmas[i][0];
    p.full_cov[2 * i + 1][2 * i + 1] = p.sigmas[i][1] * p.sigmas[i][1];
  }
  return p;
}

// The same problem with an entire input covariance matrix: the point variances
// on the diagonal and a correlation of 0.25 between the x2 of neighbouring
// points (a tridiagonal correlation below 1/2 keeps it positive definite), so
// that a run reads more of the matrix than the point blocks; zeros elsewhere.
inline Problem PearsonYorkWithCorrelatedPoints() {
  Problem p = PearsonYorkWithDiagonalMatrix();
  for (int i = 1; i < 10; ++i) {
    const Extended c = 0.25L * p.sigmas[i - 1][1] * p.sigmas[i][1];
    p.full_cov[2 * i - 1][2 * i + 1] = p.full_cov[2 * i + 1][2 * i - 1] = c;
  }
  return p;
}

}  // namespace run_test
