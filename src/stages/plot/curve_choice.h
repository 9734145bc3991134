// The fitted curves of a plot after a fit: for each function taken into
// account, its curve range starts as the graph range (adjusted for equal
// scales), and in user mode its curve menu sets the curve mode, lets the user
// type a curve range and widens the graph range to hold a chosen one.
#pragma once

#include "plot/plot_settings.h"
#include "plot/plot_state.h"

void ChooseCurves(PlotState& st, const PlotInput& in, PlotSettingsRecord& settings);
