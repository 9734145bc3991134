// Mouse, cursor shape, screen-area copies, line operations, signal tones and
// the start-up of the console toolkit.
#include "console/console.h"

#include <cmath>

#include "platform/base/float.h"

int MouseCellWidth = 8;
int MouseCellHeight = 8;
bool GraphicsActive = false;
CursorShape SavedCursorShape;

namespace {

// The video memory in use; only the colour text memory exists here, but the
// normal cursor still depends on it.
bool colour_text_memory = true;

}  // namespace

// --- Mouse -------------------------------------------------------------------

void ShowMouse() { crt::ShowMousePointer(); }
void HideMouse() { crt::HideMousePointer(); }

void ReadMouse(int& x, int& y, int& buttons) {
  const crt::MouseState s = crt::ReadMouse();
  x = s.x;
  y = s.y;
  // The middle button alone counts as both buttons.
  buttons = s.buttons == 4 ? 3 : (s.buttons & 3);
}

bool MouseButtonDown(int button) {
  if (button < 1 || button > 2) return false;
  return (crt::ReadMouse().buttons & (1 << (button - 1))) != 0;
}

void SetMousePos(int x, int y) { crt::SetMousePos(x, y); }

bool AnyButtonDown() { return (crt::ReadMouse().buttons & 3) != 0; }

namespace {

void WaitButtonsReleased() {
  while (AnyButtonDown()) crt::Idle();
}

}  // namespace

// Press, release, press, release within 400 ms of the call. Timed with the
// monotonic clock so that midnight cannot break it.
bool MouseDoubleClick() {
  const uint64_t deadline = crt::MonotonicMs() + 400;
  if (!AnyButtonDown()) return false;
  WaitButtonsReleased();
  while (!AnyButtonDown() && crt::MonotonicMs() <= deadline) crt::Idle();
  if (crt::MonotonicMs() <= deadline) WaitButtonsReleased();
  return crt::MonotonicMs() <= deadline;
}

// --- Cursor shape and video memory ---------------------------------------------

void SetCursorShape(int start, int end) { crt::SetCursorShape(start, end); }
void GetCursorShape(int& start, int& end) { crt::GetCursorShape(start, end); }

void CursorControl(int mode, CursorShape& shape) {
  switch (mode) {
    case 0:
      GetCursorShape(shape.start, shape.end);
      break;
    case 1:
      if (shape.start != -1 && shape.end != -1) SetCursorShape(shape.start, shape.end);
      break;
    case 2:
      SetCursorShape(32, 0);
      break;
    case 3:
      SetCursorShape(1, 32);
      break;
    case 4:
      if (colour_text_memory)
        SetCursorShape(6, 7);
      else
        SetCursorShape(11, 12);
      break;
    default:
      break;
  }
}

// Takes the video memory in use afresh and saves the caller's cursor shape
// first, before anything changes it, so that it can come back unchanged.
void DetectVideo() {
  colour_text_memory = crt::VideoMode() != 7;
  CursorControl(0, SavedCursorShape);
}

// The buffer holds W = x2-x1+1 cells per row, row y at (y-y1)*W; cells beyond
// the screen edges keep a blank in the buffer and are never written back.
void SaveRect(CellBuffer& buffer, int x1, int y1, int x2, int y2) {
  buffer.clear();
  if (y2 < y1 || x2 < x1) return;
  const int w = x2 - x1 + 1;
  buffer.assign(static_cast<size_t>(w) * static_cast<size_t>(y2 - y1 + 1), crt::Cell{});
  for (int y = y1; y <= y2; ++y) {
    if (y < 1 || y > crt::kScreenRows) continue;
    for (int x = x1; x <= x2; ++x) {
      if (x < 1 || x > crt::kScreenCols) continue;
      buffer[static_cast<size_t>(y - y1) * w + (x - x1)] = crt::GetCell(x, y);
    }
  }
}

void RestoreRect(const CellBuffer& buffer, int x1, int y1, int x2, int y2) {
  if (y2 < y1 || x2 < x1) return;
  const int w = x2 - x1 + 1;
  if (buffer.size() < static_cast<size_t>(w) * static_cast<size_t>(y2 - y1 + 1)) return;
  for (int y = y1; y <= y2; ++y) {
    if (y < 1 || y > crt::kScreenRows) continue;
    for (int x = x1; x <= x2; ++x) {
      if (x < 1 || x > crt::kScreenCols) continue;
      crt::SetCell(x, y, buffer[static_cast<size_t>(y - y1) * w + (x - x1)]);
    }
  }
}

