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
//   ctx, f    or: the evaluation context whose X and A are used, and the
//             function number f (evaluated as ctx.Evaluate(f)).
//   k         the varied element: coordinate number 1..d (ByCoordinate) or
//             parameter number (ByParameter, an entry of ParamList).
//   D         the destination; the Float form rounds the derivative once.
//   step_row  the element's step-table row (ExtMatrix::RowPtr): the four
//             values h, 2h, 3h, 2h^5, at step_row[0..3]; h must not be 0.
//
// The error flag (EvalError, or ctx.Error) is not tested here: the caller
// tests it after every derivative. While it is set the evaluator returns
// stale values, so the result has no meaning; the Float destination then
// receives 0 (a meaningless quotient must not overflow the store and turn the
// domain-error report into a crash).
#pragma once

#include <cmath>

#include "engine/fifth_root.h"
#include "expr/eval_state.h"
#include "platform/base/float.h"

// D := dF/dX[k].
void DerivByCoordinate(UserFunction F, EvalVector& X, EvalVector& A, int k, Float& D,
                       const Extended* step_row);
// The same derivative kept in extended precision (no rounding to Float).
void DerivByCoordinate(UserFunction F, EvalVector& X, EvalVector& A, int k, Extended& D,
                       const Extended* step_row);

// D := dF/dA[k].
void DerivByParameter(UserFunction F, EvalVector& X, EvalVector& A, int k, Float& D,
                      const Extended* step_row);

// The same three in an evaluation context, of function f; with a base (of
// f at the same point, in the same context: EvaluationBase) the trial points
// start from it.
void DerivByCoordinate(EvalContext& ctx, int f, int k, Float& D, const Extended* step_row,
                       const EvaluationBase* base = nullptr);
void DerivByCoordinate(EvalContext& ctx, int f, int k, Extended& D, const Extended* step_row,
                       const EvaluationBase* base = nullptr);
void DerivByParameter(EvalContext& ctx, int f, int k, Float& D, const Extended* step_row,
                      const EvaluationBase* base = nullptr);

// The algorithm itself on any element of X or A (which must be element k of X
// or A): the derivative in extended precision, the element restored. Answers
// in `redone` whether the step was chosen a second time.
Extended AdaptiveDerivative(UserFunction F, EvalVector& X, EvalVector& A, Extended& element,
                            const Extended* step_row, bool* redone = nullptr);

namespace deriv_detail {

// Relative precision of one evaluation (the rounding-error estimate).
inline constexpr Extended kEvalPrecision = 1E-18L;
// The step when the error estimate is exactly 0 is h divided by this.
inline constexpr Extended kStepFloorDivisor = 1E15L;
// The step is chosen again when one estimate exceeds this times the other.
inline constexpr Extended kDisagreement = 8.0L;

// Puts the varied element back however the call ends.
class RestoreOnExit {
 public:
  RestoreOnExit(Extended& element, Extended value) : element_(element), value_(value) {}
  ~RestoreOnExit() { element_ = value_; }
  RestoreOnExit(const RestoreOnExit&) = delete;
  RestoreOnExit& operator=(const RestoreOnExit&) = delete;

 private:
  Extended& element_;
  Extended value_;
};

// The algorithm with the evaluation as a callable: evaluate() is the
// function's value at the vectors as they are.
template <class Evaluate>
Extended Adaptive(Evaluate&& evaluate, Extended& element, const Extended* step_row, bool* redone) {
  const Extended x0 = element;
  RestoreOnExit restore(element, x0);
  const Extended h = step_row[0];
  const Extended h2 = step_row[1];
  const Extended h3 = step_row[2];
  const Extended h5 = step_row[3];

  // V(t): the element at t, the function's value there. Each difference
  // evaluates its upper point first.
  auto V = [&](Extended t) {
    element = t;
    return evaluate();
  };
  auto Difference = [&](Extended step) {
    const Extended upper = V(x0 + step);
    const Extended lower = V(x0 - step);
    return upper - lower;
  };

  const Extended d1 = Difference(h);
  const Extended d2 = Difference(h2);
  const Extended d3 = Difference(h3);
  // The value at the point itself: an evaluation that has it at hand (from a
  // base) gives it without evaluating.
  const Extended f0 = [&] {
    if constexpr (requires { evaluate.AtPoint(); }) {
      element = x0;
      return evaluate.AtPoint();
    } else {
      return V(x0);
    }
  }();
  const Extended g = d1 / h2;                        // plain central difference
  const Extended q = (d3 - 4.0L * d2 + 5.0L * d1) / h5;  // fifth derivative

  // Step from a slope estimate, then the fourth-order difference with it.
  auto FourthOrder = [&](Extended slope) __attribute__((always_inline)) {
    Extended s;
    if (q == 0.0L) {
      s = h;
    } else {
      Extended t;
      if (x0 != 0.0L) {
        t = kEvalPrecision * (std::fabs(f0) + (std::fabs(x0) + h) * std::fabs(slope)) /
            std::fabs(q);
      } else {
        t = kEvalPrecision * std::fabs(f0) / std::fabs(q);
      }
      s = t == 0.0L ? h / kStepFloorDivisor : FifthRoot(t);
    }
    const Extended e1 = Difference(s);
    const Extended e2 = Difference(s + s);
    return (e1 - 0.125L * e2) / s / 1.5L;
  };

  Extended deriv = FourthOrder(g);
  const Extended ag = std::fabs(g);
  const Extended ad = std::fabs(deriv);
  const bool again = ag > ad ? ag > kDisagreement * ad : ad > kDisagreement * ag;
  if (again) deriv = FourthOrder(deriv);
  if (redone != nullptr) *redone = again;
  return deriv;
}

}  // namespace deriv_detail
