// The twenty evaluators of the compiled functions.
//
// Evaluator k runs CompiledFunctions[k] from its last instruction to its first,
// each result stored in the result slot of the same number, and returns slot 1.
// While the context's Error is set nothing more is executed (an evaluation
// that starts with it set runs nothing and returns slot 1 as it was).
//
// Arithmetic faults in the main context: the evaluator keeps the
// floating-point exception flags the caller had, evaluates with clear flags,
// and after the evaluation raises RunTimeError 200 (division by zero), 205
// (overflow) or 207 (invalid operation) for a fault raised during it, before
// the caller sees the value; the caller's flags are put back when nothing
// failed. A caller that installed an exit handler thus gets the error with
// that handler in place. A deferring context (WorkerEvalContext) leaves the
// flags alone: its caller tests them once for a batch of evaluations.
#pragma once

#include "expr/eval_state.h"

// Evaluates CompiledFunctions[k] (k = 1..20) in the main context.
Extended EvaluateFunction(int k);

// The entry points EvalUserFunc1 .. EvalUserFunc20 (the main context).
template <int K>
Extended EvalUserFunc(EvalVector& /*X*/, EvalVector& /*A*/) {
  static_assert(K >= 1 && K <= kMaxFunctions);
  return EvaluateFunction(K);
}

// Entry k of the evaluator table (nullptr outside 1..20).
UserFunction EvaluatorEntry(int k);
// UserFuncTable[k] := EvaluatorEntry(k) for k = 1..20.
void FillUserFuncTable();

// While it lives, a domain error reported on this thread is noted in ctx
// (a context that defers its reports), as during ctx's own evaluations.
class DeferredReports {
 public:
  explicit DeferredReports(EvalContext& ctx);
  ~DeferredReports();
  DeferredReports(const DeferredReports&) = delete;
  DeferredReports& operator=(const DeferredReports&) = delete;

 private:
  EvalContext* previous_;
};

// Makes the evaluators' form of function k current (a function installed by
// hand gets it on its first evaluation in the main context; work on other
// threads needs it beforehand). Main thread only.
void PrepareEvaluation(int k);
