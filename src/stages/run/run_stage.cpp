#include "stages/run/run_stage.h"

#include "core/fit/common_state.h"
#include "core/fit/iteration.h"
#include "stages/run/run_preparation.h"
#include "stages/stage_actions.h"

StageResult RunStage(const StageFlags& flags) {
  CommonState& st = State();
  const bool run_exists = flags.valid[kStageRun];
  StageResult result;
  if (PrepareRun(run_exists, flags.fresh[kStageInit]) != PreparationOutcome::kReady) {
    return result;  // refused, or a file of "LAST" could not be used: nothing changes
  }
  st.IterationMode = AskIterationMode(run_exists, st.Converged, st.LastIterationCount, st.IterationMode);
  WriteProgressLine();
  result.outcome = StageOutcome::kCompleted;
  result.run_ok = IterateRun(run_exists);
  return result;
}

StageResult RunStageAction(const StageFlags& flags) { return RunStage(flags); }
