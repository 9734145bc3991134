#include "stages/data_saving.h"

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "platform/file_io.h"
#include "stages/file_work.h"
#include "stages/setup/source_menu.h"

bool CameFromElsewhere(const DataSource& source, const std::string& target) {
  if (source.keyboard) return true;
  return !fileio::SamePlace(source.file_name, target);
}

void ReportWriteFailure(const std::string& path, const std::string& reason) {
  // An empty reason adds nothing; otherwise the leading semicolon gives it a line of its own in
  // the box.
  const std::string why = reason.empty() ? "" : ";" + MessageLine(reason);
  MessageBox("Error!!!;The file could not be written:;" + MessageLine(path) + why + ";The data are kept in memory.",
             "Continue", 2);
}

bool WriteDataFile(const std::string& path, const std::string& content) {
  std::string reason;
  bool written = false;
  RunFileWork([&] { written = fileio::WriteAtomic(path, content, &reason, FileWorkTick()); });
  if (written) return true;
  ReportWriteFailure(path, reason);
  return false;
}

bool CopyToLastFolder(const DataSource& source, const std::string& name, const std::string& content) {
  const std::string path = LastFolderFile(name);
  if (!CameFromElsewhere(source, path)) return true;
  if (fileio::Probe("LAST") == fileio::Kind::kMissing) fileio::MakeDirectory("LAST");
  return WriteDataFile(path, content);
}

void SaveToUserDirectory(const DataSource& source, const std::string& question, std::string& user_dir,
                         const std::string& name, const std::string& content) {
  // Without a directory there is no path to compare, so the question is then asked whatever the
  // source.
  if (!user_dir.empty() && !CameFromElsewhere(source, UserDirFile(user_dir, name))) return;
  if (MessageBox(question, "No;Yes", 1) != '2') return;
  if (user_dir.empty()) {
    NewLine();
    EnterUserDirectory(user_dir);
  }
  WriteDataFile(UserDirFile(user_dir, name), content);
}
