// The generated problems of the fit benchmarks, by name, and one fit of them
// as the Run stage makes it with the precision of Float (the stop rule chosen
// directly, not through the menu, so that no key is needed).
//
//   york          York's straight line through Pearson's ten points
//   line_m<M>     a straight line with errors in both coordinates, M points
//   ellipse_m<M>  a 5-parameter implicit ellipse through M points
//   general_n<N>  a line in space as two planes through N/3 points with an
//                 entire input covariance matrix (neighbouring points
//                 correlated): the general form
// Only the problem asked for is generated. The data are rounded to 6
// significant digits (a data file holds them exactly) from a fixed-seed
// generator, so every build and run sees the same numbers.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "engine/generated_problems.h"
#include "engine/run_problem.h"
#include "engine/york_problems.h"
#include "platform/base/float_traits.h"
#include "stages/run/run_preparation.h"
#include "stages/run/run_stage.h"
#include "support/generated_data.h"

namespace bench {

using run_test::Problem;

struct Generated {
  std::string name, kind;  // kind: line, ellipse, general
  Problem problem;
};

// The seed of every generated problem here.
constexpr uint64_t kProblemSeed = 20261227ULL;

inline Problem Line(int m) { return run_test::GeneratedLine(kProblemSeed, m, 1.5, 0.7); }

inline Problem Ellipse(int m) {
  Noise z(kProblemSeed);
  // Centre (1, -2), semi-axes 3 and 2, turned by 0.3: Q = R diag(1/9, 1/4) R^T.
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double q11 = c * c / 9 + s * s / 4, q12 = c * s * (1.0 / 9 - 1.0 / 4), q22 = s * s / 9 + c * c / 4;
  Problem p;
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
  return p;
}

inline Problem General(int n) { return run_test::GeneratedLineInSpace(kProblemSeed, n / 3); }

// The problem of a name, or false when the name is none of the forms above.
// The compact problems keep within the program's limit on coordinates
// (MaxCoords: 8191 in the 8-byte build, so at most 4095 points).
inline bool Generate(const std::string& name, Generated& g) {
  const auto size = [&](const std::string& prefix) {
    return name.rfind(prefix, 0) == 0 ? std::atoi(name.c_str() + prefix.size()) : 0;
  };
  g.name = name;
  if (name == "york") {
    g.kind = "line";
    g.problem = run_test::PearsonYork();
  } else if (const int m = size("line_m"); m >= 3) {
    g.kind = "line";
    g.problem = Line(std::min(m, MaxCoords / 2));
  } else if (const int e = size("ellipse_m"); e >= 6) {
    g.kind = "ellipse";
    g.problem = Ellipse(std::min(e, MaxCoords / 2));
  } else if (const int n = size("general_n"); n >= 9) {
    g.kind = "general";
    g.problem = General(std::min(n, MaxCoords));
  } else {
    return false;
  }
  return true;
}

inline const std::vector<std::string>& DefaultProblems() {
  static const std::vector<std::string> names = {"line_m1000", "line_m4000", "ellipse_m1000", "ellipse_m4000",
                                                 "general_n1000"};
  return names;
}

struct FitTime {
  double seconds = 0;  // the fit, the final melody not counted
  int iterations = 0;
  bool ok = false;
};

// One fit of the problem loaded by run_test::LoadProblemState, on the back
// end installed. melody_seconds() answers the time the back end spent in its
// delays so far (the tones of the end of the run), which is not counted.
template <class MelodySeconds>
FitTime Fit(MelodySeconds melody_seconds) {
  CommonState& st = State();
  const double melody0 = melody_seconds();
  const auto t0 = std::chrono::steady_clock::now();
  FitTime t;
  if (PrepareRun(false, true) == PreparationOutcome::kReady) {
    st.IterationMode = -2;  // the precision of Float
    WriteProgressLine();
    t.ok = IterateRun(false);
  }
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() -
              (melody_seconds() - melody0);
  t.iterations = IterationCount;
  return t;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
