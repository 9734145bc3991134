/*
 * Turns the lists of points per function into a zero-terminated table, the number of equations and
 * the lists of used points and parameters. EnterConnections gets the rows from the keyboard, from
 * a file or, for a single function through all points, by filling them in itself. Typed and file
 * lines share one parser, ApplyRowRules on top of TokenAt, and both paths gather their result in a
 * Connections object. The caller's lists and counts are overwritten only once that object is
 * accepted. An empty row stands for a function left out, which is written as a single 0.
 */
#include "stages/setup/connections.h"

#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "stages/data_saving.h"
#include "stages/setup/source_menu.h"
#include "text/number_text.h"

namespace {

const SourceDialog kConnectionsSourceDialog{
    "Enter vector connecting functions with points  from:",
    "Enter vector connecting functions with points  from:",
    "keyboard ?;previous data ?;whichpnt.dat file ?;any file ?",
    -1,
    -2,
    "whichpnt.dat",
    " Enter file name :"};

const char kFileName[] = "whichpnt.dat";

// The dash separates numbers as well as marking a range, so "5-8" and "5 - 8" read alike. A tab is
// not a separator: inside a line it becomes part of a number and makes that number invalid.
bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '-'; }

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// An empty line also answers true, so the file reader skips it without counting it as a function.
bool OnlyWhiteSpace(const std::string& s) {
  for (char c : s) {
    if (!IsWhite(c)) return false;
  }
  return true;
}

void Text(const std::string& s) {
  HideMouse();
  crt::Write(s);
  ShowMouse();
}

void Line(const std::string& s) {
  HideMouse();
  crt::WriteLn(s);
  ShowMouse();
}

// The parameters of the functions taken into account (rows not starting with
// 0), ascending, into list[1..]; the count.
int CollectParams(int nf, int r, const FunctionParamSets& params, const std::vector<std::vector<int>>& rows,
                  std::vector<int>& list) {
  // Looping over parameters on the outside gives ascending order, and the break enters a shared
  // parameter once. With r = 3, sets {1,3} and {2}, and the second row empty, the list is 0 1 3 0
  // and the count 2.
  list.assign(static_cast<size_t>(r) + 1, 0);
  int used = 0;
  for (int p = 1; p <= r; ++p) {
    for (int k = 1; k <= nf; ++k) {
      if (!rows[static_cast<size_t>(k)].empty() && params[static_cast<size_t>(k)].Contains(p)) {
        list[static_cast<size_t>(++used)] = p;
        break;
      }
    }
  }
  return used;
}

// The points that appear in some row, ascending, into list[1..]; the count.
int CollectPoints(int nf, int m, const std::vector<std::vector<int>>& rows, std::vector<int>& list) {
  // The flags merge points shared by several functions. For m = 5 and the rows 3 1 and 3 5 the
  // list holds 1 3 5 and the count is 3, although these rows make 4 equations.
  std::vector<bool> seen(static_cast<size_t>(m) + 1, false);
  for (int k = 1; k <= nf; ++k) {
    for (int p : rows[static_cast<size_t>(k)]) {
      if (p >= 1 && p <= m) seen[static_cast<size_t>(p)] = true;
    }
  }
  list.assign(static_cast<size_t>(m) + 1, 0);
  int used = 0;
  for (int p = 1; p <= m; ++p) {
    if (seen[static_cast<size_t>(p)]) list[static_cast<size_t>(++used)] = p;
  }
  return used;
}

std::string FileConditionsText(const std::string& file_name) {
  return "Error!!!;In " + file_name + ";data does not fulfill the conditions:;" + "every number >= 0,              ;" +
         "every number <= m  (point number),;" + "quant. of numbers in a line <= m,;" +
         "entire quant. of numbers <= " + IntToStr(MaxCoords) + " .;" + "Enter data from:";
}

