// The fitted curve of one function on the graph, traced by Newton's method on
// the compiled function from its adjusted points and drawn in chords of 4
// pixels inside the curve box.
#pragma once

#include "plot/plot_settings.h"
#include "plot/plot_state.h"

// Function k with mode '1' (x2 as a function of x1), '2' (x1 of x2) or '3'
// ("any" curve), inside curve_box, with the scales, box and graph range of st,
// in the drawing colour set now; any other mode traces nothing. Evaluates
// through UserFuncTable[k] with the fitted parameters in AVector, writing
// XVector[1..2] (CurrentFunction := k). The adjusted points are point-major
// (x of point p at 2p - 1, y at 2p), indexed by the numbers of row k of
// function_points.
// - A domain error ends this curve (the segments drawn stay) with "Curve
//   beyond domain.;Try to change the plot range."; EvalError is clear again
//   and the drawing colour is put back afterwards.
// - An arithmetic fault in the function, and a shortage of memory, raise
//   RunTimeError (200, 205, 207; 203), which the plot's exit handler reports.
// - A curve range with a minimum above its maximum draws nothing; a scale of 0
//   draws only the middle line of the plot box.
// The viewport is the whole screen (with clipping) afterwards.
void DrawFittedCurve(const PlotState& st, const RangeRecord& curve_box, const FloatVector& adjusted,
                     const IntMatrix& function_points, int k, CurveMode mode);
