// What the result stages "Params", "AdjPnts" and "GInf" share (their actions
// are declared with the others in stages/stage_actions.h), and the building of
// the adjusted-point covariances that "AdjPnts" and an after-run plot share.
#pragma once

#include "stages/stage_flags.h"

// The result stages need a run that ended without failure (the bar dims them
// otherwise).
bool RunResultsExist(const StageFlags& flags);

// Builds the covariances of the adjusted points from what the run left, in the
// form the run's storage form and memory mode choose, once per run (sets
// AdjPointCovDone): compact form AdjCovBlocks and a FastAdjPointCov (memory
// mode 0) or a SlowAdjPointCov; general form the stored matrix (memory mode 0)
// or a ZeroMatrix after A, B and W are destroyed. Does nothing when they exist.
void BuildAdjustedPointCovariances();
