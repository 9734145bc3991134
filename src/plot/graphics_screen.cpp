// A first form: the headless graphics screen always starts, the exit handler
// reports nothing yet.
#include "plot/graphics_screen.h"

#include "console/console.h"
#include "platform/crt.h"
#include "platform/graphics.h"

int PlotFunctionCount = 0;
int PlotCurrentFunction = 0;

void SaveRestoreTextScreen(int direction, TextScreenSave& buffer) {
  if (direction == 1) {
    // Cell coordinates start at 1 but the buffer at 0: (1, 1) is element 0, and (1, 2) is element
    // kScreenCols.
    buffer.cells.resize(crt::kScreenCols * crt::kScreenRows);
    for (int y = 1; y <= crt::kScreenRows; ++y)
      for (int x = 1; x <= crt::kScreenCols; ++x) {
        const crt::Cell c = crt::GetCell(x, y);
        // Character 0x41 with attribute 0x07 is packed as 0x0741.
        buffer.cells[static_cast<size_t>((y - 1) * crt::kScreenCols + (x - 1))] =
            static_cast<uint16_t>(c.ch | (c.attr << 8));
      }
    // Column 10 on row 5 becomes 510; unpacking by % 100 and / 100 needs columns below 100.
    buffer.cursor = static_cast<uint16_t>(crt::WhereX() + 100 * crt::WhereY());
  } else if (direction == 0) {
    // The cursor moves before the size test, so a buffer without a full screen of cells still
    // restores its cursor but leaves the text alone.
    crt::GotoXY(buffer.cursor % 100, buffer.cursor / 100);
    if (buffer.cells.size() != static_cast<size_t>(crt::kScreenCols * crt::kScreenRows)) return;
    for (int y = 1; y <= crt::kScreenRows; ++y)
      for (int x = 1; x <= crt::kScreenCols; ++x) {
        const uint16_t v = buffer.cells[static_cast<size_t>((y - 1) * crt::kScreenCols + (x - 1))];
        crt::SetCell(x, y, crt::Cell{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)});
      }
  }
}

bool InitGraphics() {
  graphics::Init();
  return true;
}

void CloseGraphics() {}

PlotExitScope::PlotExitScope() : scope_([](int) {}) {}
PlotExitScope::~PlotExitScope() = default;
