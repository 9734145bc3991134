// The outermost frame of the program: runs its body and turns the ways the
// program can end into an exit status.
#pragma once

#include <functional>

// Runs body and answers the program's exit status:
// - ProgramExit{status}: status (a confirmed Quit ends with 0);
// - RunTimeError: the handler in place where it was raised reports it, or,
//   without one, "Runtime error <code>" is written on the screen and Enter is
//   awaited; answers the code (never 0, so a fault is not reported as success);
// - std::bad_alloc: reported as run-time error 203 (heap overflow) by the
//   handler in place now, or the default report.
// A body that returns normally answers 0. Nothing else is caught: in tests the
// headless ScriptExhausted passes through.
int RunProgram(const std::function<void()>& body);

// The report of a run-time error when no exit handler is installed.
void DefaultRunTimeReport(int code);
