// Graph ranges, the plot box and the conversion of points to pixels.
#pragma once

#include "plot/plot_settings.h"
#include "plot/plot_state.h"

// The margins used while the dialogs run (a 640 x 480 screen): at 100 % and
// 100 % Left 66, Right 33, Top 15, Bottom 15.
PlotBoxRecord PreliminaryLayout(const PlotSettingsRecord& settings);

// The margins of the graphics screen (st.MaxX, st.MaxY, st.aspect already
// set); with equal scales ApplyEqualScales follows on st.GraphRange.
void FinalLayout(PlotState& st, const PlotSettingsRecord& settings);

// Widens the x or the y range about its middle so that a unit has the same
// length on both axes, moving the left and right margins.
void ApplyEqualScales(Float& xmin, Float& xmax, Float& ymin, Float& ymax, int& left, int& right, int& top,
                      int& bottom, Float aspect, int max_x, int max_y);

// The automatic ranges of the plot (see plot_graph.cpp for when each runs).
void FirstAutoRange(PlotState& st, const PlotInput& in);
void MeasuredAutoRange(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings);
void AdjustedAutoRange(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings);

// Pixels per unit and the pixel positions of all points, from the rounded
// range and the box that the axes left. A range of zero width puts every
// point on the middle line of the box (scale 0).
void ConvertPixels(PlotState& st, const PlotInput& in);
