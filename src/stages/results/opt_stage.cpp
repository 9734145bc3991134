#include "stages/results/opt_stage.h"

#include <string>

#include "console/message_box.h"
#include "engine/adj_point_cov.h"
#include "platform/base/float_traits.h"
#include "stages/results/result_stages.h"
#include "stages/stage_actions.h"
#include "text/number_text.h"

namespace {

// A variance factor that a multiplication can apply and a reversal undo:
// positive, with its reciprocal within the range of Float.
bool ReversibleFactor(Float f) { return f > 0 && 1 / Extended(f) <= kFloat.max_value; }

}  // namespace

// Most members point into the common state, so a rescaling changes the state itself. The pointers
// hold only while the state keeps these objects, so the set is built anew for each run of the
// stage.
UncertaintyObjects RescaledObjectsOf(CommonState& st) {
  UncertaintyObjects o;
  o.compact_mode = st.CompactMode;
  o.adj_point_cov_done = st.AdjPointCovDone;
  o.no_covar_matrix = st.NoCovarMatrix;
  o.memory_mode = st.MemoryMode;
  o.d = st.d;
  o.m = st.m;
  o.n = st.n;
  o.n_used = st.nUsed;
  o.eq_count = st.EqCount;
  o.r_used = st.rUsed;
  o.chi2_prev = &st.Chi2Prev;
  o.chi2 = &st.Chi2;
  o.point_cov_blocks = &st.PointCovBlocks;
  // Without an input covariance matrix the pointer is null.
  o.input_cov_matrix = st.NoCovarMatrix ? nullptr : st.InputCovMatrix.get();
  o.used_cov_blocks = st.UsedCovBlocks.get();
  o.used_cov_matrix = st.UsedCovMatrix.get();
  o.coord_sigmas = &st.CoordSigmas;
  o.normal_inverse = st.NormalInverse.get();
  o.param_sigmas = &st.ParamSigmas;
  o.param_sigma_changes = &st.ParamSigmaChanges;
  o.adj_cov_matrix = st.AdjCovMatrix.get();
  o.adj_cov_blocks = st.AdjCovBlocks.get();
  // The on-demand form took the run's weights with it.
  auto* slow = dynamic_cast<SlowAdjPointCov*>(st.AdjCovMatrix.get());
  o.weight_matrix = slow != nullptr ? &slow->WeightMatrix() : st.WeightMatrix.get();
  return o;
}

StageResult OptStageAction(const StageFlags& flags) {
  if (!RunResultsExist(flags)) return StageResult{};
  CommonState& st = State();
  StageResult result;
  result.outcome = StageOutcome::kCompleted;
  // While rescaled, the factor of the multiplication is kept for the reversal.
  if (!st.UncertaintiesRescaled) {
    const int fd = st.EqCount - st.rUsed;
    if (fd <= 0) {
      MessageBox("There are no degrees of freedom (fd = 0):;there is no factor sqrt(chi^2/fd).;"
                 "The uncertainties are not changed.",
                 "OK", 1);
      return result;
    }
    const Float factor = st.Chi2 / fd;
    if (!ReversibleFactor(factor)) {
      if (st.Chi2 == 0) {
        MessageBox("chi^2 = 0: a multiplication by sqrt(chi^2/fd);would erase all uncertainties.;"
                   "The uncertainties are not changed.",
                   "OK", 1);
      } else {
        // chi^2 is not 0, but chi^2/fd (or the fd/chi^2 of the reversal) lies
        // beyond the range of Float.
        std::string ratio = CompactText(Extended(st.Chi2) / fd);
        if (!ratio.empty() && ratio[0] == ' ') ratio.erase(0, 1);
        MessageBox("chi^2/fd = " + ratio + " is too small: the factor of;"
                   "the multiplication or of its reversal cannot be represented.;"
                   "The uncertainties are not changed.",
                   "OK", 1);
      }
      return result;
    }
    st.VarianceFactor = factor;
  }
  UncertaintyObjects objects = RescaledObjectsOf(st);
  RecalculateUncertainties(st.UncertaintiesRescaled, st.VarianceFactor, objects, st.UserDir);
  return result;
}
