// Saving the data of a completed stage: the user-directory file after a
// question, and the copy in the folder "LAST". A data file is never written
// back onto the file it was read from, judged by where the paths lead (so
// "last/points.dat" and "LAST/points.dat" are one file). A failed write is
// reported in a message box that names the file; the data stay in memory.
#pragma once

#include <string>

// Where the data of a stage came from.
struct DataSource {
  bool keyboard = false;
  std::string file_name;  // the file read when not from the keyboard
};

// True when the data did not come from the file `target`.
bool CameFromElsewhere(const DataSource& source, const std::string& target);

// Writes `content` to `path` atomically; false after the failure message.
bool WriteDataFile(const std::string& path, const std::string& content);
// The message of a file that could not be written, with the system's reason
// when it is known (the data stay in memory).
void ReportWriteFailure(const std::string& path, const std::string& reason = "");

// Writes "LAST/" + name unless the data came from there, creating the folder
// "LAST" when it is missing. True when "LAST" holds the data afterwards
// (written now, or read from there); false after the failure message.
bool CopyToLastFolder(const DataSource& source, const std::string& name, const std::string& content);

// Asks `question` ("No;Yes") unless the data came from the user directory's
// file `name`; Yes asks for the user directory first while none is named, then
// writes the file.
void SaveToUserDirectory(const DataSource& source, const std::string& question, std::string& user_dir,
                         const std::string& name, const std::string& content);
