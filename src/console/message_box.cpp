// The framed, centred message box with its option column, the quit
// confirmation and the ordinal texts.
#include "console/message_box.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "console/message_box_parts.h"
#include "platform/base/exit_handler.h"
#include "platform/crt.h"

namespace msgbox {

std::vector<std::string> SplitElementary(const std::string& list) {
  std::vector<std::string> items;
  std::string rest = list;
  while (!rest.empty() && items.size() < kMaxItems) {
    const size_t p = rest.find(';');
    std::string piece = rest.substr(0, p);
    items.push_back(piece.size() <= kMaxItemLength ? piece : std::string(kItemTooLong));
    rest = p == std::string::npos ? std::string() : rest.substr(p + 1);
  }
  if (!rest.empty()) items.assign(1, std::string(kTooManyItems));
  return items;
}

BoxGeometry ComputeGeometry(const std::vector<std::string>& text,
                            const std::vector<std::string>& options) {
  size_t longest = 0;
  for (const auto& s : text) longest = std::max(longest, s.size());
  for (const auto& s : options) longest = std::max(longest, s.size());
  BoxGeometry g;
  g.width = static_cast<int>(longest) + 2;
  g.height = static_cast<int>(text.size() + options.size()) + 1;
  // C++ division truncates toward zero, as the centring rule wants.
  g.left = 38 - (g.width - 5) / 2;
  g.top = 12 - (g.height - 1) / 2;
  return g;
}

ColourScheme Scheme(int code) {
  if (std::abs(code) == 2) return {0x74, 0x74, 0x70, 0x5E};
  return {0x71, 0x70, 0x70, 0x3E};
}

}  // namespace msgbox

namespace {

using msgbox::BoxGeometry;
using msgbox::ColourScheme;

constexpr uint8_t kHintAttr = 0x20;     // black on green
constexpr uint8_t kHintKeyAttr = 0x30;  // black on cyan

// Writes s straight into the screen cells from (x, y) on, cut at column 80.
void PutText(int x, int y, std::string_view s, uint8_t attr) {
  for (size_t i = 0; i < s.size(); ++i) {
    const int col = x + static_cast<int>(i);
    if (col > crt::kScreenCols) break;
    crt::SetCell(col, y, crt::Cell{static_cast<uint8_t>(s[i]), attr});
  }
}

void PutRepeat(int x, int y, uint8_t ch, int count, uint8_t attr) {
  for (int i = 0; i < count; ++i) crt::SetCell(x + i, y, crt::Cell{ch, attr});
}

void HintLine() {
  PutRepeat(1, 25, ' ', crt::kScreenCols, kHintAttr);
  int x = 10;
  auto put = [&x](std::string_view s, uint8_t attr) {
    PutText(x, 25, s, attr);
    x += static_cast<int>(s.size());
  };
  put("\x18", kHintKeyAttr);
  put(" ", kHintAttr);
  put("\x19", kHintKeyAttr);
  put(" -scroll  ", kHintAttr);
  put("\x11\xD9", kHintKeyAttr);
  put("-select  ", kHintAttr);
  put("ESC", kHintKeyAttr);
  put("-exit  ", kHintAttr);
  put("Alt+Tab", kHintKeyAttr);
  put("-switch over... ", kHintAttr);
}

void DrawFrame(const BoxGeometry& g, uint8_t attr) {
  const int x1 = g.left - 1, x2 = g.left + g.width;
  const int y1 = g.top - 1, y2 = g.top + g.height;
  crt::SetCell(x1, y1, {201, attr});
  PutRepeat(g.left, y1, 205, g.width, attr);
  crt::SetCell(x2, y1, {187, attr});
  for (int y = g.top; y < y2; ++y) {
    crt::SetCell(x1, y, {186, attr});
    PutRepeat(g.left, y, ' ', g.width, attr);
    crt::SetCell(x2, y, {186, attr});
  }
  crt::SetCell(x1, y2, {200, attr});
  PutRepeat(g.left, y2, 205, g.width, attr);
  crt::SetCell(x2, y2, {188, attr});
}

void DrawBox(const BoxGeometry& g, const ColourScheme& c, const std::vector<std::string>& text,
             const std::vector<std::string>& options) {
  DrawFrame(g, c.frame);
  for (size_t i = 0; i < text.size(); ++i) {
    const int len = static_cast<int>(text[i].size());
    PutText(g.left - 1 + (g.width - len) / 2, g.top + static_cast<int>(i), " " + text[i] + " ",
            c.text);
  }
  const int sep = g.top + static_cast<int>(text.size());
  crt::SetCell(g.left - 1, sep, {204, c.frame});
  PutRepeat(g.left, sep, 196, g.width, c.frame);
  crt::SetCell(g.left + g.width, sep, {185, c.frame});
  for (size_t k = 0; k < options.size(); ++k) {
    PutText(g.left + 1, sep + 1 + static_cast<int>(k), std::string_view(options[k]).substr(0, 80),
            c.options);
  }
}

// The selection bar over one option row: the cells under it are kept and
// written back when it moves on.
class Bar {
 public:
  Bar(int left, int width, uint8_t attr) : left_(left), width_(width), attr_(attr) {}
  void On(int row) {
    row_ = row;
    SaveRect(cells_, left_, row, left_ + width_ - 1, row);
    for (int i = 0; i < width_; ++i) {
      crt::Cell cell = cells_[static_cast<size_t>(i)];
      cell.attr = attr_;
      crt::SetCell(left_ + i, row, cell);
    }
  }
  void Off() {
    if (row_ == 0) return;
    RestoreRect(cells_, left_, row_, left_ + width_ - 1, row_);
    row_ = 0;
  }

