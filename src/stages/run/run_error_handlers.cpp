#include "stages/run/run_error_handlers.h"

#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "expr/eval_state.h"
#include "platform/crt.h"
#include "stages/run_error_texts.h"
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
  WriteRunErrorLines(RunErrorReport(ErrorPlace::kEvaluation, code, FunctionPrefix()), false);
  FinishReport(code);
}

void ReportIterationRunError(int code) {
  BeginReport();
  WriteRunErrorLines(RunErrorReport(ErrorPlace::kIteration, code, ""), false);
  FinishReport(code);
}