std::string TypedConditionsText() {
  return "Error!!!;The data does not fulfil the conditions:;every number >= 0 ,              ;"
         "every number <= m  (point number),;the quantity of numbers <= " +
         IntToStr(MaxCoords) + " .";
}

const char kTooManyParams[] =
    "Error!!!;The total number of parameters of the functions taken into account;is greater than the point number.";

// The accepted connections of one pass, before they reach the caller.
struct Connections {
  std::vector<std::vector<int>> rows;  // rows[1..nf]
  std::vector<int> point_list, param_list;
  // The sum of the row lengths: a point on two functions counts twice, since each pairing gives
  // one equation.
  int64_t eq_count = 0;
  int m_used = 0, r_used = 0;
};

// One file pass. False with the menu's error title set.
bool ReadConnectionFile(int m, int nf, int r, const FunctionParamSets& params, const std::string& file_name,
                        Connections& c, SourceMenu& menu) {
  std::vector<std::string> lines;
  // A file that can't be read starts out as a form error, so the loop below is skipped and the
  // form message appears.
  bool form = !fileio::ReadLines(file_name, lines);
  bool conditions = false;
  int k = 0;
  c.rows.assign(static_cast<size_t>(nf) + 1, {});
  c.eq_count = 0;
  for (size_t i = 0; !form && i < lines.size(); ++i) {
    if (OnlyWhiteSpace(lines[i])) continue;
    // A surplus line leaves k at nf + 1, so the comparison with nf below reports too many lines as
    // well as too few.
    if (++k > nf) break;
    std::vector<int>& row = c.rows[static_cast<size_t>(k)];
    const RowCheck check = ApplyRowRules(lines[i], m, false, row);
    if (check == RowCheck::kFormError) form = true;
    if (check == RowCheck::kConditionsError) conditions = true;
    if (form || conditions) break;
    c.eq_count += static_cast<int64_t>(row.size());
    if (c.eq_count > MaxCoords) {
      conditions = true;
      break;
    }
  }
  // The order of these checks decides which message appears. Form and conditions come before the
  // line count, because the loop stops early on them and k then says nothing about the length of
  // the file.
  if (form) {
    menu.ReportOwnError("Error !!!;Wrong fata form in file;" + file_name + ";Enter data from:");
    return false;
  }
  if (conditions) {
    menu.ReportOwnError(FileConditionsText(file_name));
    return false;
  }
  if (k != nf) {
    menu.ReportOwnError("Error !!!;The form of the data in file;" + file_name +
                        ";does not fit to the number of functions.;" + "Enter the data from :");
    return false;
  }
  if (c.eq_count == 0) {  // no condition equation at all: nothing to fit
    menu.ReportOwnError(FileConditionsText(file_name));
    return false;
  }
  for (int j = 1; j <= nf; ++j) {
    if (HasRepetition(c.rows[static_cast<size_t>(j)])) {
      menu.ReportOwnError("Error !!!;A forbidden point repetition occurs in file;" + file_name +
                          ";Enter the data from :");
      return false;
    }
  }
  c.r_used = CollectParams(nf, r, params, c.rows, c.param_list);
  // There must be at least as many equations as parameters to determine. Only parameters of
  // functions with a non-empty row count here, so leaving out a function can lower both sides.
  if (c.r_used > c.eq_count) {
    menu.ReportOwnError(std::string(kTooManyParams) + ";Enter the data from :");
    return false;
  }
  c.m_used = CollectPoints(nf, m, c.rows, c.point_list);
  return true;
}

