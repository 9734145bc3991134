// The source menu that starts every data-entry stage: keyboard, the previous
// data in "LAST", the stage's standard file in the user directory, or any file.
#pragma once

#include <string>

// One row of the set-up's dialogs.
struct SourceDialog {
  std::string first_title;   // the text of the first pass
  std::string prompt;        // the text after a plain repeat
  std::string options;       // the ";"-separated option list
  int normal_code;           // message-box code of a normal pass
  int error_code;            // ... after a data error
  std::string standard_file; // e.g. "basedata.dat"
  std::string file_prompt;   // shown before a typed file name
};

extern const SourceDialog kBaseSourceDialog;
extern const SourceDialog kPointsSourceDialog;
extern const SourceDialog kUncertaintySourceDialog;
extern const SourceDialog kCorrelationSourceDialog;

// "LAST/" + name and the user directory's file of that name (the bare name
// while no user directory is named).
std::string LastFolderFile(const std::string& name);
std::string UserDirFile(const std::string& user_dir, const std::string& name);

// The state of a stage's source menu across its passes. A stage runs
//   for (;;) { answer = menu.Ask(); 'X': give up; menu.retry(): again;
//              keyboard() or read file_name(); on a data error ReportError,
//              on a typed "Repeat the stage ?" RepeatAsItWas; else done }
class SourceMenu {
 public:
  SourceMenu(const SourceDialog& dialog, std::string& user_dir);

  // Shows the menu and handles the common options: "1" keyboard, "2" the copy
  // in "LAST", "3" the standard file in the user directory (asking for the
  // directory first while none is named), "4" a typed file name. A missing
  // file or a restarted directory dialog sets retry() (the menu comes again
  // as it was). Answers the option's digit, "X" when the stage is given up.
  char Ask();

  bool keyboard() const { return keyboard_; }
  bool retry() const { return retry_; }
  const std::string& file_name() const { return file_name_; }

  // The next pass shows the prompt in the normal colours.
  void RepeatAsItWas();
  // The next pass shows text + ";" + the prompt in the error colours.
  void ReportError(const std::string& text);
  // The next pass shows the current title again, in the error colours.
  void SameTitleInErrorColours();
  // The next pass shows text as it stands (an error text that ends with its
  // own request for another source), in the error colours.
  void ReportOwnError(const std::string& text);

 private:
  const SourceDialog& dialog_;
  std::string& user_dir_;
  std::string title_;
  bool error_colours_ = false;
  bool keyboard_ = false;
  bool retry_ = false;
  std::string file_name_;
};
