// The fitted curve of one function on the graph, traced by Newton's method on
// the compiled function from its adjusted points and drawn in chords of 4
// pixels inside the curve box.
#pragma once

#include "plot/plot_settings.h"
#include "plot/plot_state.h"

// Function k with mode '1' (x2 as a function of x1), '2' (x1 of x2) or '3'
// ("any" curve), inside curve_box, with the scales, box and graph range of st.
// Evaluates through UserFuncTable[k] with the fitted parameters in AVector,
// writing XVector[1..2]; CurrentFunction is set by the caller. A domain error
// ends this curve with "Curve beyond domain.;Try to change the plot range.".
void DrawFittedCurve(const PlotState& st, const RangeRecord& curve_box, const FloatVector& adjusted,
                     const IntMatrix& function_points, int k, CurveMode mode);
