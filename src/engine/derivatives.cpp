/*
 * Connects the adaptive difference algorithm to two ways of evaluating: a UserFunction called on X
 * and A, or a VaryingEvaluation over a context. Each wrapper passes the varied element by
 * reference, so the algorithm moves it in place and restores it. The destination type decides
 * whether the error flag is looked at before storing.
 */
#include "engine/derivatives.h"

#include "matrix/float_fast.h"

using deriv_detail::Adaptive;


Extended AdaptiveDerivative(UserFunction F, EvalVector& X, EvalVector& A, Extended& element,
                            const Extended* step_row, bool* redone) {
  // The lambda captures the vectors by reference and so sees each trial value written through
  // element.
  return Adaptive([&] { return F(X, A); }, element, step_row, redone);
}

void DerivByCoordinate(UserFunction F, EvalVector& X, EvalVector& A, int k, Float& D,
                       const Extended* step_row) {
  const Extended deriv = AdaptiveDerivative(F, X, A, X[static_cast<size_t>(k)], step_row);
  D = EvalError ? Float(0.0L) : Float(deriv);
}

void DerivByCoordinate(UserFunction F, EvalVector& X, EvalVector& A, int k, Extended& D,
                       const Extended* step_row) {
  D = AdaptiveDerivative(F, X, A, X[static_cast<size_t>(k)], step_row);
}

void DerivByParameter(UserFunction F, EvalVector& X, EvalVector& A, int k, Float& D,
                      const Extended* step_row) {
  const Extended deriv = AdaptiveDerivative(F, X, A, A[static_cast<size_t>(k)], step_row);
  D = EvalError ? Float(0.0L) : Float(deriv);
}

void DerivByCoordinate(EvalContext& ctx, int f, int k, Float& D, const Extended* step_row,
                       const EvaluationBase* base) {
  VaryingEvaluation evaluate(ctx, f, false, k, base);
  const Extended deriv = Adaptive(evaluate, ctx.X[k], step_row, nullptr);
  float_fast::Store(D, ctx.Error ? 0.0L : deriv);
}

void DerivByCoordinate(EvalContext& ctx, int f, int k, Extended& D, const Extended* step_row,
                       const EvaluationBase* base) {
  VaryingEvaluation evaluate(ctx, f, false, k, base);
  // The extended result is stored even when ctx.Error is set, so the caller must test the flag
  // before using D.
  D = Adaptive(evaluate, ctx.X[k], step_row, nullptr);
}

void DerivByParameter(EvalContext& ctx, int f, int k, Float& D, const Extended* step_row,
                      const EvaluationBase* base) {
  // The flag true and the element ctx.A[k] belong together: the evaluation is told what varies
  // while Adaptive writes the trial values there.
  VaryingEvaluation evaluate(ctx, f, true, k, base);
  const Extended deriv = Adaptive(evaluate, ctx.A[k], step_row, nullptr);
  float_fast::Store(D, ctx.Error ? 0.0L : deriv);
}
