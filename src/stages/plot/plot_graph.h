// The "Plot" stage of a two-dimensional problem: the settings dialogs, the
// graph range and layout, the graphics screen, the drawing and the wait for
// the user; afterwards the text screen is as it was.
#pragma once

#include "plot/plot_state.h"

// A problem of other than two dimensions gets only a box saying so (and the
// range setting becomes automatic).
void PlotGraph(const PlotInput& in);
