// What the result stages "Params", "AdjPnts" and "GInf" share (their actions
// are declared with the others in stages/stage_actions.h), and the building of
// the adjusted-point covariances that "AdjPnts" and an after-run plot share.
#pragma once

#include "stages/stage_flags.h"

// The result stages need a run that ended without failure (the bar dims them
// otherwise).
bool RunResultsExist(const StageFlags& flags);

// Builds the covariances of the adjusted points once per run
// (ComputeAdjPointCovariances), with a line in red that says so while they
// are computed. Does nothing when they exist.
void BuildAdjustedPointCovariances();
