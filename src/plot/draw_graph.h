// The graph in its drawing order, and the wait for the user while it is on
// the screen (printing on the print key, saving on the first control key).
#pragma once

#include "plot/plot_settings.h"
#include "plot/plot_state.h"

// Runs with the graphics screen started and GraphicsActive set; returns when
// the user has ended the display. Sets st.GraphSaved when a picture was saved.
void DrawGraphAndWait(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings);
