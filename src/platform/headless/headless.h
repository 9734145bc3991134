// The headless back end: a scripted keyboard, mouse and clock, a readable
// screen, a log of tones and a settable free-memory figure. Tests and scenario
// runs use it in place of the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/crt.h"

namespace headless {

struct Tone {
  int hz;
  int ms;  // how long it sounded (virtual time between Sound and NoSound)
};

// Raised when the program waits for input the script no longer has; carries a
// dump of the screen so the failing test shows where the program stood.
class ScriptExhausted : public std::runtime_error {
 public:
  explicit ScriptExhausted(const std::string& screen_dump);
};

// How the script is consumed (one queue, strictly in order):
// - KeyPressed is true only while the head step is a key (a KeyWhen key once
//   its condition holds); ReadKey/FlushKeys take it. Keys never overtake a
//   mouse or wait step in front of them.
// - A mouse step (a move, or a new button state) is applied by ReadMouse when
//   it is at the head, one step per call. Idle applies one only when the
//   program has not called ReadMouse since the previous Idle, so a loop that
//   waits for keys alone still gets past mouse steps, and a loop that reads
//   the mouse sees every state in turn.
// - Virtual time: Idle advances it by 10 ms, Delay(ms) by ms; a Wait step
//   passes as that time goes by. Nothing ever sleeps.
// - Idle on an empty script, or after 100000 idles in which no step was
//   consumed (a KeyWhen that never gets ready, a loop ignoring the head step),
//   throws ScriptExhausted. Delay never throws.
// - A tone is logged when it ends (NoSound, or the next Sound) with the
//   virtual time it sounded. BEL is not logged.
//
// Installs itself as the crt back end for its lifetime (the previous back end
// comes back on destruction). A fresh session has a blank 80 x 25 screen in
// attribute 0x07, the window on the whole screen, the cursor at (1, 1),
// virtual time 0 (a time of day of 10:00:00.00), the mouse at (0, 0) with no
// button down, 64 MiB of free memory, and a graphics screen that starts.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // --- The script, consumed in order as the program polls ---------------
  Session& Key(uint8_t code);                 // one ASCII key
  Session& Text(const std::string& keys);     // one key per byte
  Session& Line(const std::string& keys);     // the keys, then Enter
  Session& Enter();
  Session& Esc();
  Session& Ext(uint8_t scan);                 // an extended key (code 0 + scan)
  Session& CtrlBreak();                       // Ctrl+C
  Session& MouseMove(int x, int y);           // pixels
  Session& MouseButtons(int buttons);         // press or release (new state)
  // Move to the cell's pixel, press left, release: a fast click whose press
  // and release arrive together, read in turn as the terminal's mouse queue
  // gives them (each reading takes the next state).
  Session& Click(int col, int row);
  Session& Wait(int ms);                      // lets virtual time pass
  // A key that becomes available only once ready() holds (checked at each poll);
  // use it to press a key "during" a computation, e.g. when the screen shows a text.
  Session& KeyWhen(std::function<bool()> ready, uint8_t code);
  // A key pressed at its turn, once look() has looked at the program's state
  // (the screen as the program shows it while it waits for the key).
  Session& KeyAfterLook(std::function<void()> look, uint8_t code);

  // --- What the program did -------------------------------------------------
  std::string Row(int row) const;        // 80 characters of screen row 1..25
  std::string ScreenText() const;        // the 25 rows joined with '\n'
  crt::Cell CellAt(int col, int row) const;
  bool ScreenContains(const std::string& text) const;
  const std::vector<Tone>& Tones() const;
  void ClearTones();
  uint64_t NowMs() const;
  bool ScriptDone() const;               // every step consumed
  int MouseShowCount() const;

  void SetFreeMemory(uint64_t bytes);

  // --- The graphics screen ----------------------------------------------------
  // A session shows colours and starts its graphics screen; these make it a
  // console without colours (no adapter) or one whose start fails with `code`.
  void SetShowsColours(bool shows);
  void SetGraphicsStartError(int code);
  bool GraphicsShown() const;  // between a successful start and its stop

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace headless
