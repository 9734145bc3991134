// The settings part of a plot, before the graphics screen starts: the first
// box and, in user mode, the menus; the preliminary layout; the automatic
// ranges, the user range and the curve ranges.
#pragma once

#include "plot/plot_settings.h"
#include "plot/plot_state.h"

// Fills st (UserMode, PlotBox of the preliminary layout, GraphRange, the
// curve ranges) and settings from the dialogs; true when a graph is to be
// drawn, false when the range setting is skip.
bool PlotDialogs(PlotState& st, const PlotInput& in, PlotSettingsRecord& settings);
