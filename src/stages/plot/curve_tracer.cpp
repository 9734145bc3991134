#include "stages/plot/curve_tracer.h"

#include <new>

#include "console/message_box.h"
#include "platform/base/run_time_error.h"
#include "platform/graphics.h"
#include "plot/curve_explicit.h"
#include "plot/curve_frame.h"
#include "plot/curve_function.h"
#include "plot/curve_implicit.h"
#include "plot/curve_polyline.h"
#include "stages/plot/viewport_sink.h"

namespace {

// A graph range of zero width or height (scale 0): the points stand on the
// middle line of the box, and that line is all a curve can show.
void DrawMiddleLine(const PlotState& st) {
  const PlotBoxRecord& b = st.PlotBox;
  if (st.PixelsPerUnitX == 0) {
    const int column = PixelFromReal((b.Left + st.MaxX - b.Right) / 2.0L);
    graphics::Line(column, st.MaxY - b.Bottom - 1, column, b.Top + 1);
  }
  if (st.PixelsPerUnitY == 0) {
    const int row = PixelFromReal((b.Top + st.MaxY - b.Bottom) / 2.0L);
    graphics::Line(b.Left + 1, row, st.MaxX - b.Right - 1, row);
  }
}

void TraceCurve(const PlotState& st, const RangeRecord& box, const FloatVector& adjusted,
                const IntMatrix& function_points, int k, CurveMode mode) {
  const Float sx = st.PixelsPerUnitX, sy = st.PixelsPerUnitY;
  if (sx == 0 || sy == 0) {
    graphics::SetViewport(0, 0, st.MaxX, st.MaxY, true);
    DrawMiddleLine(st);
    return;
  }
  if (box.xmin > box.xmax || box.ymin > box.ymax) {  // an inverted curve range shows nothing
    graphics::SetViewport(0, 0, st.MaxX, st.MaxY, true);
    return;
  }

  const RangeRecord& g = st.GraphRange;
  const PlotBoxRecord& b = st.PlotBox;
  graphics::SetViewport(b.Left + PixelFromReal((box.xmin - g.xmin) * sx),
                        b.Top + PixelFromReal((g.ymax - box.ymax) * sy),
                        b.Left + PixelFromReal((box.xmax - g.xmin) * sx),
                        b.Top + PixelFromReal((g.ymax - box.ymin) * sy), true);
  const int colour = graphics::GetColor();
  const CurveFrame frame(sx, sy, box);
  const CurvePoints points(adjusted, function_points, k);
  CurveFunction f(k);
  ViewportSink sink;
  CurvePolyline polyline(sink);
  switch (mode) {
    case '1': TraceExplicit(frame, f, points, 1, polyline); break;
    case '2': TraceExplicit(frame, f, points, 2, polyline); break;
    case '3': TraceImplicit(frame, f, points, polyline); break;
    default: break;
  }

  if (f.Failed()) {
    f.ClearFailure();
    MessageBox("Curve beyond domain.;Try to change the plot range.", "OK", 1);
    // The boxes over the graph leave their own colour; the next curve is
    // drawn in the colour this one was given.
    graphics::SetColor(colour);
  }
  graphics::SetViewport(0, 0, st.MaxX, st.MaxY, true);
}

}  // namespace

void DrawFittedCurve(const PlotState& st, const RangeRecord& box, const FloatVector& adjusted,
                     const IntMatrix& function_points, int k, CurveMode mode) {
  try {
    TraceCurve(st, box, adjusted, function_points, k, mode);
  } catch (const std::bad_alloc&) {
    throw RunTimeError(kHeapOverflow);  // reported by the plot's exit handler
  }
}
