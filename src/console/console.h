// The lowest layer of the console toolkit: mouse, cursor shape, copies of
// screen cells, the line operations every dialog uses, and the signal tones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crt.h"

// Pixels of mouse coordinates per text column and row (8 from start-up on).
extern int MouseCellWidth;
extern int MouseCellHeight;
// True while a graph is on the screen (message boxes then draw in graphics).
extern bool GraphicsActive;

void ShowMouse();
void HideMouse();
// Buttons: bit 0 left, bit 1 right; the middle button alone reads as 3.
void ReadMouse(int& x, int& y, int& buttons);
bool MouseButtonDown(int button);  // 1 left, 2 right
// The left or the right button down, in one reading of the mouse (two
// readings take two states of a click in turn).
bool AnyButtonDown();
void SetMousePos(int x, int y);
bool MouseDoubleClick();

// Watches for a click (a button pressed, then every button released) across
// the polls of a waiting loop; Poll answers true once, at the release, with
// the text cell under the pointer there.
class MouseClickWatch {
 public:
  bool Poll(int& col, int& row);

 private:
  bool pressed_ = false;
};

struct CursorShape {
  int start = -1;
  int end = -1;
};
extern CursorShape SavedCursorShape;
void SetCursorShape(int start, int end);
void GetCursorShape(int& start, int& end);
// 0 save into shape, 1 restore from shape (unless either is -1), 2 hide,
// 3 block, 4 normal; other modes do nothing.
void CursorControl(int mode, CursorShape& shape);
void DetectVideo();

// Screen areas, absolute 1-based cells; clipped at the screen edges.
using CellBuffer = std::vector<crt::Cell>;
void SaveRect(CellBuffer& buffer, int x1, int y1, int x2, int y2);
void RestoreRect(const CellBuffer& buffer, int x1, int y1, int x2, int y2);

void NewLine();
void EraseLines(int x, int n);
// Deletes the cursor line and the `lines` lines above it (never past the
// window's first line); the lines below move up, the cursor is in column 1.
void DeleteLinesUp(int lines);
// The end of a report before the program stops: with the pointer hidden, a
// line end when the cursor is on the last line, the normal colours, and the
// two lines from row 24 of the window deleted.
void ClearReportLines();
void WriteRed(std::string_view s);
void FlashWrite(std::string_view s);
void FlashWriteLn(std::string_view s);
void PressAnyKey();

enum class Melody { kRising, kFalling };
// 40 tones: rising from 1000 Hz (success) or falling from 600 Hz (a failure).
void PlaySignal(Melody melody);

void InitConsole();
