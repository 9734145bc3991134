/*
 * Collects the four problem sizes from the keyboard or a file, checks them, and hands them on
 * together with the product m*d. EnterBaseData loops over the source menu until one source yields
 * valid numbers or the user leaves. Keyboard entry passes a LineCount from field to field, so that
 * an abandoned entry can be wiped from the screen, while a file is parsed, range-checked and then
 * listed. The caller's sizes are assigned only after the loop, so they keep their old values on
 * every way out with false.
 */
#include "stages/setup/base_stage.h"

#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "stages/data_saving.h"
#include "stages/setup/source_menu.h"
#include "text/data_file_reader.h"
#include "text/number_text.h"

namespace {

constexpr int kMaxFunctions = 20;

// Counts the lines the keyboard entry has moved down since it started, from
// the columns of what it writes (wrapping at the window's edge).
class LineCount {
 public:
  void Wrote(int from_column, int length) {
    const int w = WindowWidth();
    // Columns start at 1, and text that exactly fills the row counts as a new line. With a width
    // of 80, 10 characters from column 75 give (74 + 10) / 80 = 1, and 80 characters from column 1
    // also give 1.
    lines_ += (from_column - 1 + length) / w;
  }
  void LineEnd() { ++lines_; }
  int lines() const { return lines_; }

 private:
  int lines_ = 0;
};

void Write(LineCount& count, const std::string& s) {
  count.Wrote(crt::WhereX(), static_cast<int>(s.size()));
  HideMouse();
  crt::Write(s);
  ShowMouse();
}

void WriteLn(LineCount& count, const std::string& s) {
  Write(count, s);
  HideMouse();
  crt::WriteLn();
  ShowMouse();
  count.LineEnd();
}

struct FieldSpec {
  std::vector<std::string> headings;
  std::string label;
};

// Reads one base-data field until `valid` holds; false when the user chose
// "Repeat the stage ?".
template <class Valid>
bool ReadBaseField(LineCount& count, const FieldSpec& spec, const std::string& message, Valid valid,
                   int& value) {
  for (const std::string& h : spec.headings) WriteLn(count, h);
  const int field_start = count.lines();
  Write(count, spec.label);
  for (;;) {
    const int c0 = crt::WhereX();
    int16_t x = 0;
    ReadIntegerField(x);
    // The cursor stands behind the typed text (of at most 76 characters, so
    // it wrapped at most once): count the line it may have taken.
    int typed = crt::WhereX() - c0;
    // A column smaller than the starting one means the echo wrapped. From column 78 to column 3 in
    // a window of 80 the difference is -75, so 5 characters were typed.
    if (typed < 0) typed += WindowWidth();
    count.Wrote(c0, typed);
    if (valid(x)) {
      value = x;
      break;
    }
    // Any answer other than '2' asks again behind the refused number, without a line end, so
    // repeated attempts may wrap and have to be counted.
    if (MessageBox(message, "Enter the number ?;Repeat the stage ?", 2) == '2') return false;
    Write(count, " " + spec.label);
  }
  // Remove the lines the further attempts took, then show the value alone.
  const int extra = count.lines() - field_start;
  HideMouse();
  const int first = crt::WhereY() - extra;
  // DelLine pulls the lower lines up, so the same row is deleted again and again while the row
  // number stays fixed. With the cursor on row 12 and 2 extra lines, first is 10 and row 11 is
  // deleted twice. The label on row 10 stays, and the text behind it is replaced by the accepted
  // value.
  for (int i = 0; i < extra && first + 1 >= 1; ++i) {
    crt::GotoXY(1, first + 1);
    crt::DelLine();
  }
  crt::GotoXY(static_cast<int>(spec.label.size()) + 1, first < 1 ? 1 : first);
  crt::ClrEol();
  crt::Write(IntToStr(value));
  crt::WriteLn();
  ShowMouse();
  // The deleted lines must leave the count too. It is rebuilt as the lines before this field plus
  // the one just ended, which keeps the total right for the next field and for DeleteLinesUp.
  count = LineCount();
  for (int i = 0; i <= field_start; ++i) count.LineEnd();
  return true;
}

// The order of the fields matters: the test for m uses the d just read, and those for nf and r use
// m. The && chain stops at the first field given up, so the arguments may then be partly set.
bool KeyboardBaseData(int& d, int& m, int& nf, int& r) {
  LineCount count;
  const bool done =
      ReadBaseField(count, {{"  Enter dimension number of each measuring point "}, " d = "},
                    "Error!!! It must be satisfied:;  2 <= d <= " + IntToStr(MaxParams / 2),
                    [](int v) { return v >= 2 && v <= MaxParams / 2; }, d) &&
      ReadBaseField(count, {{"  Enter number of measuring points "}, " m = "},
                    "Error!!! It must be satisfied:;  2 <= m*d <= " + IntToStr(MaxCoords),
                    [&](int v) { return v >= 2 && int64_t{v} * d <= MaxCoords; }, m) &&
      ReadBaseField(count,
                    {{"  Enter number of functions-curves ", " (every function can cover a certain set of points)"},
                     " nf = "},
                    "Error!!! It must be satisfied:;  1 <= nf <= m,  nf <= " + IntToStr(kMaxFunctions),
                    [&](int v) { return v >= 1 && v <= m && v <= kMaxFunctions; }, nf) &&
      ReadBaseField(count, {{"   Enter total number of function parameters"}, " r = "},
                    "Error!!! It must be satisfied:;  1 <= r <= m",
                    [&](int v) { return v >= 1 && v <= m && v <= MaxParams; }, r);
  if (!done) {
    DeleteLinesUp(count.lines());  // every line the keyboard entry wrote
  }
  return done;
}

void ListBaseData(int d, int m, int nf, int r) {
  HideMouse();
  crt::WriteLn("  Number of dimensions:");
  crt::WriteLn(" d = " + IntToStr(d));
  crt::WriteLn("  Number of measuring points:");
  crt::WriteLn(" m = " + IntToStr(m));
  crt::WriteLn("  Number of functions-curves:");
  crt::WriteLn(" nf = " + IntToStr(nf));
  crt::WriteLn("  Total number of parameters:");
  crt::WriteLn(" r = " + IntToStr(r));
  ShowMouse();
}

}  // namespace

