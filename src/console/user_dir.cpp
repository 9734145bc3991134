// The user directory dialogs and the file checks.
#include "console/user_dir.h"

#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/crt.h"
#include "platform/file_io.h"

namespace {

constexpr size_t kMaxDirLength = 78;
constexpr int kDirLineLength = 79;
constexpr size_t kLongName = 58;  // from this length the name goes on a line of its own

bool IsNameChar(unsigned char c) {
  return c == 33 || (c >= 35 && c <= 38) || c == 40 || c == 41 || (c >= 48 && c <= 57) ||
         (c >= 64 && c <= 90) || c == 94 || c == 95 || (c >= 97 && c <= 122) || c == 126;
}

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperCased(std::string s) {
  for (char& c : s) c = UpCase(c);
  return s;
}

bool AllNameChars(const std::string& s) {
  for (char c : s)
    if (!IsNameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

// One "/" at the end goes (the root "/" itself stays).
void DropTrailingSlash(std::string& s) {
  if (s.size() > 1 && s.back() == '/') s.pop_back();
}

// The typed line above the cursor is cleared; the prompt above it stays.
void EraseTypedLine() {
  if (crt::WhereY() > 1) crt::GotoXY(1, crt::WhereY() - 1);
  crt::GotoXY(1, crt::WhereY());
  crt::ClrEol();
}

// The typed line and the prompt line are erased, the cursor stands at the
// start of the prompt's line.
void ErasePromptAndLine() { EraseLines(1, 2); }

void WriteAcceptedName(const std::string& name) {
  HideMouse();
  crt::Write(" User directory name: ");
  if (name.size() >= kLongName) crt::WriteLn();
  crt::WriteLn(name);
  ShowMouse();
}

// The name as typed: a directory the program creates gets the letter case the
// user gave it (existing components are found whatever their case).
std::string ReadDirectoryLine() { return fileio::ToSlashes(ReadTypedLine(kDirLineLength)); }

// The folder "LAST" in any letter case, existing or not.
bool NamesLastFolder(const std::string& name) { return IsLastFolder(name) || IsLastFolder(UpperCased(name)); }

}  // namespace

std::string ReadTypedLine(int max_len) {
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  const bool last_line = crt::WhereY() >= y2 - y1 + 1;
  if (last_line) HideMouse();
  std::string line = crt::ReadLine(max_len);
  if (last_line) ShowMouse();
  return line;
}

void NormalizeFileCase(std::string& path) {
  path = fileio::ToSlashes(path);
  for (char& c : path) c = UpCase(c);
  size_t slash = path.find_last_of('/');
  size_t from = slash == std::string::npos ? 0 : slash + 1;
  for (size_t i = from; i < path.size(); ++i) path[i] = LowCase(path[i]);
}

bool ValidDosPath(const std::string& raw) {
  std::string path = fileio::ToSlashes(raw.substr(0, kMaxDirLength + 1));
  if (path.empty() || path.size() > kMaxDirLength) return false;
  // No drives here: a ":" is never part of a valid name.
  if (path.find(':') != std::string::npos) return false;
  const bool rooted = path[0] == '/';
  if (!rooted && !IsNameChar(static_cast<unsigned char>(path[0]))) return false;
  std::string rest = rooted ? path.substr(1) : path;

  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string comp = rest.substr(start, end - start);
    size_t dot = comp.find('.');
    std::string name = comp.substr(0, dot);
    if (name.size() > 8 || !AllNameChars(name)) return false;
    if (dot != std::string::npos) {
      std::string ext = comp.substr(dot + 1);
      if (ext.size() > 3 || !AllNameChars(ext)) return false;
    }
    start = end + 1;
  }
  return true;
}

bool CheckDirectory(const std::string& raw) {
  const std::string path = fileio::ToSlashes(raw);
  // Every prefix that ends before a "/" (the root itself excluded), then the
  // whole path.
  std::vector<std::string> prefixes;
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') prefixes.push_back(path.substr(0, i));
  prefixes.push_back(path);

  bool created = false;
  for (const std::string& prefix : prefixes) {
    switch (fileio::Probe(prefix)) {
      case fileio::Kind::kFile:
        MessageBox("Error!!!;There is a file with the name;" + prefix, "Enter directory name once again", 2);
        return true;
      case fileio::Kind::kMissing:
        if (!fileio::MakeDirectory(prefix)) {
          MessageBox("Error!!!;Directory does not exist and can not be created:;" + prefix,
                     "Enter directory name once again", 2);
          return true;
        }
        created = true;
        break;
      default:  // an existing directory, or a query that failed otherwise
        break;
    }
  }
  if (!created) {
    // The program writes here: a directory that takes no new file is of no use.
    if (!fileio::DirectoryWritable(path)) {
      MessageBox("Error!!!;The directory exists but can not be written:;" + path,
                 "Enter directory name once again", 2);
      return true;
    }
    char answer = MessageBox("There is a directory with the name;" + path,
                             "Write in this directory ?;Enter the name once again ?", 2);
    return answer == '2';
  }
  return false;
}

bool IsLastFolder(const std::string& dir) {
  return fileio::CanonicalPlace(dir) == fileio::CanonicalPlace("LAST");
}

void EnterUserDirectory(std::string& dir) {
  FlashWriteLn(" Enter user directory name: ");
  for (;;) {
    std::string name = ReadDirectoryLine();
    if (NamesLastFolder(name)) {
      MessageBox("Error!!!;User directory is not allowed to be called  LAST", "Retry", 2);
    } else if (!ValidDosPath(name)) {
      MessageBox(
          "Error!!!;Directory name must consist of letters,numerals;and signs: ~ ! @ # $ % ^ & ( ) _;"
          "to the number not greater than  8.3",
          "Retry", 2);
    } else {
      DropTrailingSlash(name);
      if (!CheckDirectory(name)) {
        ErasePromptAndLine();
        WriteAcceptedName(name);
        dir = name;
        return;
      }
    }
    EraseTypedLine();
  }
}

void EnterSourceDirectory(std::string& dir, bool& restart) {
  FlashWriteLn(" Enter user directory name: ");
  for (;;) {
    std::string name = ReadDirectoryLine();
    if (!ValidDosPath(name)) {
      MessageBox(
          "Error!!!;The name consists of more than 8.3 signs:;letters,numerals or the signs: "
          "~,!,@,#,$,%,^,&,(,),_ .",
          "Retry", 2);
      EraseTypedLine();
      continue;
    }
    restart = false;
    DropTrailingSlash(name);
    // The data are only read from here: the directory must exist, it need
    // not take new files.
    if (fileio::Probe(name) != fileio::Kind::kDirectory) {
      char answer = MessageBox("Error!!!;" + name + ";directory has not been found.",
                               "Enter the name once again?;Repeat the entire stage?", 2);
      if (answer != '2') {
        EraseTypedLine();
        continue;
      }
      restart = true;
      dir.clear();
      ErasePromptAndLine();
      return;
    }
    ErasePromptAndLine();
    WriteAcceptedName(name);
    crt::WriteLn();
    dir = name;
    return;
  }
}

bool FileAvailable(const std::string& name) {
  // A directory, a missing file and one that cannot be opened are all reported.
  if (!name.empty() && fileio::Readable(name)) return true;
  char answer = MessageBox("Error!!!;There is no file;" + name + ";or it is inaccessible.", "Retry ? ;Quit ?", 2);
  if (answer == '2') ConfirmQuit();
  return false;
}
