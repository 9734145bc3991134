#include "stages/setup/covariance_matrix.h"

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "stages/data_saving.h"
#include "stages/file_work.h"
#include "stages/setup/source_menu.h"
#include "text/number_parse.h"
#include "text/number_text.h"

namespace {

const char kFileName[] = "covars.dat";

}  // namespace

int64_t CovarianceMatrixBytes(int n) { return int64_t{n} * int64_t{n} * kFloatSize; }

// Drops up to two leading zeros of the exponent but keeps at least two digits: E-0003 becomes E-03
// and E+0123 becomes E+123. Zero is padded to nine characters, the usual width, so the columns
// line up. The file carries three significant digits, fewer than the matrix in memory may hold.
std::string CovarianceValueText(Extended x) {
  if (x == 0) return "        0";
  std::string s = ScientificText(x, 11);  // sign, d.dd, E, sign, four exponent digits
  const size_t digits = s.size() - 4;
  size_t drop = 0;
  while (drop < 2 && s[digits + drop] == '0') ++drop;
  return s.erase(digits, drop);
}

std::string CovarianceFileText(int n, FloatMatrix& m, const WorkTick& tick) {
  std::string text;
  text.reserve(static_cast<size_t>(n) * static_cast<size_t>(n) * 10 + 2 * static_cast<size_t>(n));
  size_t next_tick = kTickBytes;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      text += CovarianceValueText(m.Get(i, j));
      text += ' ';
    }
    text += "\r\n";
    if (tick && text.size() >= next_tick) {
      next_tick = text.size() + kTickBytes;
      tick();
    }
  }
  return text;
}

bool WriteCovarianceFile(int n, FloatMatrix& m, const std::string& file_name) {
  return WriteDataFile(file_name, CovarianceFileText(n, m));
}

ReadOutcome ReadCovarianceValues(const std::string& bytes, int n, FloatMatrix& m, const WorkTick& tick) {
  const int64_t count = int64_t{n} * n;
  int64_t k = 0;  // values seen
  bool form_error = false;
  WordReader reader(bytes, tick);
  std::string_view word;
  int i = 1, j = 1;  // the element of value k
  for (; reader.Next(word); ++k) {
    if (k >= count) continue;
    Float value = 0;
    if (!ConvertFileFloat(word, value)) form_error = true;
    *m.ElemPtr(i, j) = value;
    if (++j > n) {
      j = 1;
      ++i;
    }
  }
  for (int64_t q = k; q < count; ++q) *m.ElemPtr(static_cast<int>(q / n) + 1, static_cast<int>(q % n) + 1) = Float(0);
  if (form_error) return ReadOutcome::kFormError;
  if (k != count) return ReadOutcome::kCountError;
  return ReadOutcome::kOk;
}

std::string CovarianceDefect(int n, FloatMatrix& m, const std::string& file_name) {
  for (int i = 1; i <= n; ++i) {
    if (m.Get(i, i) < 0) {
      return "Error!!!;The " + OrdinalText(i) + " term of the covariance matrix diagonal;" +
             "is less than zero  in file;" + file_name + ";Enter data from :";
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      // The comparison is exact, with no tolerance. Each pair is tested once, from above the
      // diagonal.
      if (!(m.Get(i, j) == m.Get(j, i))) {
        return "Error!!!;The covariance matrix is asymmetric for the term (" + IntToStr(i) + "," + IntToStr(j) +
               ");" + "in file;" + file_name + ";Enter data from :";
      }
    }
  }
  return {};
}

bool EnterCovarianceMatrix(int d, int n, FloatMatrix& m, bool& uncertainties_mode, bool& also_correlations,
                           std::string& user_dir) {
  std::string title = "Enter covariance matrix of measuring points from :";
  std::string options = "previous data?;covars.dat file?;any file?; ;-> uncertainties only?";
  if (d == 2) options += ";-> also correlation coefficients?";
  bool first = true;
  for (;;) {
    const char answer = MessageBox(title, options, first ? -1 : -2);
    first = false;
    std::string file_name;
    switch (answer) {
      case '1':
        file_name = LastFolderFile(kFileName);
        break;
      case '2':
        if (user_dir.empty()) {
          bool restart = false;
          EnterSourceDirectory(user_dir, restart);
          if (restart) continue;
        }
        file_name = UserDirFile(user_dir, kFileName);
        break;
      case '3':
        HideMouse();
        crt::WriteLn(" Enter file name : ");
        ShowMouse();
        file_name = ReadTypedLine(255);
        NormalizeFileCase(file_name);
        break;
      case '5':
        uncertainties_mode = true;
        also_correlations = false;
        return true;
      case '6':
        if (d != 2) continue;
        uncertainties_mode = true;
        also_correlations = true;
        return true;
      case 'X':
        return false;
      default:
        continue;  // the blank line
    }
    if (!FileAvailable(file_name)) continue;
    // Read, checked and made the text of its copies in one go: what is typed
    // meanwhile answers nothing.
    ReadOutcome outcome = ReadOutcome::kFormError;
    std::string defect, text;
    RunFileWork([&] {
      std::string bytes;
      if (fileio::ReadBytes(file_name, bytes, FileWorkTick())) {
        outcome = ReadCovarianceValues(bytes, n, m, FileWorkTick());
      }
      if (outcome != ReadOutcome::kOk) return;
      defect = CovarianceDefect(n, m, file_name);
      if (defect.empty()) text = CovarianceFileText(n, m, FileWorkTick());
    });
    if (outcome == ReadOutcome::kFormError) {
      title = "Error !!!;Wrong data form in file;" + file_name + ";Enter data from :";
      continue;
    }
    if (outcome == ReadOutcome::kCountError) {
      title = "Error !!!;The data in file;" + file_name + ";does not fit to the number of points.;" +
              "Enter data from :";
      continue;
    }
    if (!defect.empty()) {
      title = defect;
      continue;
    }
    const DataSource source{false, file_name};
    if (!user_dir.empty() && !CameFromElsewhere(source, UserDirFile(user_dir, kFileName))) {
      HideMouse();
      crt::WriteLn("  The covariance matrix has no formal defects.");
      ShowMouse();
    } else {
      SaveToUserDirectory(source, "The covariance matrix has no formal defects.;Save it (overwrite covars.dat file) ?",
                          user_dir, kFileName, text);
    }
    CopyToLastFolder(source, kFileName, text);
    return true;
  }
}
