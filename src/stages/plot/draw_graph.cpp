/*
 * Turns the plot state, the input and the settings into the picture on the screen, then hands over
 * to the wait loop. DrawGraph settles the layout and axes first, because pixel positions depend on
 * the final range and margins, and then calls the methods of Drawing layer by layer. Colour and
 * line pattern are shared state of the graphics screen, so they are set again wherever an earlier
 * layer may have changed them. The state object is updated along the way, including the curve
 * boxes.
 */
#include "stages/plot/draw_graph.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "expr/eval_state.h"
#include "platform/graphics.h"
#include "plot/error_ellipse.h"
#include "plot/layout.h"
#include "stages/plot/axes.h"
#include "stages/plot/curve_tracer.h"
#include "stages/plot/graph_wait_loop.h"
#include "stages/plot/graphics_screen.h"
#include "stages/plot/point_figures.h"

namespace {

namespace g = graphics;

constexpr uint16_t kConnectionPattern = 0xAAAA;  // every other pixel

bool DrawsMarker(PointStyle style) { return style == '1' || style == '2' || style == '3'; }

// The standard deviation from a variance (a negative one taken as 0).
Extended Deviation(Float variance) { return std::sqrt(std::max(Extended(variance), 0.0L)); }

// One point set: its pixel positions and its covariance object.
struct PointSet {
  // Entries are addressed by point number from 1, so entry 0 is not used. The members are
  // references: the vectors and the matrix must outlive the set.
  const std::vector<int32_t>& x;
  const std::vector<int32_t>& y;
  const FloatMatrix& cov;
};

// The methods are const but still change the plot state, since st is a reference; Curves writes
// the curve boxes this way.
struct Drawing {
  PlotState& st;
  const PlotInput& in;
  const PlotSettingsRecord& settings;

  bool UserRange() const { return settings.RangeSetting == '3'; }
  // Under a user range only the points strictly inside the box are drawn.
  bool Shown(const PointSet& set, int i) const {
    return !UserRange() || st.Inside(set.x[static_cast<size_t>(i)], set.y[static_cast<size_t>(i)]);
  }

  void Frame() const {
    const PlotBoxRecord& b = st.PlotBox;
    g::SetColor(g::kLightRed);
    g::Rectangle(b.Left - 75, b.Top - 10, st.MaxX - b.Right + 25, st.MaxY - b.Bottom + 20);
  }

  void AxisLines() const {
    const PlotBoxRecord& b = st.PlotBox;
    // Right and Bottom are margins from the screen edges, not coordinates: MaxX = 639 and Right =
    // 30 put the end of the x axis at column 609.
    const int xe = st.MaxX - b.Right, yb = st.MaxY - b.Bottom;
    g::SetColor(g::kBlue);
    g::Line(b.Left, yb, xe, yb);
    g::Line(xe - 6, yb - 2, xe, yb);
    g::Line(xe - 6, yb + 2, xe, yb);
    g::Line(b.Left, b.Top, b.Left, yb);
    g::Line(b.Left - 2, b.Top + 5, b.Left, b.Top);
    g::Line(b.Left + 2, b.Top + 5, b.Left, b.Top);
  }

  // Error rectangles (style '2') or ellipses (style '3'); NoClip unless the
  // range is the user's, which may cut figures.
  void Figures(const PointSet& set, PointStyle style, int colour) const {
    if (style != '2' && style != '3') return;
    g::SetColor(colour);
    const bool no_clip = !UserRange();
    for (int i = 1; i <= in.m; ++i) {
      if (!Shown(set, i)) continue;
      const int32_t px = set.x[static_cast<size_t>(i)], py = set.y[static_cast<size_t>(i)];
      // Point i owns rows 2i - 1 and 2i of the covariance matrix, so point 3 has its x variance at
      // (5, 5), its y variance at (6, 6) and their covariance at (5, 6).
      const Float a = set.cov.Get(2 * i - 1, 2 * i - 1), b = set.cov.Get(2 * i, 2 * i);
      if (style == '2') {
        // Deviations become pixels through the scale of their own axis: a variance of 0.25 is a
        // deviation of 0.5, which at 40 pixels per unit gives 20.
        DrawErrorRectangle(st, px, py, PixelFromReal(st.PixelsPerUnitX * Deviation(a)),
                           PixelFromReal(st.PixelsPerUnitY * Deviation(b)), no_clip);
      } else {
        const EllipseAxes e = ErrorEllipseAxes(a, b, set.cov.Get(2 * i - 1, 2 * i));
        DrawErrorEllipse(st, px, py, e.su, e.sv, e.phi, st.PixelsPerUnitX, st.PixelsPerUnitY, no_clip);
      }
    }
  }

