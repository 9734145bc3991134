/*
 * Puts progress digits and failure messages on the screen. A ScreenReports object installs both
 * displays when built and puts the previous ones back when destroyed, so it must outlive the work
 * that is to be shown.
 */
#include "stages/screen_reports.h"

#include <string_view>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/base/exit_handler.h"
#include "platform/crt.h"

bool ScreenProgress::ShowTicks(int count, int digit) {
  bool stop = false;
  for (int k = 0; k < count && crt::KeyPressed(); ++k) {
    const crt::Key key = crt::ReadKey();  // an extended key arrives whole, code 0
    // Enter (13), Esc (27), the blank (32) and extended keys (0) ask for a stop; letters and
    // digits are dropped.
    if (key.code < 33) stop = true;
  }
  const int x = crt::WhereX();
  const int y = crt::WhereY();
  const char c = static_cast<char>('0' + digit);
  crt::Write(std::string_view(&c, 1));
  // The next digit overwrites this one.
  crt::GotoXY(x, y);
  return stop;
}

void ScreenFailures::Show(const std::string& text, const std::string& option) {
  ExitCode = 200;  // the failure melody
  PlaySignal(Melody::kFalling);
  ExitCode = 0;
  MessageBox(text, option, 2);
}

ScreenReports::ScreenReports()
    : previous_progress_(InstallProgressDisplay(&progress_)), previous_failures_(InstallFailureDisplay(&failures_)) {}

ScreenReports::~ScreenReports() {
  InstallFailureDisplay(previous_failures_);
  InstallProgressDisplay(previous_progress_);
}
