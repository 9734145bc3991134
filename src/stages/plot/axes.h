// The axes of the graph on the graphics screen: the tick marks, axis numbers
// and dotted grid of both axes, once the range is rounded to ticks and the
// plot box shrunk (plot/axis_ticks.h).
#pragma once

#include "platform/base/float.h"

// Rounds the graph range to ticks, shrinks the box (margins left, right,
// bottom, top in pixels from the screen edges) in one direction so that the
// ratio of the pixels per unit of x and of y stays, and draws the ticks,
// numbers and grid of both axes in screen coordinates. Returns the rounded
// range in the user's units and the margins of the box it leaves.
void DrawAxes(bool show_grid, bool show_axis_numbers, Float& xmin, Float& xmax, Float& ymin, Float& ymax, int& left,
              int& right, int& bottom, int& top);
