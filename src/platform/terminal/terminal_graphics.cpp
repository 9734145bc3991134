// The terminal back end's graphics screen: the graph drawn by GraphDisplay
// over the whole terminal, and the text screen drawn anew afterwards.
#include <curses.h>

#include "platform/terminal/terminal.h"

namespace terminal {

// The terminal's own colours.
bool Terminal::ShowsColours() { return has_colors(); }

int Terminal::StartGraphics() {
  const int colours = colour_depth_ == ColourDepth::k256 ? 256
                      : colour_depth_ == ColourDepth::k16 ? 16
                      : colour_depth_ == ColourDepth::k8  ? 8
                                                          : 0;
  const int error = graph_.Start(colours);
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
