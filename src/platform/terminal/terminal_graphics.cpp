// The terminal back end's graphics screen: the graph drawn by GraphDisplay
// over the whole terminal, and the text screen drawn anew afterwards.
#include <curses.h>

#include "platform/terminal/terminal.h"

namespace terminal {

// The terminal's own colours (the text screen may still be drawn without them
// when it has too few colour pairs).
bool Terminal::ShowsColours() { return has_colors(); }

int Terminal::StartGraphics() {
  const int error = graph_.Start(colour_mode_);
  if (error != 0) RedrawText();
  return error;
}

void Terminal::StopGraphics() {
  if (!graph_.Active()) return;
  graph_.Stop();
  RedrawText();
}

// The text screen is not shown meanwhile: its changes do not make a long
// computation's key polls draw the picture again and again.
void Terminal::PresentGraph() {
  graph_.Present(shown_valid_);
  shown_version_ = state.version;
}

void Terminal::RedrawText() {
  clear();
  shown_valid_ = false;
  cursor_visibility_ = -1;
  Present();
}

}  // namespace terminal