// One keyboard pass. False when the user asked to repeat the stage (the lines
// of the pass are deleted then).
bool TypeConnections(int m, int nf, int r, const FunctionParamSets& params, Connections& c) {
  for (;;) {  // from the heading
    FlashWrite(" Enter the connection between each function and points, e.g.:  1 3 5-8 10 ");
    NewLine();
    Line(" Func.   Point");
    Line(" No :    No :    ");
    // Counts the screen rows of this pass for EraseLines, starting with the three heading rows.
    // Accepted rows are added as they come, while a refused attempt is erased on its own and never
    // added.
    int lines = 3;
    c.rows.assign(static_cast<size_t>(nf) + 1, {});
    c.eq_count = 0;
    for (int k = 1; k <= nf; ++k) {
      for (;;) {
        Text(" " + IntToStr(k));
        HideMouse();
        crt::GotoXY(9, crt::WhereY());
        ShowMouse();
        std::string s;
        int wraps = 0;
        ReadRawLine(s, wraps);
        NewLine();
        const int attempt = 1 + wraps;
        std::vector<int>& row = c.rows[static_cast<size_t>(k)];
        // ReadRawLine stops at 255 characters, so a line of that length may be cut off. It is
        // refused unparsed through this starting value.
        RowCheck check = RowCheck::kConditionsError;
        if (s.size() < 255) check = ApplyRowRules(s, m, true, row);
        std::string message;
        // An empty input lands here too, because the first token must be a number. To leave a
        // function out the user types 0.
        if (check == RowCheck::kFormError) {
          message = "Error !!!;Wrong data form.";
        } else if (check == RowCheck::kConditionsError ||
                   c.eq_count + static_cast<int64_t>(row.size()) > MaxCoords) {
          message = TypedConditionsText();
        } else if (HasRepetition(row)) {
          message = "Error !!!;Forbidden repetition of points.";
        }
        if (message.empty()) {
          c.eq_count += static_cast<int64_t>(row.size());
          lines += attempt;
          break;
        }
        row.clear();
        // '1' repeats just this function and keeps the rows already accepted. Any other answer
        // gives up the pass and erases its heading, the accepted rows and this attempt.
        if (MessageBox(message, "Retry ?;Repeat the stage ?", 2) != '1') {
          EraseLines(1, lines + attempt);
          return false;
        }
        EraseLines(1, attempt);
      }
    }
    c.r_used = CollectParams(nf, r, params, c.rows, c.param_list);
    std::string message;
    // These two checks need all the rows, so a failure here can't be mended in one row: a retry
    // starts again from the heading with empty rows.
    if (c.eq_count == 0) {
      message = TypedConditionsText();  // no condition equation at all
    } else if (c.r_used > c.eq_count) {
      message = kTooManyParams;
    }
    if (message.empty()) break;
    const char answer = MessageBox(message, "Retry ?;Repeat the stage ?", 2);
    EraseLines(1, lines);
    if (answer != '1') return false;
  }
  c.m_used = CollectPoints(nf, m, c.rows, c.point_list);
  return true;
}

// Puts the rows into the table, each followed by 0 and zeros to its end.
void StoreRows(int nf, int m, const std::vector<std::vector<int>>& rows, IntMatrix& fp) {
  // The extra column leaves room for a closing 0 even when a function passes all m points. The
  // readers of the table in ConnectionFileText and ListConnections stop at that 0.
  if (fp.Rows() != nf || fp.Cols() != m + 1) fp.Init(nf, m + 1);
  for (int k = 1; k <= nf; ++k) {
    const std::vector<int>& row = rows[static_cast<size_t>(k)];
    for (int j = 1; j <= m + 1; ++j) {
      const size_t q = static_cast<size_t>(j - 1);
      *fp.ElemPtr(k, j) = static_cast<int16_t>(q < row.size() ? row[q] : 0);
    }
  }
}

}  // namespace

