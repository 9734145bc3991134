// "Base", "Func", "Points", "Errs", "Which" and "Init": what each does around
// its dialog, which objects of the common state it rebuilds or frees, and what
// it reports to the stage loop for the flags.
#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.h"
#include "engine/common_state.h"
#include "engine/derivative_steps.h"
#include "engine/memory_plan.h"
#include "expr/eval_state.h"
#include "platform/crt.h"
#include "stages/memory_plan_report.h"
#include "stages/setup/base_stage.h"
#include "stages/setup/connections.h"
#include "stages/setup/errs_stage.h"
#include "stages/setup/func_stage.h"
#include "stages/setup/initial_values.h"
#include "stages/setup/points_stage.h"
#include "stages/stage_actions.h"

namespace {

constexpr int64_t kFloatBytes = sizeof(Float);
constexpr int kRed = 4, kBlack = 0;

// Every entry of an input stage ends an existing run.
void EndRunOnEntry(const StageFlags& flags) {
  if (flags.valid[kStageRun]) FreeRunResults();
}

// Erases the last n lines written: n times one line up and the line cleared.
void EraseWrittenLines(int n) {
  HideMouse();
  for (int i = 0; i < n; ++i) {
    crt::GotoXY(1, std::max(crt::WhereY() - 1, 1));
    crt::ClrEol();
  }
  ShowMouse();
}

// The two memory plans of "Base" with their header lines (information only).
void BaseMemoryMessages(const StageFlags& flags, int old_nf, int old_m, int old_d) {
  CommonState& s = State();
  s.FreeBytes = static_cast<int64_t>(crt::FreeMemory());
  const int64_t nf = s.nf, m = s.m, n = s.n, r = s.r;
  s.BaseArrayBytes = 2 * nf * (m + 1) + 40 * n + kFloatBytes * (2 * n + r) + 40 * r;
  if (flags.valid[kStageBase]) {
    const int64_t n_old = static_cast<int64_t>(old_d) * old_m;
    s.BaseArrayBytes -= 2 * int64_t{old_nf} * (old_m + 1) + 40 * n_old + 2 * kFloatBytes * n_old;
    if (InputMatrixExists()) s.FreeBytes += n_old * (kFloatBytes * n_old + 4);
  }
  const PlanSizes sizes{m, n, r, m, n, r};

  HideMouse();
  crt::WriteLn();
  crt::WriteLn("The following restriction is valid in case");
  crt::WriteLn("when the input covariance matrix is not used,");
  if (s.nf == 1) {
    crt::WriteLn("i.e. correlation coeff. (if used) relate coordinates of each point separately:");
  } else {
    crt::WriteLn("i.e. correlation coeff. (if used) relate coordinates of each point separately,");
    crt::WriteLn("and there is no point common for different functions/curves:");
  }
  ShowMouse();
  s.PointLimits.p1 = 0;
  s.BaseMemoryMode =
      ReportMemoryPlan(MemoryMode::kFull, sizes, s.BaseArrayBytes, s.FreeBytes, s.PointLimits, true, true, kRed);
  if (s.BaseMemoryMode == MemoryMode::kFull) EraseWrittenLines(s.nf == 1 ? 4 : 5);

  HideMouse();
  crt::WriteLn();
  crt::Write("The following restriction is valid in rather ");
  crt::TextColor(kRed);
  crt::WriteLn("rare case");
  crt::TextColor(kBlack);
  crt::WriteLn("when the whole input covariance matrix is used,");
  if (s.nf == 1) {
    crt::WriteLn("i.e. covariances/correlation coefficients relate different points:");
  } else {
    crt::WriteLn("i.e. covariances/correlation coefficients relate different points,");
    crt::WriteLn("or any point is common for different functions/curves:");
  }
  ShowMouse();
  s.PointLimits.p1 = 0;
  if (ReportMemoryPlan(MemoryMode::kFull, sizes, s.BaseArrayBytes, s.FreeBytes, s.PointLimits, true, false, kBlack) ==
      MemoryMode::kFull) {
    EraseWrittenLines(s.nf == 1 ? 4 : 5);
  }
}

void FillAscending(IndexList& list, int count) {
  for (int k = 1; k <= count; ++k) list[static_cast<size_t>(k)] = k;
}

}  // namespace

