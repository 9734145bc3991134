// The dialogs in which the user types a range: the user range of the graph,
// with its test against the points, and the curve range of one function, with
// the question when it widens the graph range.
#pragma once

#include <string>

#include "plot/plot_settings.h"
#include "plot/plot_state.h"

// How a typed user range holds the first automatic range (every point with
// its error bars): all of it, part of it, or none of it (the rectangles do not
// overlap, or a maximum lies below its minimum).
enum class UserRangeFit { kInside, kSomeBeyond, kAllBeyond };
UserRangeFit TestUserRange(const RangeRecord& typed, const RangeRecord& automatic);

// The message box of a range that is not inside: its text and its options,
// which depend on the mode (user settings or default).
std::string UserRangeText(UserRangeFit fit);
std::string UserRangeOptions(UserRangeFit fit, bool user_mode);
// What an answer (the option's digit) of that box leaves in RangeSetting: '0'
// the typed range is taken, '1' automatic range, '2' equal scales, '3' the
// range is asked again, '4' skip.
RangeMode RangeAfterAnswer(UserRangeFit fit, bool user_mode, char answer);

// Under RangeSetting '3', with st.GraphRange the first automatic range: asks
// for the user range until an answer settles it. Leaves RangeSetting '3' with
// the typed range in st.GraphRange, or '1', '2' or '4' with the first
// automatic range kept.
void UserRangeDialog(PlotState& st, PlotSettingsRecord& settings);

// The curve range of function k of nf into st.CurveBox[k] (empty fields take
// the bounds of the graph range); sets st.CurveRangeChosen[k] and leaves
// CurveModes[k] at '6'. A range reaching outside the graph range asks
// whether to keep it, unless st.NoPointsAutoRange.
void CurveRangeDialog(PlotState& st, PlotSettingsRecord& settings, int k, int nf);

// The text of that question: the current graph range, each bound in the
// scientific form of width 23.
std::string WidensGraphRangeText(const RangeRecord& graph);
