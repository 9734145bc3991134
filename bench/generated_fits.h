// Generated least-squares problems of the benchmarks and their fit through
// the Run stage, headless: a straight line and a 5-parameter implicit ellipse
// with errors in both coordinates (compact form), and a line in space as two
// planes through the same points with an entire input covariance matrix
// (general form). Fixed seeds: every run draws the same data.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "engine/run_problem.h"
#include "engine/stage_actions.h"
#include "engine/stage_flags.h"
#include "platform/headless/headless.h"

namespace bench_fits {

using run_test::Problem;

struct Generated {
  std::string name, kind;  // kind: line, ellipse, general
  Problem problem;
  std::vector<Extended> truth;
};

// A normal deviate from the fixed-seed generator (Box-Muller, so every
// platform draws the same numbers).
struct Noise {
  std::mt19937_64 rng{20261227};
  double Uniform() { return (static_cast<double>(rng() >> 11) + 0.5) / 9007199254740992.0; }
  double Normal() { return std::sqrt(-2 * std::log(Uniform())) * std::cos(6.283185307179586 * Uniform()); }
};

// Values rounded to 6 significant digits, so the data file holds them exactly.
inline Extended Round6(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return std::strtold(buf, nullptr);
}

inline Generated Line(int m) {
  Noise z;
  Generated g{"line_m" + std::to_string(m), "line", {}, {1.5L, 0.7L}};
  Problem& p = g.problem;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  for (int i = 0; i < m; ++i) {
    const double x = 10.0 * i / (m - 1);
    const double sx = 0.05 + 0.15 * z.Uniform(), sy = 0.05 + 0.15 * z.Uniform();
    p.points.push_back({Round6(x + sx * z.Normal()), Round6(1.5 + 0.7 * x + sy * z.Normal())});
    p.sigmas.push_back({Round6(sx), Round6(sy)});
  }
  p.initial = {1, 1};
  return g;
}

inline Generated Ellipse(int m) {
  Noise z;
  // Centre (1, -2), semi-axes 3 and 2, turned by 0.3: Q = R diag(1/9, 1/4) R^T.
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double q11 = c * c / 9 + s * s / 4, q12 = c * s * (1.0 / 9 - 1.0 / 4), q22 = s * s / 9 + c * c / 4;
  Generated g{"ellipse_m" + std::to_string(m), "ellipse", {}, {1, -2, q11, q12, q22}};
  Problem& p = g.problem;
  p.d = 2;
  p.r = 5;
  p.functions = {"a3*(x1-a1)^2+2*a4*(x1-a1)*(x2-a2)+a5*(x2-a2)^2-1"};
  for (int i = 0; i < m; ++i) {
    const double t = 5.2 * i / (m - 1);  // about 300 degrees of the curve
    const double u = 3 * std::cos(t), v = 2 * std::sin(t);
    const double x = 1 + c * u - s * v, y = -2 + s * u + c * v;
    p.points.push_back({Round6(x + 0.05 * z.Normal()), Round6(y + 0.05 * z.Normal())});
    p.sigmas.push_back({0.05L, 0.05L});
  }
  p.initial = {0.8L, -1.8L, Round6(q11 * 1.1), Round6(q12 * 0.9), Round6(q22 * 0.9)};
  return g;
}

// A straight line in space as the intersection of two planes, both through
// every point (so every point belongs to two functions): x2 = a1 + a2 x1,
// x3 = a3 + a4 x1; m = n div 3 points; the x2 coordinates of neighbouring
// points correlated (0.3).
inline Generated General(int n) {
  Noise z;
  const int m = n / 3;
  Generated g{"general_n" + std::to_string(n), "general", {}, {1.5L, 0.7L, 2.0L, 0.6L}};
  Problem& p = g.problem;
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
  const int nn = 3 * m;
  p.full_cov.assign(static_cast<size_t>(nn), std::vector<Extended>(static_cast<size_t>(nn), 0));
  for (int i = 0; i < nn; ++i) p.full_cov[i][i] = 0.01L;
  for (int i = 0; i + 1 < m; ++i) {  // x2 of point i and of point i+1
    const int a = 3 * i + 1, b = 3 * (i + 1) + 1;
    p.full_cov[a][b] = p.full_cov[b][a] = 0.003L;
  }
  p.initial = {1, 1, 1, 1};
  return g;
}

struct Timing {
  double total_s = 0;
  int iterations = 0;
  bool ok = false;
};

inline Timing Fit(headless::Session& s) {
  StageFlags flags;
  for (int k = 1; k <= 6; ++k) flags.valid[k] = true;
  flags.fresh[6] = true;
  s.Key(24).Enter();  // "<Float> precision"
  const auto t0 = std::chrono::steady_clock::now();
  const StageResult r = RunStageAction(flags);
  const auto t1 = std::chrono::steady_clock::now();
  Timing t;
  t.total_s = std::chrono::duration<double>(t1 - t0).count();
  t.iterations = IterationCount;
  t.ok = r.outcome == StageOutcome::kCompleted && r.run_ok;
  return t;
}

}  // namespace bench_fits
