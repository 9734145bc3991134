// The wait while a graph is on the screen: the print key prints it, the first
// control key saves it as a picture file, and any other key or a double click
// ends the display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "stages/plot/graph_output.h"

// The extended key code of the print key (Ctrl+PrtSc; the terminal maps a key
// it delivers to it).
inline constexpr uint8_t kPrintGraphKey = 114;

// What the keys call; tests put recorders in their place.
struct GraphOutputs {
  std::function<void()> print = PrintGraph;
  std::function<bool(std::string&)> save = SaveGraphBmp;
};

// Shows the mouse pointer and waits:
// - the print key prints and the wait goes on; any other extended key ends it;
// - codes 1..9 and 14..31: while graph_saved is false, saves into user_dir
//   (graph_saved := the result) and the wait goes on; once saved, Esc ends
//   it and the others do nothing;
// - codes 10..13 (Enter) and 32..255 end it; so does a double click.
// Keys waiting when it starts, and those typed while a key was handled (a
// message over the graph, a save), are discarded. Hides the pointer at the end.
void WaitOnGraph(bool& graph_saved, std::string& user_dir, const GraphOutputs& outputs = {});
