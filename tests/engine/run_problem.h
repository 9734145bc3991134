// A problem written into the common state as the input stages "Base" to
// "Init" leave it, with compiled functions. Used by the run tests and the fit
// benchmarks (no test framework here).
#pragma once

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "matrix/progress.h"
#include "platform/base/exit_handler.h"
#include "platform/base/float_traits.h"
#include "support/eval_reset.h"

namespace run_test {

struct Problem {
  int d = 2;
  int r = 0;
  std::vector<std::string> functions;         // nf function texts
  std::vector<std::vector<Extended>> points;  // m points of d coordinates
  std::vector<std::vector<Extended>> sigmas;  // m x d uncertainties
  // Correlation coefficients within a point, for d = 2 (empty: none).
  std::vector<Extended> correlations;
  // Rows of point numbers per function; empty: one function through every point.
  std::vector<std::vector<int>> connections;
  std::vector<Extended> initial;  // r initial values
  // An entire input covariance matrix n x n (empty: only the point blocks).
  std::vector<std::vector<Extended>> full_cov;
};

// Fills the common state from p as the input stages would and compiles the
// functions; answers the refusal of a text that does not compile, else "".
inline std::string LoadProblemState(const Problem& p) {
  ResetCommonState();
  ResetEvalState();
  StopRequest = false;
  TypePrecision = kFloat.type_precision;

  CommonState& st = State();
  const int d = p.d, m = static_cast<int>(p.points.size()), nf = static_cast<int>(p.functions.size());
  st.d = d;
  st.m = m;
  st.n = m * d;
  st.nf = nf;
  st.r = p.r;
  FunctionCount = nf;
  const int n = st.n;

  for (int k = 1; k <= nf; ++k) {
    FunctionParams[static_cast<size_t>(k)].Clear();
    const FunctionCompilation c = CompileFunctionText(p.functions[static_cast<size_t>(k - 1)], d, p.r,
                                                      FunctionTextSource{}, CompiledFunctions[static_cast<size_t>(k)]);
    if (!c.ok) return p.functions[static_cast<size_t>(k - 1)] + ": " + c.message;
    for (int q : c.parameters) FunctionParams[static_cast<size_t>(k)].Include(q);
    NoteCompiledFunction(k);
  }
  CutResultSlots();

  st.MeasuredCoords = MakeFloatVector(n);
  st.PointCovBlocks.Init(d, n);
  st.CoordSteps.Init(n, 4);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= d; ++j) {
      const int c = (i - 1) * d + j;
      st.MeasuredCoords[static_cast<size_t>(c)] = p.points[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
      const Extended s = p.sigmas[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
      *st.PointCovBlocks.ElemPtr(c, c) = s * s;
    }
    if (!p.correlations.empty()) {
      const int c = (i - 1) * d;
      const Extended v = p.correlations[static_cast<size_t>(i - 1)] * p.sigmas[static_cast<size_t>(i - 1)][0] *
                         p.sigmas[static_cast<size_t>(i - 1)][1];
      *st.PointCovBlocks.ElemPtr(c + 1, c + 2) = v;
      *st.PointCovBlocks.ElemPtr(c + 2, c + 1) = v;
    }
  }
  for (int j = 1; j <= d; ++j) {
    Extended lo = st.MeasuredCoords[static_cast<size_t>(j)], hi = lo;
    for (int i = 1; i <= m; ++i) {
      const Extended v = st.MeasuredCoords[static_cast<size_t>((i - 1) * d + j)];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    Float step = (hi - lo) / 1000;
    if (step == 0) step = 10;
    for (int i = 1; i <= m; ++i) *st.CoordSteps.ElemPtr((i - 1) * d + j, 1) = step;
  }
  if (!p.full_cov.empty()) {
    st.NoCovarMatrix = false;
    st.InputCovMatrix = std::make_unique<FloatMatrix>(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        *st.InputCovMatrix->ElemPtr(i, j) = p.full_cov[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
  }

  std::vector<std::vector<int>> rows = p.connections;
  if (rows.empty()) {
    rows.assign(1, {});
    for (int i = 1; i <= m; ++i) rows[0].push_back(i);
  }
  st.FunctionPoints.Init(nf, m + 1);
  std::set<int> used_points, used_params;
  st.EqCount = 0;
  for (int k = 1; k <= nf; ++k) {
    const std::vector<int>& row = rows[static_cast<size_t>(k - 1)];
    for (size_t j = 0; j < row.size(); ++j) {
      *st.FunctionPoints.ElemPtr(k, static_cast<int>(j) + 1) = static_cast<int16_t>(row[j]);
      used_points.insert(row[j]);
    }
    st.EqCount += static_cast<int>(row.size());
    if (!row.empty())
      for (int q = 1; q <= p.r; ++q)
        if (FunctionParams[static_cast<size_t>(k)].Contains(q)) used_params.insert(q);
  }
  st.PointList.assign(static_cast<size_t>(m) + 1, 0);
  st.PointShift.assign(static_cast<size_t>(m) + 1, 0);
  st.ParamList.assign(static_cast<size_t>(p.r) + 1, 0);
  st.mUsed = 0;
  for (int q : used_points) st.PointList[static_cast<size_t>(++st.mUsed)] = q;
  st.rUsed = 0;
  for (int q : used_params) st.ParamList[static_cast<size_t>(++st.rUsed)] = q;

  st.ParamSteps.Init(p.r, 4);
  for (int k = 1; k <= p.r; ++k) {
    const Float v = p.initial[static_cast<size_t>(k - 1)];
    AVector[static_cast<size_t>(k)] = v;
    *st.ParamSteps.ElemPtr(k, 1) = v == 0 ? 0.001L : static_cast<Extended>(v) / 1000;
  }
  return "";
}

}  // namespace run_test