namespace {

// The characters of a line before its first NUL character.
int LineLength(const std::string& line) {
  const size_t nul = line.find('\0');
  return static_cast<int>(nul == std::string::npos ? line.size() : nul);
}

// NextConnectionToken on a line of known length: each call reads only its
// token and the separators before it, so a row is parsed in time linear in
// its length however long the line is.
int TokenAt(const std::string& line, int len, int& pos, int& kind) {
  // Each call that starts inside the line moves pos forward, which is what ends the callers'
  // loops. For "5-8" the first call answers 5 and leaves pos at 2; the second passes the dash,
  // answers 8 as a range end and leaves pos at 4.
  if (pos < 1) pos = 1;
  int dashes = 0;
  kind = kTokenNumber;
  while (pos <= len && IsSeparator(line[static_cast<size_t>(pos - 1)])) {
    if (line[static_cast<size_t>(pos - 1)] == '-') {
      kind = kTokenRangeEnd;
      ++dashes;
    }
    ++pos;
  }
  // Dashes are counted over the whole gap, so "5--8" and "5 - - 8" both fail, and so does "5-"
  // with nothing behind it. Trailing blanks alone give the line end instead.
  if (dashes > 1 || (dashes == 1 && pos == len + 1)) {
    kind = kTokenError;
    return 0;
  }
  if (pos > len) {
    kind = kTokenLineEnd;
    return 0;
  }
  const int start = pos;
  while (pos <= len && !IsSeparator(line[static_cast<size_t>(pos - 1)])) ++pos;
  // A 16-bit decimal integer: an optional "+" and digits (a "-" never reaches here).
  int i = line[static_cast<size_t>(start - 1)] == '+' ? start + 1 : start;
  // A plus sign with no digits behind it is not a number.
  if (i == pos) {
    kind = kTokenError;
    return 0;
  }
  int32_t value = 0;
  for (; i < pos; ++i) {
    const char ch = line[static_cast<size_t>(i - 1)];
    if (ch < '0' || ch > '9') {
      kind = kTokenError;
      return 0;
    }
    value = value * 10 + (ch - '0');
    // Testing after each digit keeps the sum within 32 bits however many digits follow: the
    // largest value reached is 32767 * 10 + 9.
    if (value > 32767) {
      kind = kTokenError;
      return 0;
    }
  }
  kind = dashes == 1 ? kTokenRangeEnd : kTokenNumber;
  return value;
}

}  // namespace

int NextConnectionToken(const std::string& line, int& pos, int& kind) {
  return TokenAt(line, LineLength(line), pos, kind);
}

// The first token must be a plain number and decides the kind of row. After an error the entries
// may hold the part read so far, so the caller has to discard them.
RowCheck ApplyRowRules(const std::string& line, int m, bool typed, std::vector<int>& entries) {
  entries.clear();
  const int len = LineLength(line);
  int pos = 1;
  int kind = 0;
  const int v = TokenAt(line, len, pos, kind);
  if (kind != kTokenNumber) return RowCheck::kFormError;
  if (v > m) return RowCheck::kConditionsError;
  // A leading 0 leaves the function out, and just zeros may follow: "0 0" is accepted with no
  // entries, while "0 5" is a form error.
  if (v == 0) {
    while (pos <= len) {
      const int w = TokenAt(line, len, pos, kind);
      if (kind == kTokenError || w != 0) return RowCheck::kFormError;
    }
    return RowCheck::kOk;
  }
  entries.push_back(v);
  while (pos <= len) {
    const int w = TokenAt(line, len, pos, kind);
    switch (kind) {
      case kTokenNumber:
        if (w == 0) {
          // File lines end with a 0 written by ConnectionFileText, so there a later 0 has to be
          // tolerated. In a typed line it is refused.
          if (typed) return RowCheck::kConditionsError;
          break;  // dropped in a file line
        }
        if (w > m || static_cast<int>(entries.size()) >= m) return RowCheck::kConditionsError;
        entries.push_back(w);
        break;
      case kTokenRangeEnd: {
        // The range continues from the last entry, which exists because the first number is
        // already stored. For "5-8" a is 5 and w is 8, so 6, 7 and 8 are added. "8-5" and "5-5"
        // are form errors, and "1-3-6" simply goes on from 3 to 6.
        const int a = entries.back();
        if (a >= w) return RowCheck::kFormError;
        // The length is tested before expanding, so a row never grows beyond m entries.
        if (w > m || static_cast<int64_t>(entries.size()) + (w - a) > m) return RowCheck::kConditionsError;
        for (int p = a + 1; p <= w; ++p) entries.push_back(p);
        break;
      }
      // Reached through trailing blanks; pos is then behind the line and the loop ends.
      case kTokenLineEnd:
        break;
      default:
        return RowCheck::kFormError;
    }
  }
  return RowCheck::kOk;
}

