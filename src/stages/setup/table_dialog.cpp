/*
 * Reads, shows, formats and saves the tables of point data. ReadOrEnterTable fills a flat
 * point-major array from a file, or zeroes it for typing, and then sends it through one of two
 * layouts that serve both for display and for input. A refused file or a repeat request is passed
 * to the source menu, and the caller has to ask again. An accepted table is turned into text by
 * TableFileText and written by SaveTable, which uses that same text for both destinations.
 */
#include "stages/setup/table_dialog.h"

#include <algorithm>

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "text/data_file_reader.h"
#include "text/number_text.h"

namespace {

// For correlations the switch falls between d = 7, with 21 values in bands, and d = 8, with 28
// values in blocks.
constexpr int kBlockLayoutFrom = 22;  // values per point from which each point gets a block

// The band heading is written once per table, the block heading before each point's number; "what"
// is the noun in the question about saving.
struct KindTexts {
  const char* separator;
  const char* band_heading;
  const char* block_heading;
  const char* what;
};

KindTexts Texts(TableKind kind) {
  switch (kind) {
    case TableKind::kCoordinates:
      return {"=", "   The points: ", "   Point No: ", "coordinates"};
    case TableKind::kUncertainties:
      return {":", "   Point uncertainties: ", "   Uncertainties of the point No: ", "uncertainties"};
    case TableKind::kCorrelations:
      break;
  }
  return {"=", "   Correlation coefficients: ", "   Correlation coefficients of the point No: ", "correlations"};
}

// The label of value k (1-based) of a point, with its separator.
std::string Label(TableKind kind, int d, int k, bool block) {
  const std::string sep = Texts(kind).separator;
  if (kind != TableKind::kCorrelations) return " x" + IntToStr(k) + sep;
  // Counts the pairs i < j row by row until the k-th is reached, the same order in which the
  // values are stored. For d = 3, k = 3 passes 12 and 13 and gives "r23=".
  int q = 0;
  for (int i = 1; i < d; ++i) {
    for (int j = i + 1; j <= d; ++j) {
      if (++q == k) return std::string(block ? " r" : "r") + IntToStr(i) + IntToStr(j) + sep;
    }
  }
  return sep;
}

void Out(const std::string& s) {
  HideMouse();
  crt::Write(s);
  ShowMouse();
}

// Writes through the table so that the lines it wrote can be deleted again.
class TableScreen {
 public:
  void Write(const std::string& s) { Out(s); }
  void LineEnd() {
    HideMouse();
    crt::WriteLn();
    ShowMouse();
    ++lines_;
    bottom_ = crt::WhereY();
  }
  // Deletes every line the table wrote (up to its lowest line).
  void EraseAll() {
    // In the band layout the cursor may stand high up beside a label when a repeat is requested,
    // so it first returns to the row reached by the last line end.
    if (lines_ > 0) crt::GotoXY(1, bottom_);
    DeleteLinesUp(lines_);
  }

