// The screen model and the console calls over the installed back end.
#include "platform/crt.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/backend.h"
#include "platform/base/run_time_error.h"

namespace crt {
namespace {

// In place until a real back end is installed: an empty keyboard, a still
// clock. Waiting for input on it is a programming fault, not a hang.
class NullBackend : public Backend {
 public:
  bool PeekKey(Key&) override { return false; }
  void TakeKey() override {}
  MouseState ReadMouse() override { return mouse_; }
  void SetMousePos(int x, int y) override { mouse_.x = x, mouse_.y = y; }
  void Sound(int) override {}
  void NoSound() override {}
  // Time moves only here, so a delay returns at once and the clock never goes back.
  void Delay(int ms) override { now_ += ms > 0 ? ms : 0; }
  void Idle() override { throw std::logic_error("crt: waiting for input without a console back end"); }
  uint64_t MonotonicMs() override { return now_; }
  // Milliseconds become hundredths, wrapping after the 8640000 hundredths of a day: 86400000 ms
  // reads as 0 again.
  uint32_t TimeOfDayHundredths() override { return static_cast<uint32_t>(now_ / 10 % 8640000); }
  uint64_t FreeMemory() override { return 64ull << 20; }

 private:
  MouseState mouse_;
  uint64_t now_ = 0;
};

NullBackend& Null() {
  static NullBackend null_backend;
  return null_backend;
}

Backend* g_backend = nullptr;

Backend& B() { return g_backend ? *g_backend : Null(); }
// Looked up through the back end on each call, so Install switches the whole screen model as well.
ConsoleState& S() { return B().state; }

void Touch() { ++S().version; }

Cell Blank(uint8_t attr) { return Cell{' ', attr}; }

// Moves the window's rows top..bottom (absolute) up by one, the bottom row blank.
void ScrollUp(int top) {
  ConsoleState& s = S();
  // Goes downwards so that each row is read before it is overwritten. cells is 0-based, so
  // cells[y] is screen row y + 1, the source for row y. With top equal to win_y2 nothing is copied
  // and the row is just blanked.
  for (int y = top; y < s.win_y2; ++y)
    for (int x = s.win_x1; x <= s.win_x2; ++x) s.cells[y - 1][x - 1] = s.cells[y][x - 1];
  for (int x = s.win_x1; x <= s.win_x2; ++x) s.cells[s.win_y2 - 1][x - 1] = Blank(s.attr);
  Touch();
}

void ScrollDown(int top) {
  ConsoleState& s = S();
  // Goes upwards from the bottom for the same reason: the other order would copy row top into
  // every row below it.
  for (int y = s.win_y2; y > top; --y)
    for (int x = s.win_x1; x <= s.win_x2; ++x) s.cells[y - 1][x - 1] = s.cells[y - 2][x - 1];
  for (int x = s.win_x1; x <= s.win_x2; ++x) s.cells[top - 1][x - 1] = Blank(s.attr);
  Touch();
}

// Leaves the column alone. On the window's last row the cursor stays put and the text moves up
// instead.
void LineFeed() {
  ConsoleState& s = S();
  if (s.cur_y < s.win_y2) {
    ++s.cur_y;
    Touch();
  } else {
    ScrollUp(s.win_y1);
  }
}

// Keeps the cursor inside the window (a window change or a stale state).
void ClampCursor() {
  ConsoleState& s = S();
  s.cur_x = std::clamp(s.cur_x, s.win_x1, s.win_x2);
  s.cur_y = std::clamp(s.cur_y, s.win_y1, s.win_y2);
}

}  // namespace

Backend* Install(Backend* backend) { return std::exchange(g_backend, backend); }
Backend& Current() { return B(); }

// --- Window, cursor, attribute ----------------------------------------------

void Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kScreenCols || y2 > kScreenRows || x1 > x2 || y1 > y2) return;
  ConsoleState& s = S();
  s.win_x1 = x1, s.win_y1 = y1, s.win_x2 = x2, s.win_y2 = y2;
  // A new window always starts with the cursor in its top left corner, which also keeps the cursor
  // inside it.
  s.cur_x = x1, s.cur_y = y1;
  Touch();
}

