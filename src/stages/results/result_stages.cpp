#include "stages/results/result_stages.h"

#include <memory>

#include "console/console.h"
#include "core/fit/adj_point_cov.h"
#include "core/fit/common_state.h"
#include "stages/stage_actions.h"
#include "platform/crt.h"
#include "stages/results/covariance_files.h"
#include "stages/results/results_listing.h"

bool RunResultsExist(const StageFlags& flags) { return flags.valid[kStageRun] && flags.fresh[kStageRun]; }

void BuildAdjustedPointCovariances() {
  CommonState& st = State();
  if (st.AdjPointCovDone) return;
  WriteRed("Uncertainties and covariances of adjusted points are calculated...");
  const int e = st.EqCount, n_used = st.nUsed, r_used = st.rUsed;
  if (st.CompactMode) {
    CovAdjustedPointBlocks(*st.ParamJacobian, *st.CoordJacobian, *st.UsedCovBlocks, *st.WeightMatrix,
                           *st.NormalInverse, st.AdjCovBlocks, e, n_used, r_used);
    if (st.MemoryMode == 0) {
      BuildFastAdjPointCov(st.ParamJacobian, st.CoordJacobian, *st.UsedCovBlocks, st.WeightMatrix, *st.NormalInverse,
                           st.AdjCovMatrix, e, n_used, r_used);
    } else {
      BuildSlowAdjPointCov(st.ParamJacobian, st.CoordJacobian, *st.UsedCovBlocks, st.WeightMatrix, *st.NormalInverse,
                           st.AdjCovMatrix, e, n_used, r_used);
    }
  } else if (st.MemoryMode == 0) {
    CovAdjustedPointsFull(st.ParamJacobian, st.CoordJacobian, *st.UsedCovMatrix, st.WeightMatrix, *st.NormalInverse,
                          st.AdjCovMatrix, e, n_used, r_used);
  } else {
    st.ParamJacobian.reset();
    st.CoordJacobian.reset();
    st.WeightMatrix.reset();
    st.AdjCovMatrix = std::make_unique<ZeroMatrix>(e, n_used);
  }
  HideMouse();
  crt::GotoXY(1, crt::WhereY());
  crt::ClrEol();
  ShowMouse();
  st.AdjPointCovDone = true;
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
  FloatMatrix& cov = st.CompactMode ? static_cast<FloatMatrix&>(*st.AdjCovBlocks) : *st.AdjCovMatrix;
  ShowResults(st.d, st.mUsed, st.PointList, st.AdjCoords, st.AdjCoordChanges, cov, st.AdjCoordChanges,
              st.UserDir);
  if (st.CompactMode || st.MemoryMode == 0) SaveCovariances(st.d, st.mUsed, *st.AdjCovMatrix, st.UserDir);
  return CompletedStage();
}
