// A problem loaded straight into the common state, as the input stages "Base"
// to "Init" leave it, with compiled functions, in a fresh temporary directory
// and on a headless screen; and the script steps of the Run stage's dialogs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "engine/program_main.h"
#include "engine/stage_actions.h"
#include "engine/stage_flags.h"
#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "matrix/progress.h"
#include "platform/exit_handler.h"
#include "platform/float_traits.h"
#include "platform/headless/headless.h"

namespace run_test {

namespace fs = std::filesystem;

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

// Fills the common state from p as the input stages would, compiles the
// functions; answers false (with a test failure) when a text does not compile.
inline bool LoadProblem(const Problem& p) {
  ResetCommonState();
  InitEvalUnit();
  AllocResultSlots();
  DiscardCompiledFunctions();
  FillUserFuncTable();
  XVector.fill(0.0L);
  AVector.fill(0.0L);
  EvalError = false;
  StopRequest = false;
  ExitCode = 0;
  TypePrecision = kFloat.type_precision;
  std::feclearexcept(FE_ALL_EXCEPT);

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
    EXPECT_TRUE(c.ok) << p.functions[static_cast<size_t>(k - 1)] << ": " << c.message;
    if (!c.ok) return false;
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
  return true;
}

// The flags after "Base".."Init" were completed (and, with run, a run made).
inline StageFlags ReadyFlags(bool run = false, bool run_ok = true) {
  StageFlags f;
  for (int k = 1; k <= 6; ++k) f.valid[static_cast<size_t>(k)] = true;
  f.fresh[6] = !run;
  f.valid[7] = run;
  f.fresh[7] = run && run_ok;
  return f;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("karvo-run-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_ / "LAST");
    fs::current_path(dir_);
    session_ = std::make_unique<headless::Session>();
    crt::Window(1, 2, crt::kScreenCols, crt::kScreenRows);
    flags_ = StageFlags{};
  }
  void TearDown() override {
    session_.reset();
    DiscardCompiledFunctions();
    ResetCommonState();
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  headless::Session& S() { return *session_; }

  // The problem as the input stages leave it, ready for a new run.
  bool Load(const Problem& p) {
    flags_ = ReadyFlags();
    return LoadProblem(p);
  }

  // Option k of the box now on the screen (Ctrl+X moves the bar down).
  void Option(int k) {
    for (int j = 1; j < k; ++j) S().Key(24);
    S().Enter();
  }
  // Answers of the iteration menu.
  void Precision01() { Option(1); }
  void PrecisionFloat() { Option(2); }
  void Iterations(int count) {
    Option(3);
    S().Wait(1).Line(std::to_string(count));  // the field flushes the keys typed ahead
  }

  // Runs the stage with the current flags and moves the flags on as the stage
  // loop does.
  StageResult Run() {
    const StageResult r = RunStageAction(flags_);
    flags_ = NextStageFlags(flags_, kStageRun, r);
    return r;
  }

  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  StageFlags flags_;
  fs::path old_, dir_;
  std::unique_ptr<headless::Session> session_;
};

// Extended value close to want within rel * max(|want|, floor).
inline ::testing::AssertionResult Near(Extended got, Extended want, Extended rel, Extended floor = 0) {
  const Extended tol = rel * std::max(std::fabs(want), floor);
  if (std::fabs(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << static_cast<double>(got) << ", want "
                                       << static_cast<double>(want) << " (tolerance " << static_cast<double>(tol)
                                       << ")";
}

}  // namespace run_test
