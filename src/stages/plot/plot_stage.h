// The "Plot" stage: the arguments it hands to the graph before and after a
// run (its action is declared with the others in stages/stage_actions.h).
#pragma once

#include <functional>

#include "plot/plot_state.h"
#include "stages/stage_flags.h"

// Calls plot with the arguments of the graph. Before a run: the measuring
// points, twice, with their covariance object (the entire input covariance
// matrix when one was entered, else the point blocks). After a run without
// failure: the used measuring points and the adjusted points with their
// covariance objects, the adjusted-point covariances built first when d = 2.
// An entire input matrix that is not in memory is read back from
// "LAST/covars.dat" for the call and released afterwards; when that copy is
// missing or damaged a box names the file, plot is not called and the answer
// is false (as it is after a failed run, which leaves nothing to plot).
bool WithPlotArguments(const StageFlags& flags, const std::function<void(const PlotInput&)>& plot);
