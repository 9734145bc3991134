// The fitted curves of an ellipse fit drawn on the graph: the generated
// 5-parameter ellipse of the fit benchmark (5000 points; 4095 in the 8-byte
// build, the program's coordinate limit), fitted through the Run stage, then
// its curve traced by DrawFittedCurve in each mode on the full-size graph,
// timed (best and median of the repetitions).
//
//   bench_curve_<size> [--points M] [--repeat N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/fit_problems.h"
#include "engine/common_state.h"
#include "expr/eval_state.h"
#include "platform/base/float_traits.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "stages/plot/curve_tracer.h"

namespace {

// The full-size graph of the 640 x 480 screen round the adjusted points,
// widened to whole units.
PlotState GraphOf(const FloatVector& adjusted, int m) {
  Extended xmin = adjusted[1], xmax = xmin, ymin = adjusted[2], ymax = ymin;
  for (int p = 1; p <= m; ++p) {
    xmin = std::min<Extended>(xmin, adjusted[2 * p - 1]);
    xmax = std::max<Extended>(xmax, adjusted[2 * p - 1]);
    ymin = std::min<Extended>(ymin, adjusted[2 * p]);
    ymax = std::max<Extended>(ymax, adjusted[2 * p]);
  }
  PlotState st;
  st.PlotBox = {75, 25, 10, 20};
  st.GraphRange = {std::floor(xmin) - 1, std::ceil(xmax) + 1, std::floor(ymin) - 1, std::ceil(ymax) + 1};
  st.PixelsPerUnitX = (639 - 75 - 25) / (st.GraphRange.xmax - st.GraphRange.xmin);
  st.PixelsPerUnitY = (479 - 10 - 20) / (st.GraphRange.ymax - st.GraphRange.ymin);
  return st;
}

int LitPixels() {
  int n = 0;
  for (const uint8_t p : graphics::FramePixels()) n += p == graphics::kLightBlue;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int m = std::min(5000, static_cast<int>(MaxCoords) / 2);
  int repeat = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--points")) m = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--repeat")) repeat = std::max(1, std::atoi(argv[++i]));
  }

  headless::Session s;
  s.SetFreeMemory(uint64_t{1} << 34);
  bench::Generated g;
  bench::Generate("ellipse_m" + std::to_string(m), g);
  const std::string refusal = run_test::LoadProblemState(g.problem);
  if (!refusal.empty()) {
    std::printf("%s: %s\n", g.name.c_str(), refusal.c_str());
    return 1;
  }
  const bench::FitTime fit = bench::Fit([] { return 0.0; });  // headless delays take no time
  if (!fit.ok) {
    std::printf("%s: the fit failed\n", g.name.c_str());
    return 1;
  }
  const CommonState& cs = State();
  for (int k = 1; k <= cs.rUsed; ++k) AVector[static_cast<size_t>(cs.ParamList[k])] = cs.ParamValues[k];
  const PlotState st = GraphOf(cs.AdjCoords, cs.mUsed);

  std::printf("Float: %s (%d bytes); %s fitted in %.2f s (%d iterations)\n", kFloat.name,
              static_cast<int>(kFloatSize), g.name.c_str(), fit.seconds, fit.iterations);
  std::printf("%-6s %10s %10s %8s\n", "mode", "best [s]", "median [s]", "pixels");
  for (const CurveMode mode : {'3', '1', '2'}) {
    std::vector<double> times;
    int lit = 0;
    for (int r = 0; r < repeat; ++r) {
      graphics::Init();
      graphics::SetColor(graphics::kLightBlue);
      const auto t0 = std::chrono::steady_clock::now();
      DrawFittedCurve(st, st.GraphRange, cs.AdjCoords, cs.FunctionPoints, 1, mode);
      const auto t1 = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double>(t1 - t0).count());
      lit = LitPixels();
    }
    std::sort(times.begin(), times.end());
    std::printf("%-6c %10.4f %10.4f %8d\n", mode, times.front(), times[times.size() / 2], lit);
  }
  return 0;
}