// Works on expanded ranges, so "5-8 7" is a repetition. Callers pass one row at a time, which
// leaves a point free to lie on several functions.
bool HasRepetition(const std::vector<int>& entries) {
  IndexSet seen;
  for (int p : entries) {
    if (p < 1 || p > kIndexSetCapacity) continue;  // the row rules keep every number in 1..m
    if (seen.Contains(p)) return true;
    seen.Include(p);
  }
  return false;
}

void ReadRawLine(std::string& s, int& wraps) {
  // Keys typed before the prompt are dropped, so that they don't end up in the new line.
  crt::FlushKeys();
  s.clear();
  wraps = 0;
  for (;;) {
    if (!crt::KeyPressed()) {
      crt::Idle();
      continue;
    }
    const crt::Key key = crt::ReadKey();
    if (key.extended()) continue;
    if (key.code == 13) break;
    if (key.code == 8) {
      if (!s.empty()) {
        HideMouse();
        crt::Write("\b");
        crt::ClrEol();
        ShowMouse();
        s.pop_back();
      }
      continue;
    }
    if (key.code < 32) continue;
    const int before = crt::WhereX();
    Text(std::string(1, static_cast<char>(key.code)));
    s.push_back(static_cast<char>(key.code));
    // The column normally grows by one with each echo. When it does not, the cursor went on to a
    // new row, for example from column 80 to column 1.
    if (crt::WhereX() <= before) ++wraps;
    if (s.size() >= 255) break;
  }
}

// The result can be read back by ReadConnectionFile: a row of 1 and 3 becomes " 1 3 0", and a
// function left out becomes " 0", so the file keeps one line per function.
std::string ConnectionFileText(int nf, const IntMatrix& function_points) {
  std::string text;
  for (int k = 1; k <= nf; ++k) {
    for (int j = 1; j <= function_points.Cols(); ++j) {
      const int p = function_points.Get(k, j);
      text += " " + IntToStr(p);
      if (p == 0) break;
    }
    text += "\r\n";
  }
  return text;
}

void ListConnections(int nf, const IntMatrix& fp) {
  int line_count = 0;
  // Pauses after every 23 lines so that the listing can be read before it scrolls away. The last
  // line of the listing asks for no key.
  auto line_end = [&](bool more_follow) {
    NewLine();
    if (++line_count >= 23) {
      if (more_follow) PressAnyKey();
      line_count = 0;
    }
  };
  for (int k = 1; k <= nf; ++k) {
    std::vector<int> e;
    for (int j = 1; j <= fp.Cols() && fp.Get(k, j) != 0; ++j) e.push_back(fp.Get(k, j));
    Text("  Function No " + IntToStr(k) + " passes the following points: ");
    int widest = 0;
    // Tries the number on the current line first and, when it does not fit, once more on a new
    // one. The widest number so far sets the margin for the line break in the loop below.
    auto show = [&](int x) {
      const std::string t = IntToStr(x);
      bool shown = false;
      HideMouse();
      ShowIntegerIfRoom(x, shown);
      ShowMouse();
      if (!shown) {
        line_end(true);
        HideMouse();
        ShowIntegerIfRoom(x, shown);
        ShowMouse();
      }
      if (static_cast<int>(t.size()) > widest) widest = static_cast<int>(t.size());
    };
    show(e.empty() ? 0 : e[0]);
    Text(" ");
    size_t i = 1;
    while (i < e.size()) {
      if (crt::WhereX() > 80 - widest) line_end(true);
      // A dash needs at least three consecutive numbers, the first of them already shown. In 1 2 3
      // 4 7 9 10 the run from 1 jumps to 4, but 10 has no successor, so the output is 1-4 7 9 10.
      if (e[i] == e[i - 1] + 1 && i + 1 < e.size() && e[i + 1] == e[i] + 1) {
        // A run of consecutive numbers: its first number is written, the dash
        // takes the place of the blank after it, then the run's last number.
        size_t t = i + 1;
        while (t + 1 < e.size() && e[t + 1] == e[t] + 1) ++t;
        HideMouse();
        if (crt::WhereX() > 1) crt::GotoXY(crt::WhereX() - 1, crt::WhereY());
        crt::Write("-");
        ShowMouse();
        i = t;
      }
      show(e[i]);
      ++i;
      if (i < e.size()) Text(" ");
    }
    // If the row ended exactly at a line break the cursor is already in column 1, and another line
    // end would leave a blank line.
    if (crt::WhereX() > 1) line_end(k < nf);
  }
}