// --- Line operations ------------------------------------------------------------

namespace {

// Red foreground on the current background, blink cleared.
uint8_t RedAttr(uint8_t attr) { return static_cast<uint8_t>((attr & 0x70) | 0x04); }

void WriteInRed(std::string_view s) {
  const uint8_t attr = crt::TextAttr();
  crt::SetTextAttr(RedAttr(attr));
  crt::Write(s);
  crt::SetTextAttr(attr);
}

// Further screen lines that a text of `length` written from column x0 reaches.
int FurtherLines(size_t length, int x0) {
  const long room = 80 - x0;
  const long len = static_cast<long>(length);
  return len <= room ? 0 : static_cast<int>((len - room) / 80 + 1);
}

void Flash(std::string_view s, bool line_end) {
  HideMouse();
  const uint8_t attr = crt::TextAttr();
  const int x0 = crt::WhereX();
  WriteInRed(s);
  if (line_end) crt::WriteLn();
  crt::Delay(400);
  const int lines = FurtherLines(s.size(), x0);
  EraseLines(1, lines + (line_end ? 1 : 0));
  crt::SetTextAttr(attr);
  crt::Write(s);
  if (line_end) crt::WriteLn();
  ShowMouse();
}

}  // namespace

void NewLine() {
  HideMouse();
  crt::WriteLn();
  ShowMouse();
}

void EraseLines(int x, int n) {
  HideMouse();
  for (int i = 0; i < n; ++i) {
    crt::DelLine();
    crt::GotoXY(crt::WhereX(), crt::WhereY() - 1);  // line 0 is ignored
  }
  crt::GotoXY(x, crt::WhereY());
  crt::ClrEol();
  ShowMouse();
}

bool MouseClickWatch::Poll(int& col, int& row) {
  int x, y, buttons;
  ReadMouse(x, y, buttons);
  if (buttons != 0) {
    pressed_ = true;
    return false;
  }
  if (!pressed_) return false;
  pressed_ = false;
  col = x / MouseCellWidth + 1;
  row = y / MouseCellHeight + 1;
  return true;
}

void DeleteLinesUp(int lines) {
  HideMouse();
  crt::GotoXY(1, crt::WhereY());
  for (int i = 0; i <= lines; ++i) {
    crt::DelLine();
    if (i == lines || crt::WhereY() == 1) break;
    crt::GotoXY(1, crt::WhereY() - 1);
  }
  ShowMouse();
}

void ClearReportLines() {
  HideMouse();
  if (crt::WhereY() == crt::kScreenRows) crt::WriteLn();
  crt::NormVideo();
  crt::GotoXY(1, 24);
  crt::DelLine();
  crt::DelLine();
}

void WriteRed(std::string_view s) {
  HideMouse();
  WriteInRed(s);
  ShowMouse();
}

void FlashWrite(std::string_view s) { Flash(s, false); }
void FlashWriteLn(std::string_view s) { Flash(s, true); }

void PressAnyKey() {
  HideMouse();
  crt::FlushKeys();
  WriteInRed("  Press any key...");
  ShowMouse();
  for (;;) {
    if (crt::KeyPressed()) {
      crt::ReadKey();
      break;
    }
    if (AnyButtonDown()) {
      WaitButtonsReleased();
      break;
    }
    crt::Idle();
  }
  HideMouse();
  crt::GotoXY(1, crt::WhereY());
  crt::ClrEol();
  ShowMouse();
}

// --- Signal tones -------------------------------------------------------------------

namespace {

// Nearest integer, halves to even (the rounding mode the program keeps).
int RoundHalfEven(Extended v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

void PlaySignal(Melody melody) {
  Float t = 1.0L;
  Float f = melody == Melody::kRising ? 1000.0L : 600.0L;
  const Float q = melody == Melody::kRising ? 1.0028L : 0.9944L;
  for (int k = 0; k < 40; ++k) {
    crt::Sound(RoundHalfEven(Extended(f)));
    crt::Delay(RoundHalfEven(50 * t));
    crt::NoSound();
    crt::Delay(RoundHalfEven(100 * t));
    t = 0.9L * t;
    f = f * q;
  }
}

// --- Start-up ----------------------------------------------------------------------

void InitConsole() {
  MouseCellWidth = 8;
  MouseCellHeight = 8;
  SetMousePos(19 * MouseCellWidth, 12 * MouseCellHeight);
  GraphicsActive = false;
}
