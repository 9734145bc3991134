// The back end under crt.h: what a real terminal or a test script provides.
//
// crt.cpp keeps the whole screen model (cells, window, cursor, attribute,
// cursor shape, mouse pointer count) in the installed back end's `state`, so
// every back end has a screen of its own and a test session that installs
// itself starts from a fresh screen. The back end shows that state (Present),
// supplies key events, the mouse, tones and the clocks.
#pragma once

#include <array>
#include <cstdint>

#include "platform/crt.h"

namespace crt {

struct ConsoleState {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};  // [row-1][col-1]
  int win_x1 = 1, win_y1 = 1, win_x2 = kScreenCols, win_y2 = kScreenRows;  // absolute
  int cur_x = 1, cur_y = 1;  // absolute screen position of the cursor
  uint8_t attr = 0x07;
  uint8_t norm_attr = 0x07;
  int cursor_start = 6, cursor_end = 7;
  int mouse_show_count = 0;
  uint64_t version = 0;  // bumped by every change of the cells or the cursor
};

class Backend {
 public:
  virtual ~Backend() = default;

  ConsoleState state;

  // Shows the screen model (the terminal draws what changed; headless: nothing).
  virtual void Present() {}

  // Keyboard: the next whole key event without taking it (never blocks, never
  // sleeps); TakeKey removes the event that PeekKey answered.
  virtual bool PeekKey(Key& key) = 0;
  virtual void TakeKey() = 0;

  virtual MouseState ReadMouse() = 0;
  virtual void SetMousePos(int x, int y) = 0;
  virtual void PointerVisibility(bool /*shown*/) {}

  virtual void Sound(int hz) = 0;
  virtual void NoSound() = 0;
  virtual void Beep() {}
  virtual void Delay(int ms) = 0;
  // One pass of a polling loop: refresh, wait a little / advance the script.
  virtual void Idle() = 0;

  virtual uint64_t MonotonicMs() = 0;
  virtual uint32_t TimeOfDayHundredths() = 0;
  virtual uint64_t FreeMemory() = 0;

  // The graphics screen (platform/graphics_mode.h). A console that shows no
  // colours at all cannot show the graph.
  virtual bool ShowsColours() { return true; }
  // From a successful start until StopGraphics the console shows the frame
  // buffer of platform/graphics.h in place of the text screen: Present draws
  // it again whenever FrameVersion() has grown. Answers 0, or a start error
  // code when the screen cannot be switched (the text screen stays).
  virtual int StartGraphics() { return 0; }
  // Back to the text screen, drawn anew cell by cell; nothing when the
  // graphics screen is not shown.
  virtual void StopGraphics() {}
};

// Makes `backend` the one crt.h acts on and answers the previous one. With
// nullptr (or before any Install) a back end without input is in place: a wait
// for a key then fails with std::logic_error instead of hanging.
Backend* Install(Backend* backend);
Backend& Current();

}  // namespace crt
