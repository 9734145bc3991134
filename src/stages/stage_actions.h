// The actions of the stages "Base".."Plot" that the stage loop runs.
//
// Each action works on the common state of the main loop, reads the flags as
// they were when the stage was chosen (e.g. "Run" continues an existing run,
// "Plot" draws its after-run form while a run's objects exist, an input stage
// frees those objects on entry), and tells the loop how the stage ended; the
// loop then changes the flags (NextStageFlags).
#pragma once

#include "stages/stage_flags.h"

using StageAction = StageResult (*)(const StageFlags& flags);

StageResult BaseStageAction(const StageFlags& flags);
StageResult FuncStageAction(const StageFlags& flags);
StageResult PointsStageAction(const StageFlags& flags);
StageResult ErrsStageAction(const StageFlags& flags);
StageResult WhichStageAction(const StageFlags& flags);
StageResult InitStageAction(const StageFlags& flags);
StageResult RunStageAction(const StageFlags& flags);
StageResult ParamsStageAction(const StageFlags& flags);
StageResult AdjPntsStageAction(const StageFlags& flags);
StageResult GInfStageAction(const StageFlags& flags);
StageResult OptStageAction(const StageFlags& flags);
StageResult PlotStageAction(const StageFlags& flags);

// The action of stage 1..12 ("Base".."Plot"); nullptr for any other number.
StageAction StageActionFor(int stage);
