#include "stages/plot/range_dialogs.h"

#include <cstdint>

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "platform/crt.h"
#include "plot/layout.h"
#include "stages/plot/read_float_or_auto.h"
#include "text/number_text.h"

namespace {

constexpr uint8_t kHintAttr = 0x20;  // black on green
constexpr int kWidenedTextWidth = 23;

// One field: the typed number, or the automatic value, shown in the field.
Float ReadBound(Float automatic) {
  Float value = automatic;
  bool entered = false;
  ShowMouse();
  ReadFloatOrAuto(value, entered);
  if (!entered) ShowFloatIfRoom(automatic, entered);
  HideMouse();
  return value;
}

// The four bounds under the title line, with the hint kept on the window's
// last line while they are read; an empty field takes the bound of automatic.
// The cursor ends in column 1 of the line under the fields.
RangeRecord ReadRangeFields(const std::string& hint, const std::string& title, const RangeRecord& automatic) {
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  const int last = y2 - y1 + 1;
  HideMouse();
  int line = crt::WhereY();
  if (line == last) {
    crt::WriteLn();  // the window scrolls up, the cursor's line with it
    line = last - 1;
  }
  const uint8_t attr = crt::TextAttr();
  crt::GotoXY(1, last);
  crt::SetTextAttr(kHintAttr);
  crt::Write(hint);
  crt::ClrEol();
  crt::SetTextAttr(attr);
  crt::Window(x1, y1, x2, y2 - 1);
  crt::GotoXY(1, line);

  RangeRecord typed;
  crt::WriteLn(title);
  crt::Write(" xmin=");
  typed.xmin = ReadBound(automatic.xmin);
  crt::Write("     xmax=");
  typed.xmax = ReadBound(automatic.xmax);
  crt::WriteLn();
  crt::Write(" ymin=");
  typed.ymin = ReadBound(automatic.ymin);
  crt::Write("     ymax=");
  typed.ymax = ReadBound(automatic.ymax);
  crt::WriteLn();

  const int under = crt::WhereY();
  crt::Window(x1, y1, x2, y2);
  crt::GotoXY(1, last);
  crt::ClrEol();
  crt::GotoXY(1, under);
  ShowMouse();
  return typed;
}

}  // namespace

UserRangeFit TestUserRange(const RangeRecord& t, const RangeRecord& a) {
  if (t.xmin <= a.xmin && a.xmax <= t.xmax && t.ymin <= a.ymin && a.ymax <= t.ymax) return UserRangeFit::kInside;
  const bool apart = a.xmax < t.xmin || a.xmin > t.xmax || a.ymax < t.ymin || a.ymin > t.ymax;
  const bool reversed = t.xmax < t.xmin || t.ymax < t.ymin;
  return apart || reversed ? UserRangeFit::kAllBeyond : UserRangeFit::kSomeBeyond;
}

std::string UserRangeText(UserRangeFit fit) {
  return std::string(fit == UserRangeFit::kAllBeyond ? "Error!!!;All " : "Attention!;Some ") +
         "point coordinates beyond the given range.";
}

std::string UserRangeOptions(UserRangeFit fit, bool user_mode) {
  const bool all = fit == UserRangeFit::kAllBeyond;
  if (user_mode) return std::string(all ? "Repeat;" : "Continue;") + "automatic range;equal scales;user range;skip";
  return all ? "Repeat;" : "Continue;Repeat";
}

RangeMode RangeAfterAnswer(UserRangeFit fit, bool user_mode, char answer) {
  // The first option continues with the typed range or repeats; in user mode
  // the others are the range menu's choices, one row lower.
  if (answer == '1') return fit == UserRangeFit::kAllBeyond ? '3' : '0';
  if (user_mode) return static_cast<RangeMode>(answer - 1);
  return '3';  // "Repeat" of the some-beyond box
}

void UserRangeDialog(PlotState& st, PlotSettingsRecord& settings) {
  const RangeRecord automatic = st.GraphRange;
  for (;;) {
    settings.RangeSetting = '0';
    const RangeRecord typed = ReadRangeFields(" <Enter> alone - automatic range.", "   Ranges on axes:", automatic);
    const UserRangeFit fit = TestUserRange(typed, automatic);
    if (fit != UserRangeFit::kInside) {
      const char answer = MessageBox(UserRangeText(fit), UserRangeOptions(fit, st.UserMode), 2);
      settings.RangeSetting = RangeAfterAnswer(fit, st.UserMode, answer);
    }
    if (settings.RangeSetting == '3') continue;
    if (settings.RangeSetting == '0') {
      settings.RangeSetting = '3';
      st.GraphRange = typed;
    }
    return;
  }
}

std::string WidensGraphRangeText(const RangeRecord& g) {
  auto bound = [](const char* name, Float v) { return name + ScientificText(v, kWidenedTextWidth) + ";"; };
  return "Attention!!!;The curve range widens the graph range:;" + bound("xmin=", g.xmin) + bound("xmax=", g.xmax) +
         bound("ymin=", g.ymin) + bound("ymax=", g.ymax);
}

void CurveRangeDialog(PlotState& st, PlotSettingsRecord& settings, int k, int nf) {
  const size_t kk = static_cast<size_t>(k);
  const std::string title = "   The " + (nf > 1 ? OrdinalText(k) + " " : std::string()) + "curve ranges :";
  for (;;) {
    st.CurveRangeChosen[kk] = true;
    st.CurveBox[kk] = ReadRangeFields("  <Enter> alone - automatic range.", title, st.GraphRange);
    settings.CurveModes[kk] = '6';
    if (st.NoPointsAutoRange || !ReachesOutside(st.CurveBox[kk], st.GraphRange)) return;
    const char answer =
        MessageBox(WidensGraphRangeText(st.GraphRange), "confirm;choose the curve range;automatic curve range", 2);
    if (answer == '2') continue;
    if (answer == '3') st.CurveRangeChosen[kk] = false;
    return;
  }
}
