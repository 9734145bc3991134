// The figures of a point on the graph: the square marker, the error
// rectangle (one standard deviation along each axis) and the 1-sigma error
// ellipse with the axes and angle taken from the point's 2 x 2 covariance
// block. Pixel coordinates are screen coordinates (rows grow downwards);
// positions and half-sizes may lie far outside the screen (see plot_state.h),
// and a figure under a user range is cut at the plot box of the state.
#pragma once

#include <cstdint>

#include "platform/base/float.h"
#include "plot/plot_state.h"

// The half-size of every marker: 2 when the box covers more than 0.4 of the
// full-size area (MaxX - 100 by MaxY - 30 pixels), else 1.
int MarkerHalfSize(const PlotState& st);

// The square marker centred at (x, y): a closed polyline through the corners
// at 45 degrees, x +- Round(0.7071 rx), y +- Round(0.7071 ry * aspect).
void DrawPointMarker(int32_t x, int32_t y, int rx, int ry);

// The rectangle of half-sides hx and hy centred at (xc, yc). With no_clip it
// is closed; otherwise an outline that runs through the corners inside the
// box, its two outer corners moved onto the box border: a rectangle that
// crosses one side of the box or two adjacent sides is cut there, one whose
// corners all lie outside draws nothing.
void DrawErrorRectangle(const PlotState& st, int32_t xc, int32_t yc, int32_t hx, int32_t hy, bool no_clip);

// The ellipse centred at (px, py) drawn with the scales sx, sy (pixels per
// unit) as 100 chords. Under clipping (no_clip clear, and the ellipse not
// wholly inside the box) at most two arcs inside the box are drawn.
void DrawErrorEllipse(const PlotState& st, int32_t px, int32_t py, Float su, Float sv, Float phi, Float sx,
                      Float sy, bool no_clip);
