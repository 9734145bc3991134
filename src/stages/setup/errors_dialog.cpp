/*
 * Runs a menu-driven dialog that fills one table of values per point, either uncertainties or
 * correlation coefficients, and copies it into the diagonal blocks of the input covariance. Both
 * entry points share one routine, which loops over the source menu until a table is complete: one
 * value per dimension or pair repeated for all points, or a full table read or typed. Values stay
 * in a local vector until that loop ends, so a repeated attempt leaves the blocks alone. The
 * accepted table is also handed back as text for later saving.
 */
#include "stages/setup/errors_dialog.h"

#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "platform/crt.h"
#include "stages/setup/source_menu.h"
#include "text/number_text.h"

namespace {

void Line(const std::string& s) {
  HideMouse();
  crt::WriteLn(s);
  ShowMouse();
}

void Text(const std::string& s) {
  HideMouse();
  crt::Write(s);
  ShowMouse();
}

// One uncertainty for every point, per dimension. False on "Repeat the stage ?".
bool EqualUncertainties(int m, int d, std::vector<Float>& values) {
  Line("");
  Line(" The uncertainty for the :");
  int lines = 1;  // written lines above the cursor's: the heading, then each dimension
  for (int i = 1; i <= d; ++i) {
    Float s = 0;
    // A field that is neither accepted nor repeated is asked for again, for the same dimension on
    // a new line. That line is counted too, because DeleteLinesUp must be told how many to remove.
    for (;;) {
      Text(std::string(i < 10 ? "  " : " ") + OrdinalText(i) + " dimension");
      HideMouse();
      crt::GotoXY(21, crt::WhereY());
      crt::ClrEol();
      ShowMouse();
      Text("D" + IntToStr(i) + " = ");
      int status = kFieldAccepted;
      ReadFloatField(s, status, ValueRange::kUncertainty);
      if (status == kFieldRepeat) {
        DeleteLinesUp(lines);
        return false;
      }
      Line("");
      ++lines;
      if (status == kFieldAccepted) break;
    }
    // The table is stored point after point, d values each, from index 0: with d = 3, dimension 2
    // of point 2 goes to (2-1)*3 + 2-1 = 4.
    for (int p = 1; p <= m; ++p) values[static_cast<size_t>((p - 1) * d + i - 1)] = s;
  }
  return true;
}

// One coefficient for every point, per pair. False on "Repeat the stage ?".
bool EqualCorrelations(int m, int d, std::vector<Float>& values) {
  // Only pairs with i < j count: d = 3 gives 3 coefficients per point, d = 1 gives none and the
  // loops below ask nothing.
  const int c = d * (d - 1) / 2;
  Line("");
  Line(" Correlation coefficients:");
  int lines = 1;
  int q = 0;
  for (int i = 1; i < d; ++i) {
    for (int j = i + 1; j <= d; ++j) {
      ++q;
      Float r = 0;
      for (;;) {
        const int x = crt::WhereX();
        Text(" r" + IntToStr(i) + IntToStr(j) + "=");
        if (crt::WhereX() <= x) ++lines;  // the label wrapped onto a new line
        int status = kFieldAccepted;
        ReadFloatField(r, status, ValueRange::kCorrelation);
        if (status == kFieldRepeat) {
          DeleteLinesUp(lines);
          return false;
        }
        if (status == kFieldAccepted) break;
        // No room left on the line: the label written again wraps to the next.
      }
      // q numbers the pairs from 1 in the order (1,2), (1,3), (2,3) for d = 3. RunDialog walks
      // them in the same order when it fills the blocks, so the two loops must change together.
      for (int p = 1; p <= m; ++p) values[static_cast<size_t>((p - 1) * c + q - 1)] = r;
    }
  }
  Line("");
  return true;
}

enum class Way { kUncertainties, kCorrelations };

bool RunDialog(Way way, int m, int n, BlockDiagonalMatrix& blocks, bool& uncertainties_mode, std::string& user_dir,
               TableSave& save) {
  uncertainties_mode = true;
  save = TableSave();
  // Also keeps the division n / m below from meeting m = 0.
  if (m < 1 || n < m) return false;  // no base data yet
  NewLine();
  const std::string saved_dir = user_dir;
  const int d = n / m;
  const TableKind kind = way == Way::kUncertainties ? TableKind::kUncertainties : TableKind::kCorrelations;
  const int c = ValuesPerPoint(kind, d);
  SourceMenu menu(way == Way::kUncertainties ? kUncertaintySourceDialog : kCorrelationSourceDialog, user_dir);
  std::vector<Float> values;
  for (;;) {
    const char answer = menu.Ask();
    if (answer == 'X') {
      user_dir = saved_dir;
      return false;
    }
    if (answer == '5') {  // the blank separator line
      menu.SameTitleInErrorColours();
      continue;
    }
    // Leaves before any table is taken, so the blocks are untouched; user_dir is not put back
    // here, unlike after X.
    if (answer == '6') {  // "-> covariance matrix ?"
      uncertainties_mode = false;
      return true;
    }
    if (menu.retry()) continue;
    if (menu.keyboard()) {
      const std::string question = way == Way::kUncertainties
                                       ? "Are the i-th coordinate uncertainties for all the points"
                                       : "Are the corresponding correlation coefficients for all the points";
      if (MessageBox(question, "equal?;not equal?", 1) == '1') {
        // Sized before the fill because the two functions below write by index. The product is
        // formed in 64 bits, so m * c cannot overflow int.
        values.assign(static_cast<size_t>(int64_t{m} * c), Float(0));
        const bool done = way == Way::kUncertainties ? EqualUncertainties(m, d, values)
                                                     : EqualCorrelations(m, d, values);
        if (done) break;
        menu.RepeatAsItWas();
        continue;
      }
    }
    if (ReadOrEnterTable(m, d, kind, menu.keyboard(), menu.file_name(), values, menu)) break;
  }
  save.pending = true;
  save.kind = kind;
  save.source = DataSource{menu.keyboard(), menu.file_name()};
  save.text = TableFileText(m, c, values);
  // With d = 3, point 2 has base 3, so its first uncertainty is values[3] and lands at (4, 4).
  for (int p = 1; p <= m; ++p) {
    const int base = (p - 1) * d;
    if (way == Way::kUncertainties) {
      for (int i = 1; i <= d; ++i) *blocks.ElemPtr(base + i, base + i) = values[static_cast<size_t>(base + i - 1)];
    } else {
      // Only elements above the diagonal are written, so uncertainties already on it survive.
      // EnterPointErrors needs both to form the covariances, and mirrors them below the diagonal
      // itself.
      int q = 0;
      for (int i = 1; i < d; ++i) {
        for (int j = i + 1; j <= d; ++j) {
          *blocks.ElemPtr(base + i, base + j) = values[static_cast<size_t>((p - 1) * c + q)];
          ++q;
        }
      }
    }
  }
  return true;
}

}  // namespace

bool EnterUncertainties(int m, int n, BlockDiagonalMatrix& blocks, bool& uncertainties_mode, std::string& user_dir,
                        TableSave& save) {
  return RunDialog(Way::kUncertainties, m, n, blocks, uncertainties_mode, user_dir, save);
}

bool EnterCorrelations(int m, int n, BlockDiagonalMatrix& blocks, bool& uncertainties_mode, std::string& user_dir,
                       TableSave& save) {
  return RunDialog(Way::kCorrelations, m, n, blocks, uncertainties_mode, user_dir, save);
}
