/*
 * Holds one function-local static record, built on first use and shared by reference.
 */
#include "plot/plot_settings.h"

PlotSettingsRecord& PlotSettings() {
  static PlotSettingsRecord settings;
  return settings;
}

void ResetPlotSettings() { PlotSettings() = PlotSettingsRecord{}; }
