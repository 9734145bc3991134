/*
 * Shows the results of a run and passes their covariances on for saving, once for the parameters
 * and once for the adjusted points. Each action answers a default StageResult unless the run stage
 * is both valid and fresh, and otherwise works on the shared CommonState. The points action has
 * the covariances built first, since its uncertainties are read from them.
 */
#include "stages/results/result_stages.h"

#include "console/console.h"
#include "engine/common_state.h"
#include "engine/run_objects.h"
#include "platform/crt.h"
#include "stages/results/covariance_files.h"
#include "stages/results/results_listing.h"
#include "stages/stage_actions.h"

bool RunResultsExist(const StageFlags& flags) { return flags.valid[kStageRun] && flags.fresh[kStageRun]; }

void BuildAdjustedPointCovariances() {
  CommonState& st = State();
  if (st.AdjPointCovDone) return;
  WriteRed("Uncertainties and covariances of adjusted points are calculated...");
  ComputeAdjPointCovariances(st);
  HideMouse();
  crt::GotoXY(1, crt::WhereY());
  crt::ClrEol();
  ShowMouse();
}

StageResult ParamsStageAction(const StageFlags& flags) {
  if (!RunResultsExist(flags)) return StageResult{};
  CommonState& st = State();
  ShowResults(st.rUsed, 0, st.ParamList, st.ParamValues, st.ParamCorrections, *st.NormalInverse,
              st.ParamSigmaChanges, st.UserDir);
  SaveCovariances(st.rUsed, 0, *st.NormalInverse, st.UserDir);
  return CompletedStage();
}

StageResult AdjPntsStageAction(const StageFlags& flags) {
  if (!RunResultsExist(flags)) return StageResult{};
  CommonState& st = State();
  BuildAdjustedPointCovariances();
  // The cast gives both branches one type, so cov refers to the matrix in the state and no copy is
  // made.
  const FloatMatrix& cov = st.CompactMode ? static_cast<FloatMatrix&>(*st.AdjCovBlocks) : *st.AdjCovMatrix;
  ShowResults(st.d, st.mUsed, st.PointList, st.AdjCoords, st.AdjCoordChanges, cov, st.AdjCoordChanges,
              st.UserDir);
  if (st.CompactMode || st.MemoryMode == MemoryMode::kFull) {
    SaveCovariances(st.d, st.mUsed, *st.AdjCovMatrix, st.UserDir);
  }
  return CompletedStage();
}
