// Numeric partial derivatives of a compiled user function: the adaptive
// fourth-order central difference used by the run and by the side-correlation
// statistics.
//
// The step is chosen in two stages. The fifth derivative is estimated from
// central differences with the working step h (at h, 2h and 3h); from it the
// step s that balances the truncation error of a fourth-order central
// difference against the rounding error of one evaluation (relative 1E-18) is
// derived, and the derivative is (8 E1 - E2) / 12s with E1, E2 the central
// differences at s and 2s. When the result and the plain central difference
// with h disagree by more than a factor 8, the step is chosen once more from
// the new slope. 11 evaluations, 15 when the step is chosen again.
//
// Arguments (all calls):
//   F         the evaluator (an entry of UserFuncTable); called as F(X, A).
//   X, A      XVector and AVector, loaded by the caller; only the varied
//             element changes during the call and is restored before return.
//   k         the varied element: coordinate number 1..d (ByCoordinate) or
//             parameter number (ByParameter, an entry of ParamList).
//   D         the destination; the Float form rounds the derivative once.
//   step_row  the element's step-table row (ExtMatrix::RowPtr): the four
//             values h, 2h, 3h, 2h^5, at step_row[0..3]; h must not be 0.
//
// EvalError is not tested here: the caller tests it after every derivative.
// While it is set the evaluator returns stale values, so the result has no
// meaning; the Float destination then receives 0 (a meaningless quotient must
// not overflow the store and turn the domain-error report into a crash).
#pragma once

#include "expr/eval_state.h"
#include "platform/float.h"

// D := dF/dX[k].
void DerivByCoordinate(UserFunction F, EvalVector& X, EvalVector& A, int k, Float& D,
                       const Extended* step_row);
// The same derivative kept in extended precision (no rounding to Float).
void DerivByCoordinate(UserFunction F, EvalVector& X, EvalVector& A, int k, Extended& D,
                       const Extended* step_row);

// D := dF/dA[k].
void DerivByParameter(UserFunction F, EvalVector& X, EvalVector& A, int k, Float& D,
                      const Extended* step_row);

// The algorithm itself on any element of X or A (which must be element k of X
// or A): the derivative in extended precision, the element restored. Answers
// in `redone` whether the step was chosen a second time.
Extended AdaptiveDerivative(UserFunction F, EvalVector& X, EvalVector& A, Extended& element,
                            const Extended* step_row, bool* redone = nullptr);
