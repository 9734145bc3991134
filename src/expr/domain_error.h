// The report of a domain error met while a user function is evaluated.
#pragma once

#include <string>

// Reports the failure (ReportFailure: on the screen the falling tones and a box)
//   "Error!!!;" + reason + ";while calculating the " + [ordinal + " "] +
//   "user function value."
// with the one option "Approximation interruption!" (the ordinal of
// CurrentFunction is shown when FunctionCount is not 1), then sets the Error of
// the context being evaluated (EvalError in the main context). In a context
// that defers its reports (ReportingContext) it only sets that context's
// Error. The exit handler in place is the same after the report as before it.
void ReportDomainError(const std::string& reason);

// The text of the report's box for a reason (without showing it).
std::string DomainErrorText(const std::string& reason);
