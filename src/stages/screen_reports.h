// What the numerical core reports, shown on the screen: its progress ticks (a
// turning digit at the cursor, and the keys typed meanwhile, of which one
// below code 33 asks the iteration to stop) and its failures (the falling
// tones and a box with the one option).
#pragma once

#include <string>

#include "matrix/progress.h"
#include "platform/base/failure_report.h"

class ScreenProgress : public ProgressDisplay {
 public:
  // Takes the keys, then writes the digit at the cursor and leaves the cursor
  // where it was (also when the digit filled the last column of the window).
  bool ShowTicks(int count, int digit) override;
};

class ScreenFailures : public FailureDisplay {
 public:
  // The falling tones (with the run-time exit code 200 while they sound),
  // then the box with code 2 (Esc asks the quit question).
  void Show(const std::string& text, const std::string& option) override;
};

// Both installed for its lifetime; the displays found come back when it ends.
class ScreenReports {
 public:
  ScreenReports();
  ~ScreenReports();
  ScreenReports(const ScreenReports&) = delete;
  ScreenReports& operator=(const ScreenReports&) = delete;

 private:
  ScreenProgress progress_;
  ScreenFailures failures_;
  ProgressDisplay* previous_progress_;
  FailureDisplay* previous_failures_;
};
