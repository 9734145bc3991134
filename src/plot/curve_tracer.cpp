// Not built yet.
#include "plot/curve_tracer.h"

void DrawFittedCurve(const PlotState&, const RangeRecord&, const FloatVector&, const IntMatrix&, int, CurveMode) {}
