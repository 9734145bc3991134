#include "expr/domain_error.h"

#include "expr/eval_state.h"
#include "platform/base/failure_report.h"
#include "platform/base/run_time_error.h"
#include "text/number_text.h"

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

  // The exit handler of the run or the plot stays in place: the caller ends
  // its work on EvalError and removes its own handler as it leaves.
  ReportFailure(DomainErrorText(reason), "Approximation interruption!");
  context.Error = true;
}
