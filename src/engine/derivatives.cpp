#include "engine/derivatives.h"

#include <cmath>

namespace {

// Relative precision of one evaluation (the rounding-error estimate).
constexpr Extended kEvalPrecision = 1E-18L;
// The step when the error estimate is exactly 0 is h divided by this.
constexpr Extended kStepFloorDivisor = 1E15L;
// The step is chosen again when one estimate exceeds this times the other.
constexpr Extended kDisagreement = 8.0L;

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

}  // namespace

Extended AdaptiveDerivative(UserFunction F, EvalVector& X, EvalVector& A, Extended& element,
                            const Extended* step_row, bool* redone) {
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
    return F(X, A);
  };
  auto Difference = [&](Extended step) {
    const Extended upper = V(x0 + step);
    const Extended lower = V(x0 - step);
    return upper - lower;
  };

  const Extended d1 = Difference(h);
  const Extended d2 = Difference(h2);
  const Extended d3 = Difference(h3);
  const Extended f0 = V(x0);
  const Extended g = d1 / h2;                        // plain central difference
  const Extended q = (d3 - 4.0L * d2 + 5.0L * d1) / h5;  // fifth derivative

  // Step from a slope estimate, then the fourth-order difference with it.
  auto FourthOrder = [&](Extended slope) {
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
      s = t == 0.0L ? h / kStepFloorDivisor : std::exp(0.2L * std::log(t));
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
