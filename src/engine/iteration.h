// The iterations of a run: per iteration the condition equations and one
// least-squares step, the new parameters, adjusted coordinates, chi^2 and
// uncertainties, new working steps of the derivatives, and the stop rules.
#pragma once

#include <functional>

#include "engine/common_state.h"
#include "platform/base/exit_handler.h"
#include "platform/base/float.h"

// Iterations of this Run stage, counted from 1.
extern int IterationCount;
// The one extra iteration of a precision rule has been granted (set from the
// start in a continued run).
extern bool ExtraIterationDone;
// Relative precision of the precision stop rule, set at start-up by the size
// of Float.
extern Float TypePrecision;
// Iterations of a precision rule without convergence, at the most.
inline constexpr int kPrecisionCap = 100;

// What the Run stage shows of the iterations and how it reports a fault.
struct IterationReports {
  // In place while the equations of an iteration are formed.
  ExitHandler equations_fault;
  // In place from the solving of the step to the end of the iteration.
  ExitHandler step_fault;
  // After each iteration that reached its stop rule (the progress line).
  std::function<void()> iteration_done;
};

// Iterates by the stop rule st.IterationMode (-1 the 0.1-uncertainty
// precision, -2 the precision of Float, N >= 1 exactly N iterations) until it
// holds, a stop is asked for (StopRequest, during the progress ticks), the cap
// of a precision rule is reached or the run fails; continued: the run goes on
// from a previous one. Leaves RunOk (the run ended without failure),
// Converged, Chi2, LastIterationCount and the run's values. A step that fails
// has reported its failure; an arithmetic fault is a RunTimeError raised with
// the handler of `reports` in place.
void Iterate(CommonState& st, bool continued, const IterationReports& reports);

// The last run stopped short: at the cap of a precision rule, or asked to.
bool IterationInterrupted(const CommonState& st);
