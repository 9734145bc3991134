#include "stages/plot/plot_dialogs.h"

#include "plot/layout.h"
#include "stages/plot/curve_choice.h"
#include "stages/plot/range_dialogs.h"
#include "stages/plot/settings_menus.h"

bool PlotDialogs(PlotState& st, const PlotInput& in, PlotSettingsRecord& settings) {
  // In default mode every stored setting is used as it is; only a stored user
  // range is asked for again.
  st.UserMode = AskUserMode(in.results);
  if (st.UserMode) RangeMenu(settings);
  st.PlotBox = PreliminaryLayout(settings);
  if (settings.RangeSetting != '4') {
    FirstAutoRange(st, in);
    if (settings.RangeSetting == '3') UserRangeDialog(st, settings);
  }
  if (settings.RangeSetting == '4') return false;

  if (st.UserMode) MeasuredPointsMenu(settings, in.results);
  MeasuredAutoRange(st, in, settings);
  if (!in.results) return true;

  if (st.UserMode) AdjustedPointsMenu(settings);
  AdjustedAutoRange(st, in, settings);
  ChooseCurves(st, in, settings);
  return true;
}