// The product is taken in 64 bits, so large numbers from a file can't overflow before the
// comparison. One text lists the limits together, whichever of them failed.
std::string BaseDataRangeError(int d, int m, int nf, int r) {
  const bool ok = d > 1 && d <= MaxParams / 2 && m > 1 && int64_t{m} * d <= MaxCoords && nf >= 1 && nf <= m &&
                  nf <= kMaxFunctions && r >= 1 && r <= m && r <= MaxParams;
  if (ok) return std::string();
  return "Error!!!;The data beyond the range:; 2 <= d <= " + IntToStr(MaxParams / 2) + "; 2 <= m*d <= " +
         IntToStr(MaxCoords) + ";1 <= nf <= m ,  nf <= " + "20" + "; 1 <= r <= m ";
}

std::string BaseDataFileText(int d, int m, int nf, int r) {
  return IntToStr(d) + " " + IntToStr(m) + " " + IntToStr(nf) + " " + IntToStr(r);
}

bool EnterBaseData(int& m, int& n, int& r, int& nf, std::string& user_dir) {
  NewLine();
  const std::string saved_dir = user_dir;
  SourceMenu menu(kBaseSourceDialog, user_dir);
  int d = 0, new_m = 0, new_nf = 0, new_r = 0;
  DataSource source;
  for (;;) {
    const char answer = menu.Ask();
    if (answer == 'X') {
      user_dir = saved_dir;
      return false;
    }
    if (menu.retry()) continue;
    source.keyboard = menu.keyboard();
    source.file_name = menu.file_name();
    if (source.keyboard) {
      if (KeyboardBaseData(d, new_m, new_nf, new_r)) break;
      menu.RepeatAsItWas();
      continue;
    }
    std::string bytes;
    std::vector<int> values;
    // Unreadable files, non-numbers and a wrong count of numbers share one message. The range
    // check comes afterwards, because it needs all four values.
    if (!fileio::ReadBytes(source.file_name, bytes) ||
        ReadInt16Values(bytes, 4, values) != ReadOutcome::kOk) {
      menu.ReportError("Error !!!;Wrong data form in file;" + source.file_name + ";");
      continue;
    }
    d = values[0];
    new_m = values[1];
    new_nf = values[2];
    new_r = values[3];
    const std::string range = BaseDataRangeError(d, new_m, new_nf, new_r);
    if (!range.empty()) {
      menu.ReportError(range);
      continue;
    }
    ListBaseData(d, new_m, new_nf, new_r);
    break;
  }
  const std::string text = BaseDataFileText(d, new_m, new_nf, new_r);
  CopyToLastFolder(source, "basedata.dat", text);
  SaveToUserDirectory(source, "Save the base data (overwrite basedata.dat file);", user_dir, "basedata.dat",
                      text);
  m = new_m;
  nf = new_nf;
  r = new_r;
  n = new_m * d;
  return true;
}