bool EnterConnections(int m, int nf, int r, const FunctionParamSets& function_params,
                      std::vector<int>& param_list, int& eq_count, int& m_used, int& r_used,
                      IntMatrix& function_points, std::vector<int>& point_list, std::string& user_dir) {
  const std::string saved_dir = user_dir;
  bool all_points = true;
  if (nf == 1) {
    const char answer = MessageBox("Do you want to take into account all the points entered?", "Yes;No", -1);
    if (answer == 'X') return false;
    all_points = answer == '1';
  }
  SourceMenu menu(kConnectionsSourceDialog, user_dir);
  // With one function and all points there is nothing to choose, so the menu is skipped. The
  // branch below fills in the complete result itself and counts all r parameters without looking
  // at the function's set.
  const bool shortcut = nf == 1 && all_points;
  if (!shortcut && menu.Ask() == 'X') {
    user_dir = saved_dir;
    return false;
  }
  NewLine();
  Connections c;
  DataSource source;
  if (shortcut) {
    c.rows.assign(2, {});
    for (int p = 1; p <= m; ++p) c.rows[1].push_back(p);
    c.point_list.assign(static_cast<size_t>(m) + 1, 0);
    for (int p = 1; p <= m; ++p) c.point_list[static_cast<size_t>(p)] = p;
    c.param_list.assign(static_cast<size_t>(r) + 1, 0);
    for (int p = 1; p <= r; ++p) c.param_list[static_cast<size_t>(p)] = p;  // every parameter
    c.eq_count = m;
    c.m_used = m;
    c.r_used = r;
    source.keyboard = true;
  } else {
    bool first = true;
    for (;;) {
      // The first question was already asked before the loop, so the menu appears again only after
      // a failed or repeated pass.
      if (!first && menu.Ask() == 'X') {
        user_dir = saved_dir;
        return false;
      }
      first = false;
      if (menu.retry()) continue;
      source = DataSource{menu.keyboard(), menu.file_name()};
      if (source.keyboard) {
        if (TypeConnections(m, nf, r, function_params, c)) break;
        menu.RepeatAsItWas();
        continue;
      }
      if (ReadConnectionFile(m, nf, r, function_params, source.file_name, c, menu)) break;
    }
  }
  // Accepted: the new lists reach the caller.
  StoreRows(nf, m, c.rows, function_points);
  point_list = c.point_list;
  param_list = c.param_list;
  eq_count = static_cast<int>(c.eq_count);
  m_used = c.m_used;
  r_used = c.r_used;
  const std::string text = ConnectionFileText(nf, function_points);
  if (shortcut) {
    CopyToLastFolder(source, kFileName, text);
    return true;
  }
  // Typed rows are still on the screen, so only rows from a file are listed.
  if (!source.keyboard) ListConnections(nf, function_points);
  SaveToUserDirectory(source, "Save this connection (overwrite whichpnt.dat file)?", user_dir, kFileName, text);
  CopyToLastFolder(source, kFileName, text);
  return true;
}