 private:
  int left_, width_;
  uint8_t attr_;
  int row_ = 0;
  CellBuffer cells_;
};

struct Pick {
  bool clicked = false;
  int option = 0;      // the option row clicked on
  uint8_t code = 0;    // the key, upper-cased; 5 Up, 24 Down, 0 other extended keys
};

uint8_t UpCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Polls the keyboard and the mouse until a key is read or a click (press,
// then release) lands on one of the option rows.
Pick WaitKeyOrPick(int left, int top, int count, int width) {
  MouseClickWatch clicks;
  for (;;) {
    if (crt::KeyPressed()) {
      const crt::Key k = crt::ReadKey();
      Pick p;
      if (k.extended())
        p.code = k.scan == crt::keys::kUp ? 5 : k.scan == crt::keys::kDown ? 24 : 0;
      else
        p.code = UpCase(k.code);
      return p;
    }
    int col, row;
    if (clicks.Poll(col, row)) {
      if (col >= left && col <= left + width - 1 && row >= top && row <= top + count - 1) {
        Pick p;
        p.clicked = true;
        p.option = row - top + 1;
        return p;
      }
    }
    crt::Idle();
  }
}

constexpr int kEsc = 27;

// Answers the chosen item 1..count, 27 for Esc, 0 at once after Enter when
// there is nothing to choose.
int SelectItem(int left, int top, int count, int width, uint8_t bar_attr,
               std::string_view hot_keys) {
  CursorShape shape;
  CursorControl(0, shape);
  CursorControl(2, shape);
  int answer = 0;
  if (count == 0) {
    // Nothing to choose: wait for Enter; nothing is echoed.
    while (crt::ReadKey().code != 13) {
    }
  } else {
    Bar bar(left, width, bar_attr);
    int cur = 1;
    for (;;) {
      bar.On(top + cur - 1);
      ShowMouse();
      const Pick p = WaitKeyOrPick(left, top, count, width);
      bool done = false;
      if (p.clicked) {
        bar.Off();
        cur = p.option;
        bar.On(top + cur - 1);
        crt::Delay(133);
        answer = cur;
        done = true;
      } else if (p.code == 5) {
        cur = cur == 1 ? count : cur - 1;
      } else if (p.code == 24) {
        cur = cur == count ? 1 : cur + 1;
      } else if (p.code == 13) {
        answer = cur;
        done = true;
      } else if (p.code == kEsc) {
        answer = kEsc;
        done = true;
      } else if (p.code != 0) {
        const size_t hot = hot_keys.find(static_cast<char>(p.code));
        if (hot != std::string_view::npos && static_cast<int>(hot) < count) {
          cur = static_cast<int>(hot) + 1;
          answer = cur;
          done = true;
        }
      }
      HideMouse();
      bar.Off();
      if (done) break;
    }
  }
  CursorControl(1, shape);
  return answer;
}

// Draws the box over the screen, lets the user choose and puts back what lay
// under it: the cells, row 25, the window, the cursor and the attribute.
int RunBox(const std::string& text, const std::string& options, int code) {
  const std::vector<std::string> lines = msgbox::SplitElementary(text);
  const std::vector<std::string> opts = msgbox::SplitElementary(options);
  const BoxGeometry g = msgbox::ComputeGeometry(lines, opts);
  const ColourScheme c = msgbox::Scheme(code);

  DetectVideo();
  int wx1, wy1, wx2, wy2;
  crt::GetWindow(wx1, wy1, wx2, wy2);
  const int cx = crt::WhereX(), cy = crt::WhereY();
  const uint8_t attr = crt::TextAttr();
  const int sx1 = g.left - 1, sy1 = g.top - 1;
  const int sx2 = g.left + g.width + 1, sy2 = g.top + g.height + 1;
  CellBuffer under, hint;
  SaveRect(under, sx1, sy1, sx2, sy2);
  SaveRect(hint, 1, 25, crt::kScreenCols, 25);

  crt::Window(1, 1, crt::kScreenCols, crt::kScreenRows);
  HintLine();
  DrawBox(g, c, lines, opts);
  const int answer = SelectItem(g.left, g.top + static_cast<int>(lines.size()) + 1,
                                static_cast<int>(opts.size()), g.width, c.bar, msgbox::kHotKeys);

  crt::Window(wx1, wy1, wx2, wy2);
  crt::GotoXY(cx, cy);
  crt::SetTextAttr(attr);
  RestoreRect(under, sx1, sy1, sx2, sy2);
  RestoreRect(hint, 1, 25, crt::kScreenCols, 25);
  return answer;
}

// One showing of a box (or, over a graph, of the graphics box): the item
// chosen, or 27 for Esc. The caller's window and cursor come back.
int ShowBoxOnce(const std::string& text, const std::string& options, int code) {
  if (GraphicsActive) {
    std::string flat = text;
    std::replace(flat.begin(), flat.end(), ';', ' ');
    GraphMessage(flat, 4);
    return 1;
  }
  int wx1, wy1, wx2, wy2;
  crt::GetWindow(wx1, wy1, wx2, wy2);
  const int cx = crt::WhereX(), cy = crt::WhereY();
  HideMouse();
  const int answer = RunBox(text, options, code);
  crt::Window(wx1, wy1, wx2, wy2);
  crt::GotoXY(cx, cy);
  ShowMouse();
  return answer;
}

}  // namespace

// Esc under a positive code asks the quit question and shows the box again:
// a loop here, so that repeated Esc never deepens the call stack.
char MessageBox(const std::string& text, const std::string& options, int code) {
  for (;;) {
    const int answer = ShowBoxOnce(text, options, code);
    if (answer != kEsc) return static_cast<char>('0' + answer);
    if (code <= 0) return 'X';
    ConfirmQuit();
  }
}

void ConfirmQuit() {
  for (;;) {
    const int answer = ShowBoxOnce(std::string(msgbox::kQuitQuestion), "No;Yes", 2);
    if (answer == kEsc) continue;  // Esc asks again
    if (answer != 2) return;
    HideMouse();
    crt::WriteLn(" Program terminated.");
    crt::Window(1, 1, crt::kScreenCols, crt::kScreenRows);
    ClearReportLines();
    throw ProgramExit{0};
  }
}

std::string MessageLine(const std::string& s) { return s.size() <= 76 ? s : "..." + s.substr(s.size() - 73); }
