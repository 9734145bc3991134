/*
 * Reports a run-time error during a run in red and holds the screen until the user presses Enter.
 * The two public handlers differ in their texts: one names the function being evaluated, the other
 * speaks of a diverging iteration. Both open with BeginReport and end with FinishReport, which
 * needs the code again to tell a real error from code 0.
 */
#include "stages/run/run_error_handlers.h"

#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "expr/eval_state.h"
#include "platform/base/run_time_error.h"
#include "platform/crt.h"
#include "text/number_text.h"

namespace {

constexpr int kRed = 4;

// Either empty or ending in a blank, since the callers put it straight before the next word.
std::string FunctionPrefix() { return FunctionCount == 1 ? "" : OrdinalText(CurrentFunction) + " "; }

void BeginReport() {
  HideMouse();
  crt::TextColor(kRed);
  crt::WriteLn("                   Error!!!");
}

// The common end: tones and Enter for a real fault, then the last lines go.
void FinishReport(int code) {
  ShowMouse();
  // Code 0 brings neither tones nor a wait: the heading just written is cleared at once.
  if (code != 0) {
    PlaySignal(Melody::kFalling);
    // Other keys are read and dropped; only Enter goes on.
    while (crt::ReadKey().code != '\r') {
    }
  }
  ClearReportLines();
}

}  // namespace

void ReportEvaluationRunError(int code) {
  BeginReport();
  const std::string p = FunctionPrefix();
  switch (code) {
    case kDivisionByZero:
      crt::WriteLn(" Division by zero while calculating the " + p + "function value.");
      crt::Write(" Program terminated.  <Enter>");
      break;
    case kFloatOverflow:
      crt::WriteLn(" Floating point overflow while calculating the " + p + "function value.");
      crt::Write(" Program terminated.  <Enter>");
      break;
    case kInvalidFloatOp:
      crt::WriteLn(" Inappropriate argument of the elementary function");
      crt::WriteLn(" while calculating the " + p + "user function value.");
      crt::Write(" Program terminated.  <Enter>");
      break;
    case kCtrlBreak:
      crt::WriteLn(" Ctrl+Break iterruption.          <Enter>");
      break;
    case 0:
      break;
    default:
      crt::Write("Runtime error " + std::to_string(code) + ".  <Enter>");
      break;
  }
  FinishReport(code);
}

void ReportIterationRunError(int code) {
  BeginReport();
  switch (code) {
    case kDivisionByZero:
      crt::WriteLn(" Iteration divergent, program terminated.");
      crt::WriteLn(" Division by zero.    <Enter>");
      break;
    case kFloatOverflow:
      crt::WriteLn(" Iteration divergent, program terminated.");
      crt::WriteLn(" Floating point overflow.      <Enter>");
      break;
    case kInvalidFloatOp:
      crt::WriteLn(" Iteration divergent, program terminated.");
      crt::WriteLn(" Invalid floating point operation (sqrt, ln, round).    <Enter>");
      break;
    // Running out of memory has a text only here; the evaluation handler reports that code by its
    // number.
    case kHeapOverflow:
      crt::WriteLn(" Free memory is too little for the program.         <Enter>");
      break;
    case kCtrlBreak:
      crt::WriteLn(" Ctrl+Break iterruption.        <Enter>");
      break;
    case 0:
      break;
    default:
      crt::Write("          Runtime error " + std::to_string(code) + ".      <Enter>");
      break;
  }
  FinishReport(code);
}
