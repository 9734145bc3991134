// Run-time errors: the faults that end the program with a numbered report.
#pragma once

#include <exception>
#include <string>

#include "platform/base/exit_handler.h"

// Codes of the faults the program reports itself.
enum RunTimeCode : int {
  kDivisionByZero = 200,
  kHeapOverflow = 203,
  kFloatOverflow = 205,
  kInvalidFloatOp = 207,
  kCtrlBreak = 255,
};

// Raised where a fault is found; the exit handler in place (see exit_handler.h)
// or the program's outermost frame turns it into the report.
class RunTimeError : public std::exception {
 public:
  explicit RunTimeError(int code);
  int Code() const noexcept { return code_; }
  // The exit handler that was in place where the fault was found (may be empty).
  const ExitHandler& Handler() const noexcept { return handler_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int code_;
  std::string text_;
  ExitHandler handler_;
};

// Raises the run-time error that matches the floating-point exception flags set
// since the last ClearFloatFaults(), if any (division by zero 200, overflow 205,
// invalid operation 207), and clears the flags.
void RaiseFloatFaults();
void ClearFloatFaults();
