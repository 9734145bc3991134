/*
 * Keeps a data set on disk in two places, the folder LAST and the user's directory, both through
 * WriteDataFile. CameFromElsewhere is asked first, so that a file is not written back onto itself.
 * A failed write ends in a message box, and neither saving function tells its caller about it.
 */
#include "setup/data_saving.h"

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "platform/file_io.h"
#include "setup/source_menu.h"

// The result has at most 76 characters: a path of 100 loses its first 27 and becomes three dots
// plus the last 73, which keeps the file name's end in view.
std::string MessageLine(const std::string& s) { return s.size() <= 76 ? s : "..." + s.substr(s.size() - 73); }

bool CameFromElsewhere(const DataSource& source, const std::string& target) {
  if (source.keyboard) return true;
  return !fileio::SamePlace(source.file_name, target);
}

void ReportWriteFailure(const std::string& path) {
  MessageBox("Error!!!;The file could not be written:;" + MessageLine(path) + ";The data are kept in memory.",
             "Continue", 2);
}

bool WriteDataFile(const std::string& path, const std::string& content) {
  if (fileio::WriteAtomic(path, content)) return true;
  ReportWriteFailure(path);
  return false;
}

void CopyToLastFolder(const DataSource& source, const std::string& name, const std::string& content) {
  const std::string path = LastFolderFile(name);
  if (!CameFromElsewhere(source, path)) return;
  if (fileio::Probe("LAST") == fileio::Kind::kMissing) fileio::MakeDirectory("LAST");
  WriteDataFile(path, content);
}

void SaveToUserDirectory(const DataSource& source, const std::string& question, std::string& user_dir,
                         const std::string& name, const std::string& content) {
  if (!user_dir.empty() && !CameFromElsewhere(source, UserDirFile(user_dir, name))) return;
  if (MessageBox(question, "No;Yes", 1) != '2') return;
  if (user_dir.empty()) {
    NewLine();
    EnterUserDirectory(user_dir);
  }
  WriteDataFile(UserDirFile(user_dir, name), content);
}
