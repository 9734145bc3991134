// Whole fits of generated problems, headless: the Run stage with the precision
// of Float, each problem fitted several times.
//
//   bench_fit_<size> [--problem NAME]... [--repeats N] [--threads N] [--out DIR]
//
// NAME is line_m<M>, ellipse_m<M> or general_n<N> (bench/fit_problems.h); the
// default is line_m1000 line_m4000 ellipse_m1000 ellipse_m4000 general_n1000.
// Only the problems asked for are generated, each just before its fits.
// --repeats N (default 5) fits it N times, each from the same start;
// --threads N shares the work among N threads (default: the machine's cores);
// --out DIR writes the problem and karvo24's result to DIR/NAME.dat for
// bench/odr_compare.py.
//
// After the fits of a plane curve the "GInf" stage (the chi-square
// probability and the side-correlation walk along the fitted curve) is timed
// once as well.
//
// Output, one line per problem after a header line (the load is that of
// /proc/loadavg when the problem's fits start):
//   problem NAME kind K eq E n N iterations I ok 1 threads T load L1 L5 L15
//     times t1 t2 ... min T median T peak_rss_kb R [ginf_s G] params a1 a2 ...
// (peak_rss_kb: VmHWM of this process at the end of the problem's fits).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/fit_problems.h"
#include "engine/common_state.h"
#include "matrix/parallel.h"
#include "platform/base/float_traits.h"
#include "platform/headless/headless.h"
#include "stages/stage_actions.h"

namespace {

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// The "GInf" stage after the fit, its save question answered No.
double GeneralResultsSeconds(headless::Session& s) {
  StageFlags flags;
  for (int k = 1; k <= 7; ++k) flags.valid[k] = true;
  flags.fresh[7] = true;
  s.KeyWhen([&s] { return s.ScreenContains("Save the final information?"); }, '\r');
  const auto t0 = std::chrono::steady_clock::now();
  GInfStageAction(flags);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The peak resident memory of this process (VmHWM): getrusage's ru_maxrss
// would keep the peak of the process that started this one across exec.
long PeakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long kb = -1;
  while (in >> key) {
    if (key == "VmHWM:") {
      in >> kb;
      break;
    }
    in.ignore(1 << 12, '\n');
  }
  return kb;
}

std::string Num(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17Lg", v);
  return buf;
}

void Write(const std::string& dir, const bench::Generated& g, const bench::FitTime& t) {
  std::ofstream out(dir + "/" + g.name + ".dat");
  const run_test::Problem& p = g.problem;
  const CommonState& st = State();
  out << "kind " << g.kind << "\n";
  out << "m " << p.points.size() << "\nr " << p.r << "\n";
  out << "initial";
  for (Extended v : p.initial) out << " " << Num(v);
  out << "\nkarvo_params";
  for (int s = 1; s <= st.rUsed; ++s) out << " " << Num(st.ParamValues[s]);
  out << "\nkarvo_sigmas";
  for (int s = 1; s <= st.rUsed; ++s) out << " " << Num(st.ParamSigmas[s]);
  out << "\nkarvo_precision " << Num(kFloat.type_precision);
  out << "\nkarvo_chi2 " << Num(st.Chi2) << "\nkarvo_iterations " << t.iterations << "\nkarvo_ok " << t.ok << "\n";
  for (const auto& row : p.connections) {
    out << "connection";
    for (int q : row) out << " " << q;
    out << "\n";
  }
  if (!p.full_cov.empty()) out << "neighbour_x2_cov 0.003\n";
  out << "d " << p.d << "\npoints\n";
  for (size_t i = 0; i < p.points.size(); ++i) {
    for (Extended v : p.points[i]) out << Num(v) << " ";
    for (Extended v : p.sigmas[i]) out << " " << Num(v);
    out << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names;
  std::string out_dir;
  int repeats = 5;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--problem") && more) {
      names.push_back(argv[++i]);
    } else if (!std::strcmp(argv[i], "--repeats") && more) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--threads") && more) {
      parallel::SetThreadCount(std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--out") && more) {
      out_dir = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--problem NAME]... [--repeats N] [--threads N] [--out DIR]\n", argv[0]);
      return 2;
    }
  }
  if (names.empty()) names = bench::DefaultProblems();

  std::printf("karvo24 fit benchmark: Float %s (%d bytes), threads %d, nproc %u\n", kFloat.name,
              static_cast<int>(kFloatSize), parallel::ThreadCount(), std::thread::hardware_concurrency());
  for (const std::string& name : names) {
    bench::Generated g;
    if (!bench::Generate(name, g)) {
      std::printf("problem %s unknown\n", name.c_str());
      return 1;
    }
    headless::Session session;
    session.SetFreeMemory(uint64_t{1} << 34);
    const std::string load = LoadAverage();
    std::vector<double> times;
    bench::FitTime t;
    for (int r = 0; r < repeats; ++r) {
      const std::string refusal = run_test::LoadProblemState(g.problem);
      if (!refusal.empty()) {
        std::printf("problem %s refused %s\n", name.c_str(), refusal.c_str());
        return 1;
      }
      t = bench::Fit([] { return 0.0; });  // headless delays take no time
      times.push_back(t.seconds);
    }
    const CommonState& st = State();
    std::printf("problem %s kind %s eq %d n %d iterations %d ok %d threads %d load %s times", name.c_str(),
                g.kind.c_str(), st.EqCount, st.nUsed, t.iterations, t.ok ? 1 : 0, parallel::ThreadCount(),
                load.c_str());
    double least = times[0];
    for (double s : times) {
      std::printf(" %.6f", s);
      least = std::min(least, s);
    }
    std::printf(" min %.6f median %.6f peak_rss_kb %ld", least, bench::Median(times), PeakRssKb());
    if (t.ok && g.problem.d == 2) std::printf(" ginf_s %.4f", GeneralResultsSeconds(session));
    std::printf(" params");
    for (int k = 1; k <= st.rUsed; ++k) std::printf(" %.10Lg", static_cast<Extended>(st.ParamValues[k]));
    std::printf("\n");
    std::fflush(stdout);
    if (!out_dir.empty()) Write(out_dir, g, t);
  }
  return 0;
}
