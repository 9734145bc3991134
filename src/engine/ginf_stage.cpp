// The "GInf" stage: not built yet; it reports the stage as given up, so that no
// flag changes.
#include "engine/stage_actions.h"

StageResult GInfStageAction(const StageFlags&) { return StageResult{}; }
