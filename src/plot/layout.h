// Graph ranges, the plot box and the conversion of points to pixels.
#pragma once

#include "matrix/float_matrix.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"

// The margins used while the dialogs run (a 640 x 480 screen): at 100 % and
// 100 % Left 66, Right 33, Top 15, Bottom 15.
PlotBoxRecord PreliminaryLayout(const PlotSettingsRecord& settings);

// The margins of the graphics screen (st.MaxX, st.MaxY, st.aspect already
// set); with equal scales ApplyEqualScales follows on st.GraphRange.
void FinalLayout(PlotState& st, const PlotSettingsRecord& settings);

// Widens the x or the y range about its middle so that a unit has the same
// length on both axes, moving the left and right margins. Top and bottom are
// read, never changed.
void ApplyEqualScales(Float& xmin, Float& xmax, Float& ymin, Float& ymax, int& left, int& right, int& top,
                      int& bottom, Float aspect, int max_x, int max_y);

// The error bar of coordinate c (1-based over all coordinates) in a
// covariance object: the square root of its variance. A variance below 0
// (rounding in an on-demand adjusted-point covariance) counts as 0, as it does
// for the error figures, so the range holds exactly the figures drawn.
Extended ErrorBar(const FloatMatrix& cov, int c);

// The automatic ranges. The first one holds every measuring and adjusted
// point with its error bars, whatever the point styles (the reference of the
// user range and its values for empty fields). The range of the measuring
// points follows their menu, the range of the adjusted points theirs: each
// holds the points drawn, with error bars when error figures are drawn. Under
// an accepted user range ('3') neither changes the range.
void FirstAutoRange(PlotState& st, const PlotInput& in);
void MeasuredAutoRange(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings);
void AdjustedAutoRange(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings);

// The curve range reaches outside the graph range on some side.
bool ReachesOutside(const RangeRecord& curve, const RangeRecord& graph);
// The graph range grows to the smallest range holding itself and curve.
void WidenToHold(RangeRecord& graph, const RangeRecord& curve);

// Pixels per unit and the pixel positions of all points, from the rounded
// range and the box that the axes left. A range of zero width puts every
// point on the middle line of the box (scale 0).
void ConvertPixels(PlotState& st, const PlotInput& in);
