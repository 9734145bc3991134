// The table of stage actions.
#include "stages/stage_actions.h"

StageAction StageActionFor(int stage) {
  static constexpr StageAction kActions[] = {
      BaseStageAction,   FuncStageAction,    PointsStageAction, ErrsStageAction,
      WhichStageAction,  InitStageAction,    RunStageAction,    ParamsStageAction,
      AdjPntsStageAction, GInfStageAction,   OptStageAction,    PlotStageAction,
  };
  if (stage < kStageBase || stage > kStagePlot) return nullptr;
  // The table starts with stage 1, so stage 7 reads kActions[6], RunStageAction; its entries must
  // keep the order of the Stage numbers.
  return kActions[stage - 1];
}
