// The text console the program writes to: an 80 x 25 screen of cells
// (code page 437 character + attribute), an output window, a cursor and a
// current attribute; the keyboard, the mouse, the speaker and the clocks.
//
// Everything above src/platform/ reaches the terminal only through this header.
// The calls act on the back end installed with crt::Install (backend.h): the
// terminal one in the program, the headless one in tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crt {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// --- Output window, cursor and attribute -----------------------------------
// Window coordinates are absolute, 1-based; GotoXY/WhereX/WhereY are relative
// to the window, as in a classic text console.
void Window(int x1, int y1, int x2, int y2);  // ignored when not inside the screen
void GetWindow(int& x1, int& y1, int& x2, int& y2);
void GotoXY(int x, int y);  // ignored when outside the window
int WhereX();
int WhereY();
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);
void TextColor(int colour);       // 0..15 (+128 blink), keeps the background
void TextBackground(int colour);  // 0..7, keeps the foreground
void NormVideo();                 // the attribute the program started with

// Writes the bytes of s at the cursor in the current attribute, wrapping at the
// window's right edge and scrolling the window at its bottom. CR moves to the
// window's column 1, LF one line down (scrolling), BS one column left (not past
// column 1), BEL beeps; other bytes are shown as code page 437 characters.
void Write(std::string_view s);
void WriteLn(std::string_view s = {});
void ClrScr();   // clears the window, cursor to (1, 1)
void ClrEol();   // clears from the cursor to the window's right edge
void DelLine();  // deletes the cursor line of the window, the lines below move up
void InsLine();  // inserts a blank line at the cursor, the lines below move down

// Direct cell access, absolute 1-based coordinates; out-of-screen is ignored
// (GetCell answers a blank cell).
Cell GetCell(int x, int y);
void SetCell(int x, int y, Cell c);

// Cursor shape as scan lines; start with bit 5 set hides the cursor.
void GetCursorShape(int& start, int& end);
void SetCursorShape(int start, int end);
int VideoMode();  // always 3 (colour text) here

// --- Keyboard --------------------------------------------------------------
// A key event is an ASCII code, or code 0 with the scan code of an extended key
// (arrows 72/80/75/77, Home 71, End 79, PgUp 73, PgDn 81, Ins 82, Del 83,
// F1..F10 59..68, F11 133, and 114, Ctrl+PrtSc, the key that prints a graph:
// the terminal sends F12 for it).
struct Key {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool extended() const { return code == 0; }
  bool operator==(const Key&) const = default;
};
namespace keys {
constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
                  kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kPrint = 114;
}

// Ctrl+C stands for Ctrl+Break: reading or polling it raises RunTimeError(255).
bool KeyPressed();  // a key is waiting; never blocks, never sleeps
Key ReadKey();      // waits for and takes the next whole key event
void FlushKeys();   // discards every waiting key
// Line input with echo: printable keys are appended (at most max_len), Backspace
// removes the last one, Enter ends the line and moves the cursor to the start of
// the next line (scrolling). Extended and other control keys are ignored.
std::string ReadLine(int max_len = 255);
// Called by every loop that polls for input: lets the back end refresh the
// screen and wait a little (terminal) or advance its script (headless).
void Idle();

// --- Mouse (pixels, 8 x 8 per text cell) ------------------------------------
struct MouseState {
  int x = 0, y = 0;
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};
MouseState ReadMouse();
void SetMousePos(int x, int y);
void ShowMousePointer();  // nesting counter: shown while the count is > 0
void HideMousePointer();

// --- Sound and time ----------------------------------------------------------
void Sound(int hz);
void NoSound();
void Delay(int ms);
uint32_t TimeOfDayHundredths();  // hundredths of a second since midnight
uint64_t MonotonicMs();          // never goes back; use this to time anything

// --- Memory ------------------------------------------------------------------
uint64_t FreeMemory();  // bytes the program may still take

}  // namespace crt
