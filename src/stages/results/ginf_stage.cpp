// The "GInf" stage: the general results of the last run (chi^2 and its
// probability, the side correlation, the verdicts and the outliers).
#include "engine/common_state.h"
#include "stages/results/general_results.h"
#include "stages/results/result_stages.h"
#include "stages/stage_actions.h"

StageResult GInfStageAction(const StageFlags& flags) {
  if (!RunResultsExist(flags)) return StageResult{};
  CommonState& st = State();
  const FloatMatrix& cov = st.CompactMode ? static_cast<FloatMatrix&>(*st.UsedCovBlocks) : *st.UsedCovMatrix;
  ShowGeneralResults(st.mUsed, st.EqCount, st.rUsed, st.d, st.nf, st.Chi2, Float(st.Chi2 - st.Chi2Prev),
                     st.PointList, st.ObsCoords, st.AdjCoords, st.CoordSigmas, cov, st.FunctionPoints, st.UserDir);
  return CompletedStage();
}
