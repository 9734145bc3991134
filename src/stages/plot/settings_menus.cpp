/*
 * Builds the option texts of the plot menus and turns the answers into plot settings. The answers
 * are option digits counted from '1', and an empty row between two semicolons takes a digit as
 * well. Menus with switches run in a loop that rebuilds their text on each pass, so a switched
 * item shows its new state.
 */
#include "stages/plot/settings_menus.h"

#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "platform/crt.h"
#include "text/number_text.h"

namespace {

bool IsPercent(int16_t v) { return v >= 1 && v <= 100; }

// The mouse pointer is hidden during the write so that it does not mix with the text.
void WriteHidden(const char* text) {
  HideMouse();
  crt::Write(text);
  ShowMouse();
}

}  // namespace

bool AskUserMode(bool results) {
  std::string text = "Graph with :;- measuring points";
  text += results ? ", ;- adjusted points, ;- approximated line.;;Plot settings:" : ".;;Plot settings:";
  return MessageBox(text, "default;user...", 1) == '2';
}

void RangeMenu(PlotSettingsRecord& settings) {
  for (;;) {
    std::string options = "automatic range;equal scales;user range;skip;;graph size...";
    options += settings.ShowGrid ? ";grid" : ";no grid";
    options += settings.ShowAxisNumbers ? ";axis numbers" : ";no axis numbers";
    // RangeSetting also holds the digits '5' to '8' for a moment; the loop returns only once a
    // later answer has replaced them.
    settings.RangeSetting = MessageBox("Select option:", options, 1);
    switch (settings.RangeSetting) {
      case '6':
        GraphSizeDialog(settings);
        break;
      case '7':
        settings.ShowGrid = !settings.ShowGrid;
        break;
      case '8':
        settings.ShowAxisNumbers = !settings.ShowAxisNumbers;
        break;
      case '5':  // the empty row
        break;
      default:
        return;
    }
  }
}

void GraphSizeDialog(PlotSettingsRecord& settings) {
  for (;;) {
    WriteHidden(" Proportional graph size: x % =");
    ReadIntegerField(settings.WidthPercent);
    WriteHidden(" ,  y % =");
    ReadIntegerField(settings.HeightPercent);
    // Both fields are read before either is tested, so an error asks for the pair again.
    if (IsPercent(settings.WidthPercent) && IsPercent(settings.HeightPercent)) return;
    MessageBox("Error;Unsuitable data range", "Repeat", 2);
    HideMouse();
    // The repeated prompt carries on at the cursor, so the old line is cleared and the cursor put
    // at its start.
    crt::GotoXY(1, crt::WhereY());
    crt::ClrEol();
    ShowMouse();
  }
}

void MeasuredPointsMenu(PlotSettingsRecord& settings, bool results) {
  std::string options = "alone?;with error rectangles?;with error ellipses?";
  if (results) options += ";skip?";
  settings.MeasuredStyle = MessageBox("Plot the measuring points :", options, 1);
}

void AdjustedPointsMenu(PlotSettingsRecord& settings) {
  // Each opening switches the connections on again, whatever an earlier plot chose.
  settings.ShowConnections = true;
  for (;;) {
    const std::string options = std::string("alone?;with error rectangles?;with error ellipses?;skip?;;") +
                                (settings.ShowConnections ? "point connections" : "no point connections");
    settings.AdjustedStyle = MessageBox("Plot the adjusted points:", options, 1);
    // '1' to '4' are styles; '5' is the empty row and '6' the switch, and both show the menu
    // again.
    if (settings.AdjustedStyle < '5') return;
    if (settings.AdjustedStyle == '6') settings.ShowConnections = !settings.ShowConnections;
  }
}

CurveMode CurveMenu(int k, int nf) {
  const std::string title = "Plot the " + (nf > 1 ? OrdinalText(k) + " " : std::string()) + "fitted curve:";
  return MessageBox(title,
                    "as a function of the 1-st variable?;as a function of the 2-nd variable?;as \"any\" curve?;"
                    "skip?;  choose the curve range?",
                    1);
}
