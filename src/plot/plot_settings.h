// The plot settings: the one state the plot keeps from one graph to the next.
// They start with fixed values when the program starts, change only through
// the plot's menus, and are never saved.
#pragma once

#include <array>
#include <cstdint>

#include "expr/instruction.h"

// How the graph range is chosen: '1' automatic, '2' equal scales, '3' user
// range, '4' skip (no graph). '0' only while a user range is being tested.
using RangeMode = char;
// How a point set is drawn: '1' alone (marker only), '2' with error
// rectangles, '3' with error ellipses, '4' skip.
using PointStyle = char;
// How the fitted curve of a function is traced: '1' as a function of the 1st
// variable, '2' of the 2nd, '3' as "any" curve, '4' skip; '5' (choose the
// curve range) and '6' (curve range chosen) are transient menu answers.
using CurveMode = char;

struct PlotSettingsRecord {
  int16_t HeightPercent = 100;  // 1..100
  int16_t WidthPercent = 100;   // 1..100
  RangeMode RangeSetting = '1';
  PointStyle MeasuredStyle = '2';
  PointStyle AdjustedStyle = '3';
  bool ShowConnections = true;
  bool ShowGrid = true;
  bool ShowAxisNumbers = true;
  // CurveModes[k] for function k = 1..20 (element 0 unused).
  std::array<CurveMode, kMaxFunctions + 1> CurveModes = AllCurves('3');

  static constexpr std::array<CurveMode, kMaxFunctions + 1> AllCurves(CurveMode mode) {
    std::array<CurveMode, kMaxFunctions + 1> modes{};
    for (auto& c : modes) c = mode;
    return modes;
  }
};

// The settings of this program run.
PlotSettingsRecord& PlotSettings();
// Back to the initial values (start-up, and tests).
void ResetPlotSettings();
