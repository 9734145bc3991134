/*
 * Assembles the plot's input from the common state by the flags of the run stage: input data while
 * the run is not valid, results when it is valid and fresh, nothing when it is valid but not
 * fresh. PlotStageAction passes PlotGraph as the callback.
 */
#include "stages/plot/plot_stage.h"

#include <memory>

#include "engine/common_state.h"
#include "stages/plot/plot_graph.h"
#include "stages/results/result_stages.h"
#include "stages/run/run_preparation.h"
#include "stages/stage_actions.h"

bool WithPlotArguments(const StageFlags& flags, const std::function<void(const PlotInput&)>& plot) {
  CommonState& st = State();
  if (!flags.valid[kStageRun]) {
    const FloatMatrix* cov = st.NoCovarMatrix ? &st.PointCovBlocks : st.InputCovMatrix.get();
    // Owns the matrix that cov may point to, so it has to outlive the call of plot.
    std::unique_ptr<FloatMatrix> read_back;
    // Of another dimension the plot reads no object, so nothing is read back.
    if (st.d == 2 && InputCovarianceNeedsReadBack()) {
      read_back = ReadBackInputCovariances("The graph is not drawn.");
      if (!read_back) return false;
      cov = read_back.get();
    }
    // The input matrix may be null when d is not 2; a reference still needs an object, so the
    // point blocks stand in.
    if (cov == nullptr) cov = &st.PointCovBlocks;
    plot(PlotInput{st.m, st.d, st.MeasuredCoords, st.MeasuredCoords, *cov, *cov, st.FunctionPoints, st.nf, false,
                   st.UserDir});
    return true;
  }
  if (!flags.fresh[kStageRun]) return false;
  if (st.d == 2) BuildAdjustedPointCovariances();
  const FloatMatrix& s = st.CompactMode ? *st.UsedCovBlocks : *st.UsedCovMatrix;
  const FloatMatrix* c = st.CompactMode ? st.AdjCovBlocks.get() : st.AdjCovMatrix.get();
  if (c == nullptr) c = &s;  // not built for another dimension, and not read
  plot(PlotInput{st.mUsed, st.d, st.ObsCoords, st.AdjCoords, s, *c, st.FunctionPoints, st.nf, true, st.UserDir});
  return true;
}

StageResult PlotStageAction(const StageFlags& flags) {
  StageResult result;
  if (WithPlotArguments(flags, PlotGraph)) result.outcome = StageOutcome::kCompleted;
  return result;
}
