// The graphics screen on the terminal: the 640 x 480 frame buffer of
// platform/graphics.h drawn with libchafa, as sixel, kitty or iTerm2 pixels
// where the terminal shows them, otherwise as Unicode block symbols in the
// best colour depth the terminal has, scaled to the whole terminal with its
// 4:3 shape kept. For the symbols, whose cells are far coarser than a
// pixel, the lines are widened in a copy of the frame and the boxes of text
// over the graph are written as characters.
//
// What the terminal can show is found once: libchafa's terminal database
// from the environment and, where that names no pixel format, the terminal's
// answer to a primary device attributes request (feature 4 is sixel). The
// pixel size comes from TIOCGWINSZ; a terminal that does not tell it is taken
// to have cells of 10 x 20 pixels. A sixel picture is at most 1000 pixels
// wide and high, the most xterm shows by default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChafaTermInfo;

namespace terminal {

class GraphDisplay {
 public:
  GraphDisplay() = default;
  ~GraphDisplay();
  GraphDisplay(const GraphDisplay&) = delete;
  GraphDisplay& operator=(const GraphDisplay&) = delete;

  // Starts the graphics screen (the terminal cleared, the cursor hidden);
  // colours is what curses found (8, 16 or 256) for a terminal the
  // database does not know. Answers 0, or graphics::kGraphicsIoError when the
  // terminal cannot be written.
  int Start(int colours);
  // Takes the picture away (the caller clears the screen and draws the text).
  void Stop();
  bool Active() const { return active_; }

  // Draws the frame buffer when it changed since it was drawn, when the
  // terminal changed its size, or when screen_valid is false (the screen was
  // cleared); screen_valid is true afterwards.
  void Present(bool& screen_valid);

 private:
  enum class Pixels { kSymbols, kSixel, kKitty, kIterm2 };
  void Detect(int colours);
  void Draw();  // a write that fails leaves the picture incomplete
  void DrawTextBoxes(int canvas_w, int canvas_h);

  bool detected_ = false;
  bool active_ = false;
  ChafaTermInfo* term_info_ = nullptr;
  Pixels pixels_ = Pixels::kSymbols;
  int canvas_mode_ = 0;  // a ChafaCanvasMode for the symbols
  uint64_t drawn_version_ = 0;
  int drawn_cols_ = 0, drawn_rows_ = 0, drawn_width_ = 0, drawn_height_ = 0;
};

}  // namespace terminal
