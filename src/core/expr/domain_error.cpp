#include "core/expr/domain_error.h"

#include "console/console.h"
#include "console/message_box.h"
#include "core/expr/eval_state.h"
#include "base/exit_handler.h"
#include "base/run_time_error.h"

std::string DomainErrorText(const std::string& reason) {
  const std::string prefix = FunctionCount == 1 ? std::string() : OrdinalText(CurrentFunction) + " ";
  return "Error!!!;" + reason + ";while calculating the " + prefix + "user function value.";
}

void ReportDomainError(const std::string& reason) {
  EvalContext& context = ReportingContext();
  // A context that defers its reports only notes the error: its caller redoes
  // the work in the main context, which reports it.
  if (context.DefersReports()) {
    context.Error = true;
    return;
  }
  // An arithmetic fault earlier in this evaluation comes first: it would have
  // ended the evaluation before this operation was reached.
  if (context.Evaluating()) RaiseFloatFaults();

  const std::string text = DomainErrorText(reason);
  ExitCode = 200;  // the failure melody
  PlaySignal(Melody::kFalling);
  ExitCode = 0;

  // The exit handler of the run or the plot stays in place: the caller ends
  // its work on EvalError and removes its own handler as it leaves.
  if (MessageBox(text, "Approximation interruption!", 2) == '1') context.Error = true;
}
