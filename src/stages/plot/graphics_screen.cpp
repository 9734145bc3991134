#include "stages/plot/graphics_screen.h"

#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/base/run_time_error.h"
#include "platform/crt.h"
#include "platform/graphics.h"
#include "platform/graphics_mode.h"
#include "stages/run_error_texts.h"
#include "text/number_text.h"

int PlotFunctionCount = 0;
int PlotCurrentFunction = 0;

void SaveRestoreTextScreen(int direction, TextScreenSave& buffer) {
  if (direction == 1) {
    buffer.cells.resize(crt::kScreenCols * crt::kScreenRows);
    for (int y = 1; y <= crt::kScreenRows; ++y)
      for (int x = 1; x <= crt::kScreenCols; ++x) {
        const crt::Cell c = crt::GetCell(x, y);
        buffer.cells[static_cast<size_t>((y - 1) * crt::kScreenCols + (x - 1))] =
            static_cast<uint16_t>(c.ch | (c.attr << 8));
      }
    buffer.cursor = static_cast<uint16_t>(crt::WhereX() + 100 * crt::WhereY());
  } else if (direction == 0) {
    crt::GotoXY(buffer.cursor % 100, buffer.cursor / 100);
    if (buffer.cells.size() != static_cast<size_t>(crt::kScreenCols * crt::kScreenRows)) return;
    for (int y = 1; y <= crt::kScreenRows; ++y)
      for (int x = 1; x <= crt::kScreenCols; ++x) {
        const uint16_t v = buffer.cells[static_cast<size_t>((y - 1) * crt::kScreenCols + (x - 1))];
        crt::SetCell(x, y, crt::Cell{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)});
      }
  }
}

namespace {

// A line on the text screen that the user can read before the plot puts the
// saved screen back over it.
void ShowStartFailure(const std::string& line) {
  HideMouse();
  crt::WriteLn(line);
  ShowMouse();
  PressAnyKey();
}

}  // namespace

bool InitGraphics() {
  int adapter = 0, mode = 0;
  graphics::DetectGraph(adapter, mode);
  if (adapter != graphics::kEga && adapter != graphics::kVga) {
    ShowStartFailure(" Sorry! The computer is not provided with EGA or VGA card.");
    return false;
  }
  const int error = graphics::InitGraph(adapter, mode);
  if (error != 0) {
    ShowStartFailure(" Error No " + std::to_string(error) + " while initiating the graphic mode.");
    return false;
  }
  return true;
}

void CloseGraphics() { graphics::CloseGraph(); }

void PlotErrorExit(int code) {
  CloseGraphics();
  GraphicsActive = false;
  crt::GotoXY(1, 20);
  const std::string ordinal =
      PlotFunctionCount == 1 || PlotCurrentFunction == 0 ? "" : OrdinalText(PlotCurrentFunction) + " ";
  HideMouse();
  // Written over the restored text screen: every row written is cleared
  // to its end, so that no old text stands beside the report.
  if (code != 0) {
    crt::Write("              Plot error!!!");
    crt::ClrEol();
    crt::WriteLn();
  }
  WriteRunErrorLines(RunErrorReport(ErrorPlace::kPlot, code, ordinal), true);
  ShowMouse();
  if (code != 0) crt::ReadLine();
  ClearReportLines();
}

// The report itself runs after the plot's frames are left (RunProgram calls
// the handler that was in place where the fault was raised); the scope's end
// closes the graphics screen on every way out, so that a confirmed Quit,
// whose box has already cleaned the bottom lines, ends on the text screen too.
PlotExitScope::PlotExitScope() : scope_(PlotErrorExit) {}
PlotExitScope::~PlotExitScope() { CloseGraphics(); }

void ReadScreenGeometry(PlotState& st) {
  st.MaxX = graphics::GetMaxX();
  st.MaxY = graphics::GetMaxY();
  int x_asp = 0, y_asp = 0;
  graphics::GetAspectRatio(x_asp, y_asp);
  st.aspect = Extended(y_asp) / x_asp;
}
