#include "stages/results/covariance_files.h"

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "platform/file_io.h"
#include "stages/data_saving.h"
#include "stages/file_work.h"
#include "stages/setup/source_menu.h"
#include "text/number_text.h"

std::string CovarianceItem(Extended x) {
  const int w = FloatFieldWidth();
  if (x == 0) return std::string(static_cast<size_t>(w - 7), ' ') + "0" + std::string(5, ' ');
  std::string s = ScientificText(x, w);
  // The four exponent digits lose their leading zeros down to two; an
  // exponent of three digits (only the 8-byte Float has them) keeps all three.
  const size_t digits = s.find('E') + 2;
  size_t cut = 0;
  while (cut < 2 && s[digits + cut] == '0') ++cut;
  s.erase(digits, cut);
  return s;
}

bool WriteItemFile(const std::string& path, const std::string& title, int rows, int cols,
                   const std::function<Extended(int i, int j)>& item, std::string* reason,
                   const std::function<void()>& tick) {
  fileio::AtomicFile file;
  if (!file.Open(path, reason)) return false;
  bool ok = true;
  std::string text = title.empty() ? "" : title + "\r\n";
  for (int i = 1; i <= rows && ok; ++i) {
    for (int j = 1; j <= cols; ++j) {
      text += CovarianceItem(item(i, j));
      text += ' ';
    }
    text += "\r\n";
    if (text.size() >= (1u << 20)) {
      ok = file.Append(text);
      text.clear();
      if (tick) tick();
    }
  }
  if (ok && !text.empty()) ok = file.Append(text);
  // Commit answers false after a failed Append, with its reason.
  return file.Commit(reason) && ok;
}

void SaveCovariances(int per_group, int groups, const FloatMatrix& cov, std::string& dir) {
  const bool params = groups == 0;
  const std::string name = params ? "parcovar.dat" : "pntcovar.dat";
  const std::string word = params ? "parameter" : "adjusted-point";
  if (MessageBox("Save the calculated " + word + " covariances?;overwrite file;" + MessageLine(UserDirFile(dir, name)),
                 "No;Yes", 1) != '2') {
    return;
  }
  if (dir.empty()) {
    NewLine();
    EnterUserDirectory(dir);
  }
  const std::string path = dir + "/" + name;
  const int n = params ? per_group : per_group * groups;

  const std::string title = params ? " Approximation result - the parameter covariances"
                                   : " Approximation result - the adjusted-point covariances";
  std::string reason;
  bool written = false;
  RunFileWork([&] {
    written = WriteItemFile(
        path, title, n, n, [&cov](int i, int j) { return Extended(cov.Get(i, j)); }, &reason, FileWorkTick());
  });
  if (!written) {
    ReportWriteFailure(path, reason);
    return;
  }
  MessageBox(" The " + word + " covariance matrix has been saved in;" + MessageLine(path), "OK", 1);
}
