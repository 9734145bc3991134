// Whole fits, headless, from generated data of growing size: the Run stage as
// the user starts it (Float precision rule), timed per iteration and in total.
//
//   bench_fit_<size> [--out DIR] [--quick] [--only NAME]
//
// Compact form: a straight line with errors in both coordinates and a
// 5-parameter implicit ellipse, m = 100, 1000, 5000 points (at most MaxCoords
// div 2: 4095 in the 8-byte build). General form: two
// functions through the same points (a line in space as two planes), with an
// entire input covariance matrix
// (neighbouring points correlated), about n = 100, 400, 1000 coordinates.
// With --out every problem and its result are written to DIR/<name>.dat for
// bench/odr_compare.sh.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "engine/run_problem.h"
#include "engine/stage_actions.h"
#include "engine/stage_flags.h"
#include "matrix/parallel.h"
#include "platform/float_traits.h"
#include "platform/headless/headless.h"

namespace {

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
Extended Round6(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return std::strtold(buf, nullptr);
}

Generated Line(int m) {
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

Generated Ellipse(int m) {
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
Generated General(int n) {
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

Timing Fit(headless::Session& s) {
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

void Write(const std::string& dir, const Generated& g, const Timing& t) {
  std::ofstream out(dir + "/" + g.name + ".dat");
  const Problem& p = g.problem;
  const CommonState& st = State();
  char buf[64];
  auto num = [&](Extended v) {
    std::snprintf(buf, sizeof buf, "%.17Lg", v);
    return std::string(buf);
  };
  out << "kind " << g.kind << "\n";
  out << "m " << p.points.size() << "\nr " << p.r << "\n";
  out << "initial";
  for (Extended v : p.initial) out << " " << num(v);
  out << "\nkarvo_params";
  for (int s = 1; s <= st.rUsed; ++s) out << " " << num(st.ParamValues[s]);
  out << "\nkarvo_sigmas";
  for (int s = 1; s <= st.rUsed; ++s) out << " " << num(st.ParamSigmas[s]);
  out << "\nkarvo_chi2 " << num(st.Chi2) << "\nkarvo_seconds " << t.total_s << "\nkarvo_iterations "
      << t.iterations << "\n";
  if (!p.connections.empty()) {
    for (const auto& row : p.connections) {
      out << "connection";
      for (int q : row) out << " " << q;
      out << "\n";
    }
  }
  if (!p.full_cov.empty()) out << "neighbour_x2_cov 0.003\n";
  out << "d " << p.d << "\npoints\n";
  for (size_t i = 0; i < p.points.size(); ++i) {
    for (Extended v : p.points[i]) out << num(v) << " ";
    for (Extended v : p.sigmas[i]) out << " " << num(v);
    out << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  bool quick = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out_dir = argv[++i];
    if (!std::strcmp(argv[i], "--quick")) quick = true;
    if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) parallel::SetThreadCount(std::atoi(argv[++i]));
  }
  // The program takes at most MaxCoords coordinates (8191 in the 8-byte
  // build): the largest compact problems are cut to that.
  const int largest = std::min(5000, static_cast<int>(MaxCoords) / 2);
  std::vector<Generated> problems;
  for (int m : {100, 1000, largest}) {
    if (quick && m > 1000) continue;
    problems.push_back(Line(m));
  }
  for (int m : {100, 1000, largest}) {
    if (quick && m > 1000) continue;
    problems.push_back(Ellipse(m));
  }
  for (int n : {100, 400, 1000}) {
    if (quick && n > 400) continue;
    problems.push_back(General(n));
  }

  std::printf("Float: %s (%d bytes)\n", kFloat.name, static_cast<int>(kFloatSize));
  std::printf("%-18s %6s %6s %5s %12s %14s  %s\n", "problem", "eq", "n", "iter", "total [s]", "per iter [ms]",
              "parameters");
  for (const Generated& g : problems) {
    if (!only.empty() && g.name != only) continue;
    headless::Session s;
    s.SetFreeMemory(uint64_t{1} << 34);
    const std::string refusal = run_test::LoadProblemState(g.problem);
    if (!refusal.empty()) {
      std::printf("%s: %s\n", g.name.c_str(), refusal.c_str());
      return 1;
    }
    const Timing t = Fit(s);
    const CommonState& st = State();
    std::printf("%-18s %6d %6d %5d %12.4f %14.3f  ", g.name.c_str(), st.EqCount, st.nUsed, t.iterations, t.total_s,
                1000 * t.total_s / std::max(t.iterations, 1));
    for (int k = 1; k <= st.rUsed; ++k) std::printf(" %.9Lg", static_cast<Extended>(st.ParamValues[k]));
    std::printf("%s\n", t.ok ? "" : "  (run failed)");
    if (!out_dir.empty()) Write(out_dir, g, t);
  }
  return 0;
}
