// Exit handlers and the end of the program.
//
// A handler is installed for a scope (a run while it builds its equations, a
// plot for its duration). A RunTimeError remembers the handler that was in
// place where it was raised; ProgramMain's outermost frame then lets that
// handler report it (or writes "Runtime error " and the code when none was
// installed), and the program ends with a non-zero status.
#pragma once

#include <functional>

// The report of one handler: writes its text for the code, waits for Enter.
using ExitHandler = std::function<void(int code)>;

class ScopedExitHandler {
 public:
  explicit ScopedExitHandler(ExitHandler handler);
  ~ScopedExitHandler();
  ScopedExitHandler(const ScopedExitHandler&) = delete;
  ScopedExitHandler& operator=(const ScopedExitHandler&) = delete;

 private:
  ExitHandler previous_;
};

// The handler in place now (empty when none).
const ExitHandler& CurrentExitHandler();
// Replaces the handler in place without a scope (for reports that remove the
// handler, and put back the one they found); answers the previous one.
ExitHandler ExchangeExitHandler(ExitHandler handler);

// The run-time exit code (0 while nothing failed). Some reports set it to 200
// around their signal; it never decides anything else.
extern int ExitCode;

// Thrown to end the program in an orderly way with the given exit status
// (a confirmed Quit ends with 0). Caught by ProgramMain only.
struct ProgramExit {
  int status;
};
