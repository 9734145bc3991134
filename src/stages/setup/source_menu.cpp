/*
 * Runs the menu that picks where a stage's data come from. A constant dialog row supplies the
 * texts, and Ask turns the answer into a keyboard flag, a file name or a retry request. Title and
 * colours persist between passes: a stage sets them through the report methods before asking
 * again, and Ask itself resets them only when it requests a retry.
 */
#include "stages/setup/source_menu.h"

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "platform/crt.h"

// The rows are filled by position, and Ask ties the digits 1 to 4 to the first four options, so
// the order of both matters.
const SourceDialog kBaseSourceDialog{
    "Enter base data:;d -  number of dimensions,      ;m -  number of measuring points,;"
    "nf - number of functions-curves,;r -  total number of parameters,;from:",
    "Enter base data from:",
    "keyboard?;previous data?;basedata.dat file?;any file?",
    -1,
    -2,
    "basedata.dat",
    " Enter file name : "};

const SourceDialog kPointsSourceDialog{
    "Enter coordinates of measuring points from:",
    "Enter coordinates of measuring points from:",
    "keyboard ?;previous data ?;points.dat file ?;any file ?",
    -1,
    -2,
    "points.dat",
    " Enter file name : "};

// Ask does not handle the covariance matrix option; it hands that answer back for the stage to act
// on.
const SourceDialog kUncertaintySourceDialog{
    "Enter measuring-point uncertainties from :",
    "Enter measuring-point uncertainties from :",
    "keyboard ?;previous data ?;errors.dat file ?;any file ?; ;-> covariance matrix ?",
    1,
    2,
    "errors.dat",
    " Enter file name : "};

const SourceDialog kCorrelationSourceDialog{
    "Enter measuring-point correlations from :",
    "Enter measuring-point correlations from :",
    "keyboard ?;previous data ?;correls.dat file ?;any file ?; ;-> covariance matrix ?",
    -1,
    -2,
    "correls.dat",
    " Enter file name : "};

std::string LastFolderFile(const std::string& name) { return "LAST/" + name; }

std::string UserDirFile(const std::string& user_dir, const std::string& name) {
  if (user_dir.empty()) return name;  // no directory named yet: the bare name, not one at the root
  if (user_dir.back() == '/' || user_dir.back() == '\\') return user_dir + name;
  return user_dir + "/" + name;
}

// Both references must outlive the menu, and a directory entered through it lands directly in the
// caller's string.
SourceMenu::SourceMenu(const SourceDialog& dialog, std::string& user_dir)
    : dialog_(dialog), user_dir_(user_dir), title_(dialog.first_title) {}

char SourceMenu::Ask() {
  const char answer =
      MessageBox(title_, dialog_.options, error_colours_ ? dialog_.error_code : dialog_.normal_code);
  keyboard_ = false;
  retry_ = false;
  file_name_ = dialog_.standard_file;
  switch (answer) {
    case '1':
      keyboard_ = true;
      break;
    case '2':
      file_name_ = LastFolderFile(dialog_.standard_file);
      break;
    case '3':
      if (user_dir_.empty()) {
        bool restart = false;
        EnterSourceDirectory(user_dir_, restart);
        if (restart) {
          retry_ = true;
          keyboard_ = true;
        }
      }
      file_name_ = UserDirFile(user_dir_, dialog_.standard_file);
      break;
    case '4': {
      HideMouse();
      crt::WriteLn(dialog_.file_prompt);
      ShowMouse();
      file_name_ = ReadTypedLine(255);
      NormalizeFileCase(file_name_);
      break;
    }
    default:
      // This leaves before the file check, so retry() is false and file_name() is merely the
      // standard name.
      return answer;  // "X" or an option of the stage's own
  }
  // A missing file is caught before anyone tries to read it: the pass becomes a retry, and
  // RepeatAsItWas drops any error text still in the title.
  if (!keyboard_ && !retry_ && !FileAvailable(file_name_)) {
    retry_ = true;
    keyboard_ = true;
  }
  if (retry_) RepeatAsItWas();
  return answer;
}

void SourceMenu::RepeatAsItWas() {
  title_ = dialog_.prompt;
  error_colours_ = false;
}

void SourceMenu::ReportError(const std::string& text) {
  title_ = text + ";" + dialog_.prompt;
  error_colours_ = true;
}

void SourceMenu::SameTitleInErrorColours() { error_colours_ = true; }

void SourceMenu::ReportOwnError(const std::string& text) {
  title_ = text;
  error_colours_ = true;
}
