// A test tool for the graphics screen on a real terminal (not part of the
// program): shows a known text screen and waits for "g"; then shows a known
// picture on the graphics screen until Enter, noting every key read there;
// as in the plot's wait loop the print key prints the picture and Esc saves
// it (plot001.bmp in the current directory), each with its box over the
// picture; then puts the text screen back as it was and ends on the next key.
// The keys read during the picture go to the file named by the first
// argument, one "code/scan" a line. Exits with 3 when the graphics screen is
// refused.
//
// The picture, on the light grey background: a light red frame, blue axes, a
// light blue sine curve, and solid blocks of 100 x 80 pixels (top-left
// corners): light red (60, 60), blue (200, 60), light blue (340, 60), light
// green (480, 60), yellow (60, 200).
#include <cmath>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "platform/crt.h"
#include "platform/graphics.h"
#include "platform/terminal/terminal.h"
#include "stages/plot/graph_output.h"
#include "stages/plot/graphics_screen.h"

namespace {

void WriteTextScreen() {
  crt::SetTextAttr(0x70);
  crt::ClrScr();
  crt::SetTextAttr(0x1E);
  crt::GotoXY(1, 1);
  crt::Write(" GRAPH DISPLAY TEST  ");
  crt::SetTextAttr(0x70);
  crt::GotoXY(3, 3);
  crt::Write("Every attribute:");
  for (int a = 0; a < 128; ++a)
    crt::SetCell(1 + a % 64, 5 + a / 64, crt::Cell{static_cast<uint8_t>('A' + a % 26), static_cast<uint8_t>(a)});
  crt::GotoXY(3, 9);
  crt::Write("\xC9\xCD\xCD\xBB box \xB0\xB1\xB2\xDB shades");
  crt::GotoXY(3, 24);
  crt::Write("press g for the graph");
  crt::GotoXY(10, 12);  // the cursor must come back here
}

void Block(int x, int y, int colour) {
  graphics::SetFillStyle(graphics::kSolidFill, colour);
  graphics::Bar(x, y, x + 99, y + 79);
}

void DrawPicture() {
  using namespace graphics;
  SetBkColor(kLightGray);
  SetColor(kLightRed);
  Rectangle(20, 20, 619, 459);
  SetColor(kBlue);
  Line(40, 420, 600, 420);
  Line(40, 420, 40, 180);
  SetColor(kLightBlue);
  for (int x = 40; x < 600; ++x) {
    const int y1 = 330 - static_cast<int>(std::lround(60 * std::sin(x / 40.0)));
    const int y2 = 330 - static_cast<int>(std::lround(60 * std::sin((x + 1) / 40.0)));
    Line(x, y1, x + 1, y2);
  }
  Block(60, 60, kLightRed);
  Block(200, 60, kBlue);
  Block(340, 60, kLightBlue);
  Block(480, 60, kLightGreen);
  Block(60, 200, kYellow);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: graph_display_driver KEYS_FILE\n");
    return 2;
  }
  std::string keys;
  {
    terminal::Terminal terminal;
    WriteTextScreen();
    while (crt::ReadKey().code != 'g') {
    }
    TextScreenSave saved;
    SaveRestoreTextScreen(1, saved);
    if (!InitGraphics()) return 3;
    DrawPicture();
    GraphicsActive = true;
    std::string user_dir;
    for (;;) {
      const crt::Key key = crt::ReadKey();
      keys += std::to_string(key.code) + "/" + std::to_string(key.scan) + "\n";
      if (key.code == '\r') break;
      if (key.extended() && key.scan == crt::keys::kPrint) PrintGraph();
      if (key.code == 27) SaveGraphBmp(user_dir);
    }
    GraphicsActive = false;
    CloseGraphics();
    SaveRestoreTextScreen(0, saved);
    crt::ReadKey();
  }
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fputs(keys.c_str(), f);
    std::fclose(f);
  }
  return 0;
}
