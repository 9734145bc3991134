// The message shown over a graph: a yellow-framed blue box hanging from the
// middle of the graphics screen, and the wait for a key or the left button.
#include <algorithm>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/crt.h"
#include "platform/graphics.h"

namespace {

// Discards waiting keys, waits (checking every 100 ms) for a key or the left
// button, discards the keys again and waits (every 50 ms) for the release.
void WaitAcknowledged() {
  crt::FlushKeys();
  while (!crt::KeyPressed() && !MouseButtonDown(1)) {
    crt::Delay(100);
    crt::Idle();
  }
  crt::FlushKeys();
  while (MouseButtonDown(1)) {
    crt::Delay(50);
    crt::Idle();
  }
}

}  // namespace

void GraphMessage(const std::string& text, int char_size) {
  using namespace graphics;
  const Viewport saved = GetViewport();
  SetTextSize(char_size);
  const int w = TextWidth(text) + 8;
  const int h = TextHeight(text) + 8;
  // Kept on the screen: a text wider than the screen is cut, and the picture
  // under the box still comes back where it was taken.
  const int x1 = std::max(0, (GetMaxX() - w) / 2);
  const int y1 = GetMaxY() / 2;
  const int x2 = std::min(GetMaxX(), x1 + w);
  const int y2 = std::min(GetMaxY(), y1 + h);

  SetViewport(x1, y1, x2, y2, true);
  Image under;
  GetImage(0, 0, x2 - x1, y2 - y1, under);

  ClearViewport();
  SetColor(kYellow);
  Rectangle(0, 0, w, h);
  SetFillStyle(kSolidFill, kBlue);
  FloodFill(2, 2, kYellow);
  Rectangle(2, 2, w - 2, h - 2);
  SetTextJustify(HJustify::kLeft, VJustify::kTop);
  OutTextXY(6, 2, text);
  MarkTextBox(0, 0, x2 - x1, y2 - y1, text, kYellow, kBlue);

  WaitAcknowledged();

  PutImage(0, 0, under);
  SetViewport(saved.x1, saved.y1, saved.x2, saved.y2, saved.clip);
  SetBkColor(kLightGray);
}
