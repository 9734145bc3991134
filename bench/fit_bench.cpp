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
// bench/odr_compare.sh. After a fit of a plane curve the "GInf" stage (the
// chi-square probability and the side-correlation walk along the fitted
// curve) is timed as well.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "generated_fits.h"
#include "platform/float_traits.h"
#include "platform/headless/headless.h"

namespace {

using namespace bench_fits;

// The "GInf" stage after the fit, its save question answered No.
double GeneralResults(headless::Session& s) {
  StageFlags flags;
  for (int k = 1; k <= 7; ++k) flags.valid[k] = true;
  flags.fresh[7] = true;
  s.KeyWhen([&s] { return s.ScreenContains("Save the final information?"); }, '\r');
  const auto t0 = std::chrono::steady_clock::now();
  GInfStageAction(flags);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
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
  std::printf("%-18s %6s %6s %5s %12s %14s %10s  %s\n", "problem", "eq", "n", "iter", "total [s]", "per iter [ms]",
              "GInf [s]", "parameters");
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
    char ginf[16] = "-";
    if (t.ok && g.problem.d == 2) std::snprintf(ginf, sizeof ginf, "%.4f", GeneralResults(s));
    std::printf("%-18s %6d %6d %5d %12.4f %14.3f %10s  ", g.name.c_str(), st.EqCount, st.nUsed, t.iterations,
                t.total_s, 1000 * t.total_s / std::max(t.iterations, 1), ginf);
    for (int k = 1; k <= st.rUsed; ++k) std::printf(" %.9Lg", static_cast<Extended>(st.ParamValues[k]));
    std::printf("%s\n", t.ok ? "" : "  (run failed)");
    if (!out_dir.empty()) Write(out_dir, g, t);
  }
  return 0;
}