StageResult BaseStageAction(const StageFlags& flags) {
  CommonState& s = State();
  const std::string saved_dir = s.UserDir;
  s.UserDir.clear();
  const int old_d = s.d, old_m = s.m, old_r = s.r, old_nf = s.nf;
  if (!EnterBaseData(s.m, s.n, s.r, s.nf, s.UserDir)) {
    s.UserDir = saved_dir;
    return StageResult{};
  }
  if (flags.valid[kStageRun]) FreeRunResults();
  s.d = s.n / s.m;
  FunctionCount = s.nf;
  BaseMemoryMessages(flags, old_nf, old_m, old_d);

  StageResult result = CompletedStage();
  result.d_changed = s.d != old_d;
  result.m_changed = s.m != old_m;
  result.nf_changed = s.nf != old_nf;
  result.r_changed = s.r != old_r;
  result.nf = s.nf;

  if (result.d_changed || result.m_changed) {
    s.MeasuredCoords = MakeFloatVector(s.n);
    s.PointCovBlocks.Init(s.d, s.n);
    s.CoordSteps.Init(s.n, 4);
    if (InputMatrixExists()) {
      s.InputCovMatrix.reset();
      s.CovarMatrixReleased = true;
    }
  }
  if (result.m_changed) {
    s.PointList.assign(static_cast<size_t>(s.m) + 1, 0);
    s.PointShift.assign(static_cast<size_t>(s.m) + 1, 0);
  }
  if (result.r_changed) {
    s.InitialValuesOnlyInMemory = false;  // values for another number of parameters
    s.ParamList.assign(static_cast<size_t>(s.r) + 1, 0);
    s.ParamSteps.Init(s.r, 4);
    if (s.nf == 1) {
      s.rUsed = s.r;
      FillAscending(s.ParamList, s.r);
    }
  }
  if (result.nf_changed || result.m_changed) {
    s.FunctionPoints.Init(s.nf, s.m + 1);
    s.ConnectionsRenumbered = false;
    if (s.nf == 1) {
      for (int j = 1; j <= s.m; ++j) *s.FunctionPoints.ElemPtr(1, j) = static_cast<int16_t>(j);
      *s.FunctionPoints.ElemPtr(1, s.m + 1) = 0;
      FillAscending(s.PointList, s.m);
      s.mUsed = s.m;
      s.EqCount = s.m;
      s.rUsed = s.r;
      FillAscending(s.ParamList, s.r);
    }
  }
  if (result.nf_changed || result.r_changed) {
    // The functions of the old sizes no longer fit.
    DiscardCompiledFunctions();
  }
  // A single function whose connections chose fewer points than the new
  // number of parameters leaves no degrees of freedom: its connections must
  // be entered again.
  result.connections_invalid = s.nf == 1 && s.rUsed > s.EqCount;
  return result;
}

StageResult FuncStageAction(const StageFlags& flags) {
  CommonState& s = State();
  EndRunOnEntry(flags);
  DiscardCompiledFunctions();
  return EnterFunctions(s.d, s.nf, s.r, FunctionParams, s.UserDir) ? CompletedStage() : StageResult{};
}

StageResult PointsStageAction(const StageFlags& flags) {
  CommonState& s = State();
  EndRunOnEntry(flags);
  if (!EnterPoints(s.m, s.n, s.MeasuredCoords, s.UserDir)) return StageResult{};
  DeriveCoordinateSteps();
  return CompletedStage();
}

StageResult ErrsStageAction(const StageFlags& flags) {
  CommonState& s = State();
  EndRunOnEntry(flags);
  if (!EnterPointErrors(s.d, s.m, s.n, s.PointCovBlocks, s.InputCovMatrix, s.NoCovarMatrix, InputMatrixExists(),
                        s.UserDir)) {
    return StageResult{};
  }
  s.CovarMatrixReleased = false;
  s.UncertaintiesRescaled = false;
  return CompletedStage();
}

StageResult WhichStageAction(const StageFlags& flags) {
  CommonState& s = State();
  EndRunOnEntry(flags);
  // The used parameters of the connections that existed before.
  const bool had_connections = flags.valid[kStageWhich];
  const int old_r_used = s.rUsed;
  const IndexList old_params(s.ParamList.begin(), s.ParamList.begin() + (had_connections ? old_r_used + 1 : 0));
  if (!EnterConnections(s.m, s.nf, s.r, FunctionParams, s.ParamList, s.EqCount, s.mUsed, s.rUsed,
                        s.FunctionPoints, s.PointList, s.UserDir)) {
    return StageResult{};
  }
  StageResult result = CompletedStage();
  if (had_connections) {
    // Both lists ascend, so a parameter not used before is one that is not
    // found among the old entries from the same position on.
    bool widened = s.rUsed > old_r_used;
    for (int k = 1; k <= s.rUsed && !widened; ++k) {
      const int p = s.ParamList[static_cast<size_t>(k)];
      widened = std::find(old_params.begin() + k, old_params.end(), p) == old_params.end();
    }
    result.params_widened = widened;
  }
  s.ConnectionsRenumbered = false;
  return result;
}

StageResult InitStageAction(const StageFlags& flags) {
  CommonState& s = State();
  EndRunOnEntry(flags);
  // Parameters that no function taken into account uses are neither asked
  // nor checked; they keep their current values.
  FloatVector values = MakeFloatVector(s.r);
  for (int k = 1; k <= s.r; ++k) values[static_cast<size_t>(k)] = AVector[static_cast<size_t>(k)];
  bool in_last_folder = true;
  if (!EnterInitialValues(s.r, s.rUsed, s.ParamList, values, s.UserDir, &in_last_folder)) return StageResult{};
  for (int k = 1; k <= s.r; ++k) AVector[static_cast<size_t>(k)] = values[static_cast<size_t>(k)];
  // A run reads the values back from "LAST" (AVector then holds a run's
  // results); when they could not be written there, it takes them from here.
  s.InitialValues = values;
  s.InitialValuesOnlyInMemory = !in_last_folder;
  DeriveParameterSteps();
  return CompletedStage();
}
