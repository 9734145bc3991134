// The report of a failure that ends a computation without results: a domain
// error inside a user function, a system that has no unique solution, a run
// that diverges. The program shows it on the screen (the display that the
// start-up installs: the falling tones and a box with the one option); while
// no display is installed a failure is shown nowhere, and the computation
// ends all the same. Main thread only.
#pragma once

#include <string>

class FailureDisplay {
 public:
  virtual ~FailureDisplay() = default;
  // Shows text (lines separated by ";") with the one answer `option` and
  // returns once the user has given it.
  virtual void Show(const std::string& text, const std::string& option) = 0;
};

// Makes `display` the one failures are shown on and answers the previous one
// (nullptr: none, the start).
FailureDisplay* InstallFailureDisplay(FailureDisplay* display);

// Shows the failure on the display installed now.
void ReportFailure(const std::string& text, const std::string& option);
