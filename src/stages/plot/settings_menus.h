// The settings menus of a plot: the first box (default or user settings), the
// range menu with the graph size, grid and axis-number items, and the menus of
// the measuring points, the adjusted points and the fitted curves. Each stores
// its answer in the plot settings.
#pragma once

#include "plot/plot_settings.h"

// The first box; true when the user asks for the menus ("user...").
// results: after a fit (the box then names the adjusted points and the line).
bool AskUserMode(bool results);

// The range menu, shown again after the graph size, grid, axis-number and
// empty rows, until RangeSetting holds a range choice '1'..'4'.
void RangeMenu(PlotSettingsRecord& settings);

// The graph size dialog at the cursor, repeated until both percentages lie in
// 1..100; each value is stored as it is read.
void GraphSizeDialog(PlotSettingsRecord& settings);

// MeasuredStyle from its menu ("skip?" is offered after a fit only).
void MeasuredPointsMenu(PlotSettingsRecord& settings, bool results);

// AdjustedStyle from its menu, which opens with the point connections on and
// is shown again after its empty row and after the connections item.
void AdjustedPointsMenu(PlotSettingsRecord& settings);

// The curve menu of function k of nf: its answer '1'..'5'.
CurveMode CurveMenu(int k, int nf);