void GetWindow(int& x1, int& y1, int& x2, int& y2) {
  const ConsoleState& s = S();
  x1 = s.win_x1, y1 = s.win_y1, x2 = s.win_x2, y2 = s.win_y2;
}

void GotoXY(int x, int y) {
  ConsoleState& s = S();
  // In a window that starts at column 10, x = 1 gives the absolute column 10.
  const int ax = s.win_x1 + x - 1, ay = s.win_y1 + y - 1;
  if (x < 1 || y < 1 || ax > s.win_x2 || ay > s.win_y2) return;
  s.cur_x = ax, s.cur_y = ay;
  Touch();
}

int WhereX() {
  ClampCursor();
  return S().cur_x - S().win_x1 + 1;
}
int WhereY() {
  ClampCursor();
  return S().cur_y - S().win_y1 + 1;
}

uint8_t TextAttr() { return S().attr; }
// Needs no Touch: the attribute changes no cell, only what later writes and blanks store.
void SetTextAttr(uint8_t attr) { S().attr = attr; }
// 0x70 keeps the background bits; 0x8F takes the colour and the blink bit. Attribute 0x1F with
// colour 4 becomes 0x14, and a colour without 128 ends blinking.
void TextColor(int colour) { S().attr = static_cast<uint8_t>((S().attr & 0x70) | (colour & 0x8F)); }
// The background sits in bits 4 to 6, so 0x07 with colour 1 becomes 0x17. The blink bit is kept.
void TextBackground(int colour) { S().attr = static_cast<uint8_t>((S().attr & 0x8F) | ((colour & 7) << 4)); }
void NormVideo() { S().attr = S().norm_attr; }

// --- Output ---------------------------------------------------------------------

void Write(std::string_view text) {
  ConsoleState& s = S();
  // Once is enough: every step below leaves the cursor inside the window.
  ClampCursor();
  for (const char c : text) {
    const uint8_t ch = static_cast<uint8_t>(c);
    switch (ch) {
      case '\r':
        s.cur_x = s.win_x1;
        Touch();
        break;
      case '\n':
        LineFeed();
        break;
      case '\b':
        if (s.cur_x > s.win_x1) --s.cur_x;
        Touch();
        break;
      case '\a':
        B().Beep();
        break;
      default:
        s.cells[s.cur_y - 1][s.cur_x - 1] = Cell{ch, s.attr};
        Touch();
        // The wrap happens at once, not before the next character, so filling the window's bottom
        // right cell already scrolls it.
        if (s.cur_x < s.win_x2) {
          ++s.cur_x;
        } else {
          s.cur_x = s.win_x1;
          LineFeed();
        }
    }
  }
}

void WriteLn(std::string_view text) {
  Write(text);
  // Both are needed, as a line feed alone keeps the column.
  Write("\r\n");
}

void ClrScr() {
  ConsoleState& s = S();
  for (int y = s.win_y1; y <= s.win_y2; ++y)
    for (int x = s.win_x1; x <= s.win_x2; ++x) s.cells[y - 1][x - 1] = Blank(s.attr);
  s.cur_x = s.win_x1, s.cur_y = s.win_y1;
  Touch();
}

void ClrEol() {
  ClampCursor();
  ConsoleState& s = S();
  for (int x = s.cur_x; x <= s.win_x2; ++x) s.cells[s.cur_y - 1][x - 1] = Blank(s.attr);
  Touch();
}

void DelLine() {
  ClampCursor();
  ScrollUp(S().cur_y);
}

void InsLine() {
  ClampCursor();
  ScrollDown(S().cur_y);
}

Cell GetCell(int x, int y) {
  if (x < 1 || y < 1 || x > kScreenCols || y > kScreenRows) return Cell{};
  return S().cells[y - 1][x - 1];
}

