// The graphics screen of the console: the adapter detection, the start of the
// 640 x 480 16-colour screen and the way back to the text screen.
//
// The console shows the graph when it can show colours (a terminal with
// sixel, kitty or iTerm2 pixels, or with coloured character symbols); a
// console without colours has no graphics adapter.
#pragma once

namespace graphics {

enum Adapter : int { kNoAdapter = 0, kEga = 3, kVga = 9 };
enum Mode : int { kEgaHigh = 1, kVgaHigh = 2 };  // 640 x 350 and 640 x 480, 16 colours

// The start error of a console that cannot be switched (its output fails).
constexpr int kGraphicsIoError = -12;

// The adapter of the console and its highest 16-colour mode: kVga with
// kVgaHigh when the console shows colours, else kNoAdapter.
void DetectGraph(int& adapter, int& mode);
// Starts the graphics screen in the mode: the drawing state is reset (Init)
// and the console shows the frame buffer. Answers 0 or a start error code.
int InitGraph(int adapter, int mode);
// Back to the text screen; nothing when the graphics screen is not shown.
void CloseGraph();

}  // namespace graphics
