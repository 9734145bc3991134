// The evaluation state as start-up leaves it, for tests that compile and
// evaluate user functions.
#pragma once

#include <cfenv>

#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "platform/base/exit_handler.h"

// Resets everything the evaluators share: the primitive table, the result
// slots, no compiled function, the evaluator table, zero vectors, the error
// flag clear, function 1 of 1, exit code 0 and clear fault flags.
inline void ResetEvalState() {
  InitEvalUnit();
  AllocResultSlots();
  DiscardCompiledFunctions();
  MaxInstructionCount = 0;
  FillUserFuncTable();
  XVector.fill(0.0L);
  AVector.fill(0.0L);
  EvalError = false;
  CurrentFunction = 1;
  FunctionCount = 1;
  ExitCode = 0;
  std::feclearexcept(FE_ALL_EXCEPT);
}
