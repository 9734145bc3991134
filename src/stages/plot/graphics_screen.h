// The screen during a plot: the saved text screen, the start and end of the
// graphics screen, and the plot's exit handler, which restores the text
// screen and reports why the program ends while a plot runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/exit_handler.h"
#include "plot/plot_state.h"

// The 80 x 25 text cells and the cursor (column + 100 * row, relative to the
// output window).
struct TextScreenSave {
  std::vector<uint16_t> cells;  // character | attribute << 8, row by row
  uint16_t cursor = 0;
};
// direction 1 saves, 0 restores; any other value does nothing.
void SaveRestoreTextScreen(int direction, TextScreenSave& buffer);

// Starts the graphics screen (640 x 480, 16 colours); false, after a message
// line on the text screen, when it cannot be started.
bool InitGraphics();
// Back to the text screen.
void CloseGraphics();

// MaxX, MaxY and the pixel aspect ratio of the running graphics screen into st
// (the plot sets them once the graphics screen has started).
void ReadScreenGeometry(PlotState& st);

// The number of functions whose curves the plot traces, and the one being
// traced (0 while none is): the error report names it.
extern int PlotFunctionCount;
extern int PlotCurrentFunction;

// The report of the plot's exit handler for the run-time error `code`: the
// graphics screen closed and the terminal restored first, then from row 20 of
// the output window the lines of the fault (nothing for 0), the wait for
// Enter after a fault, and the bottom lines of the window cleaned.
void PlotErrorExit(int code);

// PlotErrorExit installed for a plot's duration; the handler found is put
// back. However the plot is left (a fault, a confirmed Quit, the end of the
// program by a signal), the graphics screen is closed when the scope ends.
class PlotExitScope {
 public:
  PlotExitScope();
  ~PlotExitScope();
  PlotExitScope(const PlotExitScope&) = delete;
  PlotExitScope& operator=(const PlotExitScope&) = delete;

 private:
  ScopedExitHandler scope_;
};
