#include "platform/program_end.h"

#include <new>
#include <string>

#include "platform/base/exit_handler.h"
#include "platform/base/run_time_error.h"
#include "platform/crt.h"

void DefaultRunTimeReport(int code) {
  // On the bottom line of the whole screen: the fault may have left any window
  // (a single line, a box) in place, where the text could scroll out of sight.
  crt::Window(1, 1, crt::kScreenCols, crt::kScreenRows);
  crt::NormVideo();
  crt::GotoXY(1, crt::kScreenRows);
  crt::ClrEol();
  crt::Write("Runtime error " + std::to_string(code));
  while (crt::ReadKey().code != '\r') {
  }
}

namespace {

// Runs one report; a further fault or Ctrl+Break inside the report (or an
// orderly exit from it) only ends the report: the first fault decides the status.
int Report(const ExitHandler& handler, int code) {
  try {
    if (handler) {
      handler(code);
    } else {
      DefaultRunTimeReport(code);
    }
  } catch (const RunTimeError&) {
  } catch (const ProgramExit&) {
  } catch (const std::bad_alloc&) {
  }
  return code;
}

}  // namespace

int RunProgram(const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const RunTimeError& e) {
    return Report(e.Handler(), e.Code());
  } catch (const std::bad_alloc&) {
    return Report(CurrentExitHandler(), kHeapOverflow);
  }
}
