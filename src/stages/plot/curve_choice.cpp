#include "stages/plot/curve_choice.h"

#include "plot/layout.h"
#include "stages/plot/range_dialogs.h"
#include "stages/plot/settings_menus.h"

namespace {

// The screen of the layout the dialogs use.
constexpr int kPreliminaryMaxX = 639, kPreliminaryMaxY = 479;

bool Traced(CurveMode mode) { return mode >= '1' && mode <= '3'; }

}  // namespace

void ChooseCurves(PlotState& st, const PlotInput& in, PlotSettingsRecord& settings) {
  // No point set drawn under an automatic range: the first curve range chosen
  // may widen the graph range without a question.
  st.NoPointsAutoRange =
      settings.MeasuredStyle == '4' && settings.AdjustedStyle == '4' && settings.RangeSetting != '3';
  for (int k = 1; k <= in.nf; ++k) {
    if (in.function_points.Get(k, 1) == 0) continue;  // a function left out
    const size_t kk = static_cast<size_t>(k);
    if (settings.RangeSetting == '2') {
      RangeRecord& r = st.GraphRange;
      PlotBoxRecord& b = st.PlotBox;
      ApplyEqualScales(r.xmin, r.xmax, r.ymin, r.ymax, b.Left, b.Right, b.Top, b.Bottom, 1, kPreliminaryMaxX,
                       kPreliminaryMaxY);
    }
    st.CurveBox[kk] = st.GraphRange;
    st.CurveRangeChosen[kk] = false;
    if (!st.UserMode) continue;  // the stored curve mode, no curve range
    for (;;) {
      if (st.NoPointsAutoRange && st.CurveRangeChosen[kk]) st.NoPointsAutoRange = false;
      settings.CurveModes[kk] = CurveMenu(k, in.nf);
      if (Traced(settings.CurveModes[kk]) && st.CurveRangeChosen[kk]) WidenToHold(st.GraphRange, st.CurveBox[kk]);
      if (settings.CurveModes[kk] == '5') CurveRangeDialog(st, settings, k, in.nf);
      if (settings.CurveModes[kk] != '5' && settings.CurveModes[kk] != '6') break;
    }
  }
}
