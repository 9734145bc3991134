// One fit shown on a real terminal against the same fit headless: what the
// screen updates, progress ticks and keyboard polls of a run cost. The time
// the terminal spends in the delays of the end-of-run melody is not counted,
// and each fit starts 0.3 s after the previous one (the terminal has drawn
// what that one left, as when a user starts a run).
//
//   bench_terminal_<size> --problem NAME [--repeats N] [--threads N] [--headless] --report FILE
//
// Without --headless it needs a terminal of at least 80 x 25 (bench/
// terminal_cost.sh runs it in tmux). The report line, written to FILE when
// the terminal is put back:
//   problem NAME backend terminal|headless times t1 t2 ... min T median T
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/fit_problems.h"
#include "matrix/parallel.h"
#include "platform/headless/headless.h"
#include "platform/terminal/terminal.h"

namespace {

// The terminal back end, counting the time its delays take.
class TimedTerminal : public terminal::Terminal {
 public:
  void Delay(int ms) override {
    const auto t0 = std::chrono::steady_clock::now();
    Terminal::Delay(ms);
    delay_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  double delay_seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string name, report;
  int repeats = 5;
  bool headless_only = false;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--problem") && more) {
      name = argv[++i];
    } else if (!std::strcmp(argv[i], "--repeats") && more) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--report") && more) {
      report = argv[++i];
    } else if (!std::strcmp(argv[i], "--threads") && more) {
      parallel::SetThreadCount(std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--headless")) {
      headless_only = true;
    }
  }
  bench::Generated g;
  if (report.empty() || !bench::Generate(name, g)) {
    std::fprintf(stderr, "usage: %s --problem NAME [--repeats N] [--headless] --report FILE\n", argv[0]);
    return 2;
  }
  std::vector<double> times;
  bool ok = true;
  {
    std::unique_ptr<headless::Session> session;
    std::unique_ptr<TimedTerminal> terminal;
    if (headless_only) {
      session = std::make_unique<headless::Session>();
      session->SetFreeMemory(uint64_t{1} << 34);
    } else {
      terminal = std::make_unique<TimedTerminal>();
    }
    for (int r = 0; r < repeats; ++r) {
      // The terminal shows what the previous fit left before the next starts
      // (as it has when a user starts a run), in both ways alike.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (!run_test::LoadProblemState(g.problem).empty()) return 1;
      const bench::FitTime t = bench::Fit([&] { return terminal ? terminal->delay_seconds : 0.0; });
      ok = ok && t.ok;
      times.push_back(t.seconds);
    }
  }
  FILE* out = std::fopen(report.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "problem %s backend %s ok %d times", name.c_str(), headless_only ? "headless" : "terminal", ok);
  double least = times[0];
  for (double s : times) {
    std::fprintf(out, " %.6f", s);
    least = std::min(least, s);
  }
  std::fprintf(out, " min %.6f median %.6f\n", least, bench::Median(times));
  std::fclose(out);
  return 0;
}