 private:
  int lines_ = 0;
  int bottom_ = 1;
};

// One value at the cursor: typed (keyboard) or shown. Answers the field
// status (shown values: accepted or no room).
int ValueField(bool keyboard, TableKind kind, Float& value) {
  if (keyboard) {
    int status = kFieldAccepted;
    ReadFloatField(value, status, TableValueRange(kind));
    return status;
  }
  bool shown = false;
  ShowFloatIfRoom(value, shown);
  return shown ? kFieldAccepted : kFieldNoRoom;
}

// Band layout: a " No:" line and c label lines; the points side by side.
// False when the user asked to repeat the stage.
bool BandLayout(int m, int d, TableKind kind, bool keyboard, std::vector<Float>& values, TableScreen& screen) {
  const int c = ValuesPerPoint(kind, d);
  const int w = WindowWidth();
  screen.Write(Texts(kind).band_heading);
  screen.LineEnd();
  int lines_shown = 1;  // the paging count
  int p = 1;
  while (p <= m) {
    screen.Write(" No:");
    screen.LineEnd();
    for (int k = 1; k <= c; ++k) {
      screen.Write(Label(kind, d, k, false));
      screen.LineEnd();
    }
    // Taken only after the labels are written, because writing them can scroll the window. With c
    // = 2 and the cursor now on row 10, the numbers go on row 7 and the values on rows 8 and 9.
    const int top = crt::WhereY() - (c + 1);  // the " No:" line
    int x = 7;
    int band_widest = 0;
    bool more = true;
    while (more && p <= m) {
      HideMouse();
      crt::GotoXY(x, top);
      crt::Write(IntToStr(p));
      ShowMouse();
      int widest = static_cast<int>(IntToStr(p).size());
      bool fitted = true;
      for (int k = 1; k <= c && fitted; ++k) {
        HideMouse();
        crt::GotoXY(x, top + k);
        ShowMouse();
        Float& v = values[static_cast<size_t>((p - 1) * c + k - 1)];
        const int status = ValueField(keyboard, kind, v);
        // Values typed so far stay in the array; the caller discards the pass and starts again
        // from zeros.
        if (status == kFieldRepeat) return false;
        if (status == kFieldNoRoom) {
          fitted = false;
        } else {
          widest = std::max(widest, crt::WhereX() - x);
        }
      }
      if (!fitted) {
        if (keyboard) {
          MessageBox("Error!;The number exceeds the end of line;Please enter the data for all the dimensions of the point No " +
                         IntToStr(p),
                     "Continue", 2);
        }
        HideMouse();
        // Row 0 is included so that the point's number disappears together with its partly written
        // values; the whole column is redone in the next band.
        for (int k = 0; k <= c; ++k) {
          crt::GotoXY(x, top + k);
          crt::ClrEol();
        }
        ShowMouse();
        if (x == 7) {
          ++p;  // a new band always has room (a field ends at 30 characters): never loop
          more = false;
        }
        break;  // the point opens the next band
      }
      band_widest = std::max(band_widest, widest);
      x += widest + 2;
      ++p;
      // Another point is started only if a column as wide as the widest so far would still fit.
      // With w = 80 and columns 9 wide, points start at 7, 18, 29, 40, 51 and 62; the next would
      // need 73 + 9 + 1 = 83, so the band ends after six.
      more = x + band_widest + 1 <= w;
    }
    HideMouse();
    crt::GotoXY(1, top + c);
    ShowMouse();
    screen.LineEnd();
    if (p <= m) screen.LineEnd();
    if (!keyboard) {
      lines_shown += c + 2;
      // Pauses when the next band would not fit on a page of 24 lines. With c = 3 a band takes 5
      // lines, so the count runs 6, 11, 16, 21, and the pause comes after the fourth band, as only
      // 3 lines are left. No key is asked for after the last point.
      if (24 - lines_shown < c + 2 || p > m) {
        if (p <= m) PressAnyKey();
        lines_shown = 0;
      }
    }
  }
  return true;
}

// Block layout: each point under its own heading, the items side by side.
bool BlockLayout(int m, int d, TableKind kind, bool keyboard, std::vector<Float>& values, TableScreen& screen) {
  const int c = ValuesPerPoint(kind, d);
  const int w = WindowWidth();
  int count = 1;
  auto line_end = [&] {
    screen.LineEnd();
    if (!keyboard && ++count >= 24) {
      PressAnyKey();
      count = 1;
    }
  };
  for (int p = 1; p <= m; ++p) {
    screen.Write(Texts(kind).block_heading + IntToStr(p));
    line_end();
    int widest = 0;
    for (int k = 1; k <= c; ++k) {
      const std::string label = Label(kind, d, k, true);
      Float& v = values[static_cast<size_t>((p - 1) * c + k - 1)];
      for (;;) {
        // Wraps early if an item as wide as this point's widest might not fit: with w = 80 and a
        // widest item of 14, a cursor beyond column 66 starts a new line.
        if (crt::WhereX() > w - widest) line_end();
        const int x0 = crt::WhereX();
        screen.Write(label);
        const int status = ValueField(keyboard, kind, v);
        if (status == kFieldRepeat) return false;
        // An item that found no room is tried again from column 1, where it is accepted whatever
        // the status, so the loop ends after at most one retry.
        if (status == kFieldAccepted || x0 == 1) {  // at column 1 an item always fits
          widest = std::max(widest, crt::WhereX() - x0);
          break;
        }
        if (keyboard) {
          MessageBox("Error!;The number exceeds the end of line;Please enter the data for this dimension;", "Continue",
                     2);
        }
        HideMouse();
        crt::GotoXY(x0, crt::WhereY());
        crt::ClrEol();
        ShowMouse();
        line_end();
      }
    }
    line_end();
  }
  return true;
}

}  // namespace

// Typed fields and file contents are both checked against this range, so the two ways of entry
// accept the same values.
ValueRange TableValueRange(TableKind kind) {
  switch (kind) {
    case TableKind::kCoordinates:
      break;
    case TableKind::kUncertainties:
      return ValueRange::kUncertainty;
    case TableKind::kCorrelations:
      return ValueRange::kCorrelation;
  }
  return ValueRange::kAny;
}

