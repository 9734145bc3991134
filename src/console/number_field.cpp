#include "console/number_field.h"

#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "text/number_parse.h"
#include "text/number_text.h"

namespace {

constexpr int kMaxFieldChars = 30;
constexpr uint8_t kEsc = 27;

// Echoes one typed byte as a visible character and moves the cursor on, also
// for the bell code that the console would ring.
void EchoByte(uint8_t c) {
  if (c == 7) {
    int x1, y1, x2, y2;
    crt::GetWindow(x1, y1, x2, y2);
    // The cell must be worked out before the blank is written, because that write moves the
    // cursor.
    const int ax = x1 + crt::WhereX() - 1, ay = y1 + crt::WhereY() - 1;
    crt::Write(" ");
    crt::SetCell(ax, ay, crt::Cell{c, crt::TextAttr()});
  } else {
    crt::Write(std::string(1, static_cast<char>(c)));
  }
}

void EraseBack(int count) {
  HideMouse();
  for (int i = 0; i < count; ++i) crt::Write("\b \b");
  ShowMouse();
}

}  // namespace

int WindowWidth() {
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  return x2 - x1 + 1;
}

void ReadIntegerField(int16_t& x) {
  for (;;) {
    const int c0 = crt::WhereX();
    const int w = WindowWidth();
    crt::FlushKeys();
    const std::string line = ReadTypedLine(76);
    const int n = static_cast<int>(line.size());
    int32_t v = 0;
    // The range is tested on the 32-bit value, before narrowing could change it.
    if (ConvertInt32(line, v, true) && v >= -32768 && v <= 32767) {
      x = static_cast<int16_t>(v);
      HideMouse();
      // Puts the cursor just behind the number, one row up, or on the wrapped row: with w 80 and
      // c0 70, 5 characters give column 75, 15 give column 5.
      crt::GotoXY(c0 + n <= w ? c0 + n : c0 + n - w, crt::WhereY() - 1);
      ShowMouse();
      return;
    }
    if (MessageBox(" Error!!!;Unsuitable data form !", "Retry ? ;Quit ? ", 2) == '2') ConfirmQuit();
    HideMouse();
    // Wrapped text takes a second row, which is deleted before the first is cleared from c0.
    if (c0 + n > w) {
      crt::GotoXY(1, crt::WhereY() - 1);
      crt::DelLine();
    }
    crt::GotoXY(c0, crt::WhereY() - 1);
    crt::ClrEol();
    ShowMouse();
  }
}

bool WithinRange(Float x, ValueRange range) {
  switch (range) {
    case ValueRange::kAny:
      return true;
    case ValueRange::kUncertainty: {
      // The stage squares every uncertainty into a variance, which must fit
      // Float; a nonzero one whose variance would round to 0 would make its
      // coordinate exact without a word.
      if (x < 0) return false;
      const Extended square = Extended(x) * Extended(x);
      return square <= kFloat.max_value && (x == 0 || Extended(Float(square)) != 0);
    }
    case ValueRange::kCorrelation:
      return x >= -1 && x <= 1;
  }
  return false;
}

void ReadFloatField(Float& x, int& status, ValueRange range) {
  status = ReadFloatFieldOf(FloatFieldKind::kDataEntry, x, range);
}

int ReadFloatFieldOf(FloatFieldKind kind, Float& x, ValueRange range) {
  const bool optional = kind == FloatFieldKind::kOptional;
  const int c0 = crt::WhereX();
  const int w = WindowWidth();
  int status = kFieldAccepted;
  if (c0 >= w) {
    status = kFieldNoRoom;
  } else {
    for (;;) {
      crt::FlushKeys();
      std::string text;
      bool enter = false;
      for (;;) {
        const crt::Key key = crt::ReadKey();
        if (key.code == 13) {
          enter = true;
          break;
        }
        if (key.code == 8) {
          if (crt::WhereX() > c0 && !text.empty()) {
            text.pop_back();
            EraseBack(1);
          }
        } else if (key.code != 10 && key.code != kEsc && !key.extended()) {
          HideMouse();
          text += static_cast<char>(key.code);
          EchoByte(key.code);
          ShowMouse();
        }
        // Stopping at the last column keeps the text on one row, which the comparison with c0
        // relies on. From c0 75 in an 80-column window, five characters fit.
        if (crt::WhereX() >= w || static_cast<int>(text.size()) >= kMaxFieldChars) break;
      }
      // A full row still needs Enter; another key ends with kFieldNoRoom and x unchanged. At 30
      // characters, conversion starts without Enter.
      if (!enter && crt::WhereX() >= w) {
        if (crt::ReadKey().code != 13) {
          status = kFieldNoRoom;
          break;
        }
      }
      if (optional && enter && text.empty()) {
        status = kFieldEmpty;
        break;
      }
      Float value = x;
      if (ConvertFloatEntry(text, value) && WithinRange(value, range)) {
        x = value;
        break;
      }
      if (optional) {
        if (MessageBox(" Error!!!;Unsuitable data form !", "Retry ? ;Quit ? ", 2) == '2') ConfirmQuit();
      } else if (MessageBox(" Error!!!;Unsuitable data form !", "Retry ? ;Repeat the stage ? ", 2) == '2') {
        // The loop is left only after the rejected text is erased.
        status = kFieldRepeat;
      }
      EraseBack(static_cast<int>(text.size()));
      if (status == kFieldRepeat) break;
    }
  }
  if (crt::KeyPressed()) crt::ReadKey();
  return status;
}

void ShowIntegerIfRoom(int32_t n, bool& shown) {
  const std::string text = IntToStr(n);
  shown = crt::WhereX() < WindowWidth() - static_cast<int>(text.size()) - 1;
  if (!shown) return;
  HideMouse();
  crt::Write(text);
  ShowMouse();
}

void ShowFloatIfRoom(Float x, bool& shown) {
  const std::string text = CompactText(x);
  // With width 80 and three characters, column 75 is the last that passes.
  shown = crt::WhereX() < WindowWidth() - static_cast<int>(text.size()) - 1;
  if (!shown) return;
  HideMouse();
  crt::Write(text);
  ShowMouse();
}