void SetCell(int x, int y, Cell c) {
  if (x < 1 || y < 1 || x > kScreenCols || y > kScreenRows) return;
  S().cells[y - 1][x - 1] = c;
  Touch();
}

void GetCursorShape(int& start, int& end) {
  start = S().cursor_start;
  end = S().cursor_end;
}

void SetCursorShape(int start, int end) {
  S().cursor_start = start;
  S().cursor_end = end;
  Touch();
}

int VideoMode() { return 3; }

// --- Keyboard ---------------------------------------------------------------------

bool KeyPressed() {
  Key key;
  if (!B().PeekKey(key)) return false;
  if (key.code == 3) {
    // Taken before the throw; left waiting, it would raise the error again at the next poll.
    B().TakeKey();
    throw RunTimeError(kCtrlBreak);
  }
  return true;
}

// KeyPressed has already turned a waiting Ctrl+C into the error, so the key taken here is never
// code 3. Idle runs between polls so that the back end can refresh and bring in input.
Key ReadKey() {
  while (!KeyPressed()) Idle();
  Key key;
  B().PeekKey(key);
  B().TakeKey();
  return key;
}

// A Ctrl+C among the waiting keys still raises its error, and the keys behind it stay queued.
void FlushKeys() {
  while (KeyPressed()) B().TakeKey();
}

std::string ReadLine(int max_len) {
  std::string line;
  for (;;) {
    const Key key = ReadKey();
    if (key.extended()) continue;
    if (key.code == '\r') break;
    if (key.code == '\b') {
      if (!line.empty()) {
        line.pop_back();
        // Steps back, overwrites the character with a blank, which moves the cursor on again, and
        // steps back once more.
        Write("\b \b");
      }
      continue;
    }
    // Codes from 128 up pass and are stored as code page 437 bytes.
    if (key.code < 32 || key.code == 127) continue;
    // A full line drops further characters without echo, while Backspace and Enter, handled above,
    // still work.
    if (static_cast<int>(line.size()) >= max_len) continue;
    line.push_back(static_cast<char>(key.code));
    Write(std::string_view(&line.back(), 1));
  }
  WriteLn();
  return line;
}

void Idle() {
  // Presented first, so that the screen is up to date while the back end waits.
  B().Present();
  B().Idle();
}

// --- Mouse ------------------------------------------------------------------------

MouseState ReadMouse() { return B().ReadMouse(); }
void SetMousePos(int x, int y) { B().SetMousePos(x, y); }

// As with a mouse driver: a hide nests below zero, a show never counts above
// one, so a surplus ShowMousePointer cannot leave the pointer stuck on.
void ShowMousePointer() {
  ConsoleState& s = S();
  if (s.mouse_show_count >= 1) return;
  // The back end hears only of the step from 0 to 1. After two surplus hides the count is -2, and
  // it takes three shows to bring the pointer back.
  if (++s.mouse_show_count == 1) B().PointerVisibility(true);
}

void HideMousePointer() {
  ConsoleState& s = S();
  // Compares the count before the decrement: only 1 to 0 hides the pointer, further hides just
  // count down.
  if (s.mouse_show_count-- == 1) B().PointerVisibility(false);
}

// --- Sound, time, memory -------------------------------------------------------------

void Sound(int hz) {
  // Zero or a negative frequency means silence and never reaches the back end as a tone.
  if (hz <= 0) {
    B().NoSound();
    return;
  }
  B().Sound(hz);
}
void NoSound() { B().NoSound(); }

void Delay(int ms) {
  // Output written before the pause is shown during it, not after.
  B().Present();
  B().Delay(ms < 0 ? 0 : ms);
}

uint32_t TimeOfDayHundredths() { return B().TimeOfDayHundredths(); }
uint64_t MonotonicMs() { return B().MonotonicMs(); }
uint64_t FreeMemory() { return B().FreeMemory(); }

}  // namespace crt
