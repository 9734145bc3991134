// Whole runs of published and generated problems, and a digest of every
// number a run leaves behind: the parameters, their uncertainties and
// corrections, chi^2, the adjusted coordinates and corrections, the
// misclosures, A, B, W, the inverse normal matrix, the derivative steps and
// the covariances of the adjusted points. Two runs with the same digest left
// the same bits (short of a collision of the 64-bit hash). No test framework
// here: the bit-identity tests use it, and so may a program of its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/ellipse_problem.h"
#include "engine/generated_problems.h"
#include "engine/iteration.h"
#include "engine/run_problem.h"
#include "engine/york_problems.h"
#include "platform/headless/headless.h"
#include "stages/results/result_stages.h"
#include "stages/stage_actions.h"
#include "stages/stage_flags.h"
#include "support/generated_data.h"

namespace run_test {

struct FitCase {
  std::string name;
  Problem problem;
  int iterations = 0;  // 0: the precision of Float, else exactly that many
  // Its functions call EXP, SIN, ...: their last bits are the x87 unit's and
  // libm's, which differ between machines, and so may the run's.
  bool machine_bits = false;
};

// FNV-1a over the bytes of the values added.
class Digest {
 public:
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
  }
  void Add(Float f) { Bytes(&f, sizeof f); }
  void Add(Extended x) { Bytes(&x, 10); }  // the 80 bits, not the padding
  void Add(int v) { Bytes(&v, sizeof v); }
  void Add(const FloatVector& v, int n) {
    for (int i = 1; i <= n; ++i) Add(v[static_cast<size_t>(i)]);
  }
  void Add(FloatMatrix& m, int rows, int cols) {
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= cols; ++j) Add(m.Get(i, j));
  }
  void Add(ExtMatrix& m) {
    for (int i = 1; i <= m.Rows(); ++i)
      for (int j = 1; j <= m.Cols(); ++j) Add(m.Get(i, j));
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

// Everything the run left, then the covariances of the adjusted points.
inline uint64_t RunDigest(int iterations_made) {
  CommonState& st = State();
  Digest d;
  d.Add(iterations_made);
  d.Add(st.RunOk ? 1 : 0);
  d.Add(st.Converged ? 1 : 0);
  d.Add(st.ParamValues, st.rUsed);
  d.Add(st.ParamSigmas, st.rUsed);
  d.Add(st.ParamCorrections, st.rUsed);
  d.Add(st.ParamSigmaChanges, st.rUsed);
  d.Add(st.Chi2);
  d.Add(st.Chi2Prev);
  d.Add(st.StepScale);
  d.Add(st.AdjCoords, st.nUsed);
  d.Add(st.CoordCorrections, st.nUsed);
  d.Add(st.AdjCoordChanges, st.nUsed);
  d.Add(st.Misclosures, st.EqCount);
  d.Add(*st.ParamJacobian, st.EqCount, st.rUsed);
  d.Add(*st.CoordJacobian, st.CompactMode ? 1 : st.EqCount, st.nUsed);
  d.Add(*st.WeightMatrix, st.CompactMode ? 1 : st.EqCount, st.EqCount);
  d.Add(*st.NormalInverse, st.rUsed, st.rUsed);
  d.Add(st.UsedCoordSteps);
  d.Add(st.UsedParamSteps);
  BuildAdjustedPointCovariances();
  d.Add(*st.AdjCovMatrix, st.nUsed, st.nUsed);
  if (st.CompactMode) {  // the diagonal blocks
    for (int i = 1; i <= st.nUsed; ++i)
      for (int j = (i - 1) / st.d * st.d + 1; j <= (i - 1) / st.d * st.d + st.d; ++j) d.Add(st.AdjCovBlocks->Get(i, j));
  }
  return d.Value();
}

// Loads the case, makes the run as the user starts it and answers the digest
// ("" refusal: the case is fine).
inline uint64_t RunCase(const FitCase& c, std::string* refusal = nullptr) {
  headless::Session session;
  session.SetFreeMemory(uint64_t{1} << 34);
  const std::string why = LoadProblemState(c.problem);
  if (refusal != nullptr) *refusal = why;
  if (!why.empty()) return 0;
  if (c.iterations == 0) {
    session.Key(24).Enter();  // "<Float> precision"
  } else {
    session.Key(24).Key(24).Enter().Wait(1).Line(std::to_string(c.iterations));
  }
  StageFlags flags;
  for (int k = 1; k <= 6; ++k) flags.valid[static_cast<size_t>(k)] = true;
  flags.fresh[6] = true;
  RunStageAction(flags);
  return RunDigest(IterationCount);
}

// The seed of every generated problem here.
constexpr uint64_t kDigestSeed = 20260101ULL;

inline std::vector<FitCase> FitCases() {
  std::vector<FitCase> cases;
  // York (1966): Pearson's data with York's weights, compact and general form
  cases.push_back(FitCase{"york", PearsonYork(), 0});
  cases.push_back(FitCase{"york_general", PearsonYorkWithDiagonalMatrix(), 0});
  cases.push_back(FitCase{"ellipse20", ImplicitEllipse20(), 0});
  // generated straight lines, errors in both coordinates; the longer one long
  // enough for every loop over its coordinates and equations to be shared
  // among the cores
  cases.push_back(FitCase{"line300", GeneratedLine(kDigestSeed, 300, 1.5, 0.7), 0});
  cases.push_back(FitCase{"line2000", GeneratedLine(kDigestSeed, 2000, -2.5, 0.4), 0});
  {  // a generated ellipse, correlations within the points
    Noise z(kDigestSeed);
    FitCase c{"ellipse200", {}, 0};
    Problem& p = c.problem;
    p.d = 2;
    p.r = 5;
    p.functions = {"a3*(x1-a1)^2+2*a4*(x1-a1)*(x2-a2)+a5*(x2-a2)^2-1"};
    for (int i = 0; i < 200; ++i) {
      const double t = 5.2 * i / 199;
      const double u = 3 * SeriesCos(t), v = 2 * SeriesSin(t);
      const double c = SeriesCos(0.3), s = SeriesSin(0.3);
      const double xx = 1 + c * u - s * v, yy = -2 + s * u + c * v;
      p.points.push_back({Round6(xx + 0.05 * z.Normal()), Round6(yy + 0.05 * z.Normal())});
      p.sigmas.push_back({0.05L, 0.04L});
      p.correlations.push_back(0.25L);
    }
    p.initial = {0.8L, -1.8L, 0.12L, -0.04L, 0.24L};
    cases.push_back(c);
  }
  {  // two functions through disjoint points sharing a parameter (compact),
     // with special functions, a division and powers; exactly 4 iterations
    Noise z(kDigestSeed);
    FitCase c{"two_curves", {}, 4, true};
    Problem& p = c.problem;
    p.d = 2;
    p.r = 4;
    p.functions = {"a1*EXP(-a2*x1)+a3*SIN(x1)/(1+x1^2)-x2", "a1*BESJ0(a4*x1)+a3*x1^3/10-x2"};
    p.connections.assign(2, {});
    for (int i = 0; i < 120; ++i) {
      const double x = 0.05 + 4.0 * i / 119;
      const bool first = i % 2 == 0;
      const double y = first ? 2 * std::exp(-0.5 * x) + 0.3 * std::sin(x) / (1 + x * x)
                             : 2 * std::cyl_bessel_j(0.0, 1.3 * x) + 0.03 * x * x * x;
      p.points.push_back({Round6(x + 0.01 * z.Normal()), Round6(y + 0.02 * z.Normal())});
      p.sigmas.push_back({0.01L, 0.02L});
      p.connections[first ? 0 : 1].push_back(i + 1);
    }
    p.initial = {1.8L, 0.4L, 0.2L, 1.2L};
    cases.push_back(c);
  }
  // a line in space as two planes through every point, with an entire input
  // covariance matrix (general form)
  cases.push_back(FitCase{"general150", GeneratedLineInSpace(kDigestSeed, 50), 0});
  return cases;
}

}  // namespace run_test