// The coefficients are the pairs i < j, so d = 4 gives 6 and d = 1 gives none.
int ValuesPerPoint(TableKind kind, int d) { return kind == TableKind::kCorrelations ? d * (d - 1) / 2 : d; }

std::string TableFileName(TableKind kind) {
  switch (kind) {
    case TableKind::kCoordinates:
      return "points.dat";
    case TableKind::kUncertainties:
      return "errors.dat";
    case TableKind::kCorrelations:
      break;
  }
  return "correls.dat";
}

bool ReadOrEnterTable(int m, int d, TableKind kind, bool keyboard, const std::string& file_name,
                      std::vector<Float>& values, SourceMenu& menu) {
  const int c = ValuesPerPoint(kind, d);
  // Widened before multiplying so that a large m cannot overflow int.
  const int64_t count = int64_t{m} * c;
  if (keyboard) {
    values.assign(static_cast<size_t>(count), Float(0));
  } else {
    std::string bytes;
    // Starting from a form error means that a file that cannot be read is reported as unsuitable
    // data.
    ReadOutcome outcome = ReadOutcome::kFormError;
    if (fileio::ReadBytes(file_name, bytes)) outcome = ReadFloatValues(bytes, count, values);
    // A value outside the kind's range is refused as a form error, and like
    // one wins over a wrong count.
    const ValueRange range = TableValueRange(kind);
    for (size_t k = 0; outcome != ReadOutcome::kFormError && k < values.size(); ++k) {
      if (!WithinRange(values[k], range)) outcome = ReadOutcome::kFormError;
    }
    if (outcome == ReadOutcome::kFormError) {
      menu.ReportError("Error !!!;Unsuitable data form in file;" + file_name);
      return false;
    }
    if (outcome == ReadOutcome::kCountError) {
      menu.ReportError("Error !!!  The data in file;" + file_name +
                       ";does not fit to the number of measuring points m.");
      return false;
    }
  }
  // Typing needs the layout on the screen, so only a file with more than 100 points leads to the
  // question. Declining still accepts the table.
  bool show = keyboard || m <= 100;
  if (!show) {
    show = MessageBox("There are many points.;Do you want to display them all?", "No;Yes", 1) == '2';
    if (!show) {
      HideMouse();
      crt::GotoXY(crt::WhereX(), crt::WhereY() - 1);
      ShowMouse();
    }
  }
  if (!show) return true;
  TableScreen screen;
  const bool done = c < kBlockLayoutFrom ? BandLayout(m, d, kind, keyboard, values, screen)
                                         : BlockLayout(m, d, kind, keyboard, values, screen);
  // Only typed entry gets here, since a shown value never yields the repeat status.
  if (!done) {
    screen.EraseAll();
    menu.RepeatAsItWas();
  }
  return done;
}

std::string TableFileText(int m, int c, const std::vector<Float>& values) {
  const int width = FloatFieldWidth();
  // Two passes are needed: the first finds the widest mantissa and exponent of each column over
  // all points, the second writes each value with its column's widths. A single long value
  // therefore widens its column in every line.
  std::vector<int> mant_w(static_cast<size_t>(c), 1), exp_w(static_cast<size_t>(c), 0);
  for (int p = 0; p < m; ++p) {
    for (int k = 0; k < c; ++k) {
      int ml = 0, el = 0;
      MeasureFloat(values[static_cast<size_t>(p * c + k)], width, ml, el);
      mant_w[static_cast<size_t>(k)] = std::max(mant_w[static_cast<size_t>(k)], ml);
      exp_w[static_cast<size_t>(k)] = std::max(exp_w[static_cast<size_t>(k)], el);
    }
  }
  std::string text;
  for (int p = 0; p < m; ++p) {
    for (int k = 0; k < c; ++k) {
      if (k > 0) text += ' ';
      WriteFloatAligned(text, values[static_cast<size_t>(p * c + k)], width, mant_w[static_cast<size_t>(k)],
                        exp_w[static_cast<size_t>(k)]);
    }
    text += "\r\n";
  }
  return text;
}

void SaveTable(const TableSave& save, std::string& user_dir) {
  if (!save.pending) return;
  const std::string file = TableFileName(save.kind);
  // The directory is passed by reference, so the question can change the caller's user_dir. For
  // correlations it reads "Save the correlations  (overwrite correls.dat file) ?".
  SaveToUserDirectory(save.source,
                      std::string("Save the ") + Texts(save.kind).what + "  (overwrite " + file + " file) ?", user_dir,
                      file, save.text);
  CopyToLastFolder(save.source, file, save.text);
}
