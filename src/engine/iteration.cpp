#include "engine/iteration.h"

#include <cmath>
#include <new>
#include <optional>

#include "engine/derivative_steps.h"
#include "engine/equations.h"
#include "engine/least_squares_step.h"
#include "expr/eval_state.h"
#include "matrix/kernels.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/run_time_error.h"

int IterationCount = 0;
bool ExtraIterationDone = false;

Float TypePrecision;

namespace {

// The step of one iteration in the order the method needs; false when a
// check failed (it has reported its failure). chi2_sum: the sum of ChiSquare
// when the step formed it along with the corrections.
bool SolveStep(CommonState& st, std::optional<Extended>& chi2_sum) {
  const bool compact = st.CompactMode;
  const int eq = st.EqCount, n_used = st.nUsed, r_used = st.rUsed;
  FloatMatrix& a = *st.ParamJacobian;
  FloatMatrix& b = *st.CoordJacobian;
  FloatMatrix& w = *st.WeightMatrix;
  FloatMatrix& n = *st.NormalInverse;
  FloatMatrix& s = compact ? static_cast<FloatMatrix&>(*st.UsedCovBlocks) : *st.UsedCovMatrix;
  const bool first = IterationCount == 1;

  if (!FormMisclosureAndWeights(b, st.CoordCorrections, st.Misclosures, s, w, eq, n_used, compact)) return false;
  if (!compact && first && !CheckNonSingular(w)) return false;
  if (!FormInverseNormal(a, w, n, eq, r_used, compact)) return false;
  if (first && !CheckNonSingular(n)) return false;
  if (!CheckDiagonalNonNegative(n)) return false;
  SolveParameterStep(a, w, n, st.Misclosures, st.ParamCorrections, eq, r_used, compact);
  Extended sum = 0.0L;
  if (SolveCoordinateCorrections(a, b, s, w, st.Misclosures, st.ParamCorrections, st.CoordCorrections, eq, n_used,
                                 r_used, compact, &sum)) {
    chi2_sum = sum;
  }
  return true;
}

// New parameters, adjusted coordinates, chi^2 and uncertainties.
void UpdateFromStep(CommonState& st, const std::optional<Extended>& chi2_sum) {
  int err = 0;
  VecAdd(st.ParamValues, st.ParamCorrections, st.ParamValues, st.rUsed, err);
  VecAddKeepChange(st.ObsCoords, st.CoordCorrections, st.AdjCoords, st.AdjCoordChanges, st.nUsed, err);
  if (chi2_sum) {
    st.Chi2 = Float(*chi2_sum);
  } else {
    ChiSquare(*st.WeightMatrix, *st.CoordJacobian, st.CoordCorrections, st.Chi2, st.EqCount, st.nUsed,
              st.CompactMode);
  }
  for (int s = 1; s <= st.rUsed; ++s) {
    const size_t i = static_cast<size_t>(s);
    AVector[static_cast<size_t>(st.ParamList[i])] = st.ParamValues[i];
    st.ParamSigmas[i] = std::sqrt(static_cast<Extended>(st.NormalInverse->Get(s, s)));
  }
}

// New working steps from the uncertainties, while chi^2 changes little.
void AdaptSteps(CommonState& st, bool continued) {
  const Extended scale = st.StepScale;
  // A step that would be 0 (a scale that underflowed Float) is not taken:
  // the derivatives divide by the step.
  for (int s = 1; s <= st.rUsed; ++s) {
    const Extended h = st.ParamSigmas[static_cast<size_t>(s)] * scale;
    if (h != 0) FillStepRow(h, st.UsedParamSteps.RowPtr(s));
  }
  if (continued && st.MemoryMode == MemoryMode::kFull) return;
  parallel::ForRows(st.nUsed, 8, [&](int, int u) {
    const Extended h = st.CoordSigmas[static_cast<size_t>(u)] * scale;
    if (h != 0) FillStepRow(h, st.UsedCoordSteps.RowPtr(u));
  });
}

// The stop rule after an iteration; sets Converged.
void ApplyStopRule(CommonState& st) {
  const int fd = st.EqCount - st.rUsed;
  const Extended chi2 = st.Chi2;
  const Extended change = std::fabs(chi2 - static_cast<Extended>(st.Chi2Prev));
  const int mode = st.IterationMode;
  if (mode == -1) {
    for (int s = 1; s <= st.rUsed && st.Converged; ++s) {
      const size_t i = static_cast<size_t>(s);
      if (std::fabs(static_cast<Extended>(st.ParamCorrections[i])) >
          static_cast<Extended>(st.StepScale) * st.ParamSigmas[i]) {
        st.Converged = false;
      }
    }
    if (fd != 0 && (chi2 == 0 || fd * change / chi2 > 0.1L * std::sqrt(static_cast<Extended>(fd)))) {
      st.Converged = false;
    }
  } else if (mode == -2) {
    const Extended precision = TypePrecision;
    for (int s = 1; s <= st.rUsed && st.Converged; ++s) {
      const size_t i = static_cast<size_t>(s);
      if (std::fabs(static_cast<Extended>(st.ParamCorrections[i])) >
          precision * std::fabs(static_cast<Extended>(st.ParamValues[i]))) {
        st.Converged = false;
      }
    }
    if (fd != 0 && (chi2 == 0 || change > precision * chi2)) st.Converged = false;
  } else if (mode > 0) {
    if (IterationCount < mode) st.Converged = false;
  }
  if (mode < 0 && st.Converged && !ExtraIterationDone) {
    st.Converged = false;
    ExtraIterationDone = true;
  }
}

// What the run keeps of its end: a failure discards the run, and the changes
// of the parameter uncertainties in the last iteration.
void FinishRun(CommonState& st) {
  if (EvalError) st.RunOk = false;
  st.LastIterationCount = IterationCount;
  if (!st.RunOk) return;
  for (int s = 1; s <= st.rUsed; ++s) {
    const size_t i = static_cast<size_t>(s);
    st.ParamSigmaChanges[i] = static_cast<Extended>(st.ParamSigmas[i]) - st.ParamSigmaChanges[i];
  }
}

}  // namespace

