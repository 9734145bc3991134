// The terminal back end: the 80 x 25 screen model shown with ncurses (wide)
// in the top-left corner of the terminal, the keyboard in raw mode (Ctrl+C
// arrives as key code 3), xterm mouse reporting with motion, the terminal bell
// for tones, the system clocks and the free-memory figure of the machine.
// During a plot the whole terminal shows the graph (graph_display.h). F12,
// and the Print key where the terminal sends one, arrive as the extended key
// 114 (Ctrl+PrtSc of a PC keyboard), which prints the graph.
//
// One Terminal object lives in main(); it installs itself as the crt back end
// and puts the terminal back as it found it when it is destroyed, whichever
// way the program ends. SIGTERM and SIGHUP only set a flag: the next key poll,
// Idle or Delay ends the program in order (ProgramExit with 128 + the signal),
// so the terminal is restored by the unwinding. A second such signal before
// that restores the terminal at once and ends the process. SIGINT (only sent
// from outside, the keyboard is raw) counts as a Ctrl+C key.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "platform/backend.h"
#include "platform/terminal/colour_pairs.h"
#include "platform/terminal/graph_display.h"
#include "platform/terminal/mouse_queue.h"

namespace terminal {

class Terminal : public crt::Backend {
 public:
  Terminal();  // throws std::runtime_error when there is no terminal to run on
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Present() override;
  bool PeekKey(crt::Key& key) override;
  void TakeKey() override;
  crt::MouseState ReadMouse() override;
  void SetMousePos(int x, int y) override;
  void PointerVisibility(bool shown) override;
  void Sound(int hz) override;
  void NoSound() override;
  void Beep() override;
  void Delay(int ms) override;
  void Idle() override;
  uint64_t MonotonicMs() override;
  uint32_t TimeOfDayHundredths() override;
  uint64_t FreeMemory() override;
  // The graphics screen (terminal_graphics.cpp, graph_display.h).
  bool ShowsColours() override;
  int StartGraphics() override;
  void StopGraphics() override;

 private:
  void Poll(bool force);      // reads what the terminal has sent, without waiting
  void ReadInput();           // one pass over the pending input
  void CheckSignals();        // ends the program in order after SIGTERM/SIGHUP
  bool DrawCell(int row, int col, crt::Cell c);  // false: drawn without its colours
  void PresentGraph();        // Present while the graph is shown
  void RedrawText();          // after the graph: every cell and the cursor anew
  void Bell();

  crt::Backend* previous_ = nullptr;
  std::deque<crt::Key> keys_;
  MouseQueue mouse_;
  bool mouse_reported_ = false;  // the terminal has sent a mouse position
  bool mouse_read_since_idle_ = false;
  bool pointer_shown_ = false;
  uint64_t last_poll_ms_ = 0;
  uint64_t last_present_ms_ = 0;
  uint64_t last_bell_ms_ = 0;
  bool bell_rung_ = false;
  // What the terminal shows now.
  std::array<std::array<crt::Cell, crt::kScreenCols>, crt::kScreenRows> shown_{};
  bool shown_valid_ = false;
  uint64_t shown_version_ = ~0ull;
  int shown_pointer_x_ = -1, shown_pointer_y_ = -1;
  bool notice_ = false;
  int cursor_visibility_ = -1;
  ColourDepth colour_depth_ = ColourDepth::kNone;
  PairTable pairs_{0};
  // The pair each cell is drawn with, and the cells drawn without their
  // colours for want of a free pair (tried again at the next change).
  std::array<std::array<short, crt::kScreenCols>, crt::kScreenRows> shown_pair_{};
  std::array<std::array<bool, crt::kScreenCols>, crt::kScreenRows> without_pair_{};
  GraphDisplay graph_;
};

}  // namespace terminal
