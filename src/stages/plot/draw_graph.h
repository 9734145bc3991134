// The graph in its drawing order, and the wait for the user while it is on
// the screen (printing on the print key, saving on the first control key).
#pragma once

#include "plot/plot_settings.h"
#include "plot/plot_state.h"

// Draws the whole graph, each element over the ones before: the final layout,
// the light grey background, the axes with their ticks, numbers and grid
// (which round the graph range and may shrink the box), the frame, the axis
// lines with arrow heads, the pixel positions of all points, the error
// figures of the measuring points and, after a fit, of the adjusted points,
// the point connections, the markers of the measuring points, the fitted
// curves and the markers of the adjusted points. Under a user range only the
// points strictly inside the box are drawn.
void DrawGraph(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings);

// Runs with the graphics screen started and GraphicsActive set; draws the
// graph and returns when the user has ended the display. Sets st.GraphSaved
// when a picture was saved.
void DrawGraphAndWait(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings);
