// The "Run" stage: the preparation of a run, the question of the stop rule,
// the iterations and the end of the run. RunStageAction (stage_actions.h) is
// its action on the stage bar.
#pragma once

#include "stages/stage_flags.h"

// The run stage itself: flags as they were when "Run" was chosen.
StageResult RunStage(const StageFlags& flags);