bool IterationInterrupted(const CommonState& st) {
  return (IterationCount == kPrecisionCap && st.IterationMode < 0) || StopRequest;
}

void Iterate(CommonState& st, bool continued, const IterationReports& reports) {
  IterationCount = 0;
  ExtraIterationDone = continued;
  if (!continued) st.Chi2 = 0;
  EvalError = false;
  const int fd = st.EqCount - st.rUsed;

  for (;;) {
    StopRequest = false;
    ++IterationCount;
    bool formed = false;
    {
      ScopedExitHandler handler(reports.equations_fault);
      st.Chi2Prev = st.Chi2;
      for (int s = 1; s <= st.rUsed; ++s) st.ParamSigmaChanges[static_cast<size_t>(s)] = st.ParamSigmas[static_cast<size_t>(s)];
      try {
        formed = FormEquations(st);
      } catch (const std::bad_alloc&) {
        throw RunTimeError(kHeapOverflow);  // reported by the handler in place
      }
    }
    if (!formed) break;

    ScopedExitHandler handler(reports.step_fault);
    st.Converged = true;
    st.RunOk = true;
    bool solved = false;
    try {
      std::optional<Extended> chi2_sum;
      solved = SolveStep(st, chi2_sum);
      if (solved) UpdateFromStep(st, chi2_sum);
    } catch (const std::bad_alloc&) {
      throw RunTimeError(kHeapOverflow);  // reported by the handler in place
    }
    if (!solved) {
      st.RunOk = false;
      break;
    }
    if (fd > 0) {
      st.StepScale = std::sqrt(static_cast<Extended>(st.Chi2) / fd) / 10;
      const Extended chi2 = st.Chi2;
      if (0.2L * chi2 > std::fabs(chi2 - static_cast<Extended>(st.Chi2Prev))) AdaptSteps(st, continued);
    } else {
      // No degrees of freedom: chi^2/fd has no value. The steps stay, and the
      // precision rule compares the corrections with the unscaled uncertainties.
      st.StepScale = 0.1L;
    }
    ApplyStopRule(st);
    if (reports.iteration_done) reports.iteration_done();
    if (StopRequest || st.Converged || (IterationCount == kPrecisionCap && st.IterationMode < 0)) break;
  }
  FinishRun(st);
}
