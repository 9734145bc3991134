#include "engine/derivatives.h"

using deriv_detail::Adaptive;

namespace {

// Function f in ctx while element k of X or A varies: the first time a whole
// evaluation, then only the instructions that depend on that element (the
// other slots keep the values they have for every trial point).
class VaryingEvaluation {
 public:
  VaryingEvaluation(EvalContext& ctx, int f, bool parameter, int k)
      : ctx_(ctx), f_(f), parameter_(parameter), k_(k) {}

  Extended operator()() {
    if (dependents_ != nullptr) return ctx_.EvaluateAgain(f_, *dependents_);
    const Extended value = ctx_.Evaluate(f_);  // also makes the evaluators' form current
    const ExecForm& e = CompiledFunctions[static_cast<size_t>(f_)].Exec;
    dependents_ = parameter_ ? &e.VaryingA(k_) : &e.VaryingX(k_);
    return value;
  }

 private:
  EvalContext& ctx_;
  const int f_;
  const bool parameter_;
  const int k_;
  const std::vector<int32_t>* dependents_ = nullptr;
};

}  // namespace

Extended AdaptiveDerivative(UserFunction F, EvalVector& X, EvalVector& A, Extended& element,
                            const Extended* step_row, bool* redone) {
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

void DerivByCoordinate(EvalContext& ctx, int f, int k, Float& D, const Extended* step_row) {
  VaryingEvaluation evaluate(ctx, f, false, k);
  const Extended deriv = Adaptive(evaluate, ctx.X[k], step_row, nullptr);
  D = ctx.Error ? Float(0.0L) : Float(deriv);
}

void DerivByCoordinate(EvalContext& ctx, int f, int k, Extended& D, const Extended* step_row) {
  VaryingEvaluation evaluate(ctx, f, false, k);
  D = Adaptive(evaluate, ctx.X[k], step_row, nullptr);
}

void DerivByParameter(EvalContext& ctx, int f, int k, Float& D, const Extended* step_row) {
  VaryingEvaluation evaluate(ctx, f, true, k);
  const Extended deriv = Adaptive(evaluate, ctx.A[k], step_row, nullptr);
  D = ctx.Error ? Float(0.0L) : Float(deriv);
}
