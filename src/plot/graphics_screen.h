// The screen during a plot: the saved text screen, the start and end of the
// graphics screen, and the plot's exit handler, which restores the text
// screen and reports why the program ends while a plot runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/exit_handler.h"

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

// The number of functions whose curves the plot traces, and the one being
// traced (0 while none is): the error report names it.
extern int PlotFunctionCount;
extern int PlotCurrentFunction;

// PlotErrorExit installed for a plot's duration; the handler found is put back.
class PlotExitScope {
 public:
  PlotExitScope();
  ~PlotExitScope();
  PlotExitScope(const PlotExitScope&) = delete;
  PlotExitScope& operator=(const PlotExitScope&) = delete;

 private:
  ScopedExitHandler scope_;
};
