// The table of stage actions. A stage without its dialog yet does nothing and
// reports the stage as given up, so that no flag changes.
#include "engine/stage_actions.h"

namespace {

StageResult NotCompleted() { return StageResult{}; }

}  // namespace

StageResult GInfStageAction(const StageFlags&) { return NotCompleted(); }
StageResult OptStageAction(const StageFlags&) { return NotCompleted(); }
StageResult PlotStageAction(const StageFlags&) { return NotCompleted(); }

StageAction StageActionFor(int stage) {
  static constexpr StageAction kActions[] = {
      BaseStageAction,   FuncStageAction,    PointsStageAction, ErrsStageAction,
      WhichStageAction,  InitStageAction,    RunStageAction,    ParamsStageAction,
      AdjPntsStageAction, GInfStageAction,   OptStageAction,    PlotStageAction,
  };
  if (stage < kStageBase || stage > kStagePlot) return nullptr;
  return kActions[stage - 1];
}