  void Connections(const PointSet& measured, const PointSet& adjusted) const {
    g::SetColor(g::kYellow);
    g::SetLinePattern(kConnectionPattern);
    for (int i = 1; i <= in.m; ++i) {
      // Both ends must be visible; a line with one end outside a user range is left out whole, not
      // cut at the box.
      if (!Shown(measured, i) || !Shown(adjusted, i)) continue;
      const size_t k = static_cast<size_t>(i);
      g::Line(measured.x[k], measured.y[k], adjusted.x[k], adjusted.y[k]);
    }
  }

  void Markers(const PointSet& set, int colour, int r) const {
    g::SetColor(colour);
    for (int i = 1; i <= in.m; ++i)
      if (Shown(set, i)) DrawPointMarker(set.x[static_cast<size_t>(i)], set.y[static_cast<size_t>(i)], r, r);
  }

  // Each curve in light blue, solid: set again for every function, since a
  // message over the graph during the previous curve changes the colour.
  void Curves() const {
    PlotFunctionCount = in.nf;
    for (int k = 1; k <= in.nf; ++k) {
      const CurveMode mode = settings.CurveModes[static_cast<size_t>(k)];
      // Mode '4' means no curve, and a row that starts with 0 belongs to a function left out of
      // the fit.
      if (mode == '4' || in.function_points.Get(k, 1) == 0) continue;
      PlotCurrentFunction = k;
      CurrentFunction = k;
      RangeRecord& box = st.CurveBox[static_cast<size_t>(k)];
      // Copied again at this point because DrawAxes has rounded the graph range since the curve
      // box was first set; a range the user chose stays as it is.
      if (!st.CurveRangeChosen[static_cast<size_t>(k)]) box = st.GraphRange;
      g::SetColor(g::kLightBlue);
      g::SetLinePattern(g::kSolidLine);
      DrawFittedCurve(st, box, in.adjusted, in.function_points, k, mode);
    }
    // An exception from DrawFittedCurve skips this line, so the number of the function being drawn
    // then stays set.
    PlotCurrentFunction = 0;
  }
};

}  // namespace

void DrawGraph(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings) {
  st.MaxX = g::GetMaxX();
  st.MaxY = g::GetMaxY();
  int xasp = 1, yasp = 1;
  g::GetAspectRatio(xasp, yasp);
  // The cast comes before the division, which would otherwise be done in integers and lose the
  // fraction.
  st.aspect = Extended(yasp) / xasp;
  FinalLayout(st, settings);

  g::SetBkColor(g::kLightGray);
  RangeRecord& r = st.GraphRange;
  PlotBoxRecord& b = st.PlotBox;
  DrawAxes(settings.ShowGrid, settings.ShowAxisNumbers, r.xmin, r.xmax, r.ymin, r.ymax, b.Left, b.Right, b.Bottom,
           b.Top);

  const Drawing d{st, in, settings};
  // The grid leaves its dotted pattern set, and the frame and axis lines would be drawn with it.
  g::SetLinePattern(g::kSolidLine);
  d.Frame();
  d.AxisLines();
  // Must follow DrawAxes, which changes the range and margins; positions computed earlier would
  // not match the ticks.
  ConvertPixels(st, in);

  const PointSet measured{st.MeasuredPixelX, st.MeasuredPixelY, in.measured_cov};
  const PointSet adjusted{st.AdjustedPixelX, st.AdjustedPixelY, in.adjusted_cov};
  d.Figures(measured, settings.MeasuredStyle, g::kLightRed);
  if (in.results) {
    d.Figures(adjusted, settings.AdjustedStyle, g::kLightGreen);
    // A connection needs both point sets on the graph, so style '4' for either one suppresses it.
    if (settings.ShowConnections && settings.MeasuredStyle != '4' && settings.AdjustedStyle != '4')
      d.Connections(measured, adjusted);
  }

  const int r_marker = MarkerHalfSize(st);
  // Connections may have left its broken pattern set, which would carry over to the markers.
  g::SetLinePattern(g::kSolidLine);
  if (DrawsMarker(settings.MeasuredStyle))
    d.Markers(measured, settings.MeasuredStyle == '1' ? g::kLightRed : g::kMagenta, r_marker);
  // Without a fit there are no curves or adjusted points, and the graph ends with the measured
  // markers.
  if (!in.results) return;
  d.Curves();
  g::SetLinePattern(g::kSolidLine);
  if (DrawsMarker(settings.AdjustedStyle))
    d.Markers(adjusted, settings.AdjustedStyle == '1' ? g::kLightGreen : g::kGreen, r_marker);
}

void DrawGraphAndWait(PlotState& st, const PlotInput& in, const PlotSettingsRecord& settings) {
  DrawGraph(st, in, settings);
  WaitOnGraph(st.GraphSaved, in.user_dir);
}
