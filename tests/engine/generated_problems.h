// Generated straight-line problems of the fit tests and the benchmarks, each
// drawn from a fixed seed (support/generated_data.h), so that every build and
// run sees the same numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/run_problem.h"
#include "support/generated_data.h"

namespace run_test {

// The straight line a1 + a2 x1 - x2 through m points about a + b x on 0..10,
// with uncertainties in both coordinates drawn between 0.05 and 0.2.
inline Problem GeneratedLine(uint64_t seed, int m, double a, double b) {
  Noise z(seed);
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  for (int i = 0; i < m; ++i) {
    const double x = 10.0 * i / (m - 1);
    const double sx = 0.05 + 0.15 * z.Uniform(), sy = 0.05 + 0.15 * z.Uniform();
    p.points.push_back({Round6(x + sx * z.Normal()), Round6(a + b * x + sy * z.Normal())});
    p.sigmas.push_back({Round6(sx), Round6(sy)});
  }
  p.initial = {1, 1};
  return p;
}

// A line in space as two planes, x2 = a1 + a2 x1 and x3 = a3 + a4 x1, through
// every one of m points (so every point belongs to both functions), with an
// entire input covariance matrix: variances 0.01, the x2 of neighbouring
// points correlated (0.3). The general form.
inline Problem GeneratedLineInSpace(uint64_t seed, int m) {
  Noise z(seed);
  Problem p;
  p.d = 3;
  p.r = 4;
  p.functions = {"a1+a2*x1-x2", "a3+a4*x1-x3"};
  for (int i = 0; i < m; ++i) {
    const double x = 10.0 * i / (m - 1);
    p.points.push_back({Round6(x + 0.1 * z.Normal()), Round6(1.5 + 0.7 * x + 0.1 * z.Normal()),
                        Round6(2.0 + 0.6 * x + 0.1 * z.Normal())});
    p.sigmas.push_back({0.1L, 0.1L, 0.1L});
  }
  p.connections.assign(2, {});
  for (int i = 1; i <= m; ++i) {
    p.connections[0].push_back(i);
    p.connections[1].push_back(i);
  }
  const size_t n = 3 * static_cast<size_t>(m);
  p.full_cov.assign(n, std::vector<Extended>(n, 0));
  for (size_t i = 0; i < n; ++i) p.full_cov[i][i] = 0.01L;
  for (size_t i = 0; i + 1 < static_cast<size_t>(m); ++i) {  // x2 of point i and of point i+1
    const size_t u = 3 * i + 1, v = 3 * (i + 1) + 1;
    p.full_cov[u][v] = p.full_cov[v][u] = 0.003L;
  }
  p.initial = {1, 1, 1, 1};
  return p;
}

}  // namespace run_test
