#include "expr/evaluator.h"

#include <algorithm>
#include <cassert>
#include <cfenv>
#include <utility>

#include "expr/elementary.h"
#include "expr/exec_form.h"
#include "expr/op_codes.h"
#include "expr/primitives.h"
#include "matrix/parallel.h"
#include "platform/base/run_time_error.h"

namespace {

constexpr int kFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// The value of an operand that is none.
constexpr Extended kNoOperand[1] = {0.0L};

thread_local EvalContext* t_reporting = nullptr;

// Flags a context for the duration of one of its evaluations.
class Running {
 public:
  explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
  ~Running() { flag_ = false; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  bool& flag_;
};

// The deferring context whose evaluation runs on this thread.
class Reporting {
 public:
  explicit Reporting(EvalContext& c) { t_reporting = &c; }
  ~Reporting() { t_reporting = nullptr; }
  Reporting(const Reporting&) = delete;
  Reporting& operator=(const Reporting&) = delete;
};

// One step. base[kind] is the vector of each operand kind; with kPrevious
// the result of the step run just before is `previous`.
template <bool kPrevious>
[[gnu::always_inline]] inline Extended Step(const ExecStep& s, const Extended* const* base, Extended previous) {
  bool called = false;
  return ApplyStep(
      s.op, s.n1, s.n2,
      [&](int t) {
        const uint8_t kind = s.kind[static_cast<size_t>(t)];
        if (kPrevious && kind == kExecPrevious) return previous;
        return base[kind][s.index[static_cast<size_t>(t)]];
      },
      called);
}

// The vector of each operand kind of form e in a context.
struct OperandBase {
  const Extended* kind[6];
  OperandBase(const ExecForm& e, const Extended* x, const Extended* a, const Extended* slots)
      : kind{kNoOperand, slots, e.constants.data(), x, a, slots} {}
};

// Runs the steps from the last to the first (or those listed, highest first)
// while the context's error is clear; each result goes into the slot of its
// step. Answers slot 1 (kept at hand when step 1 ran last).
[[gnu::always_inline]] inline Extended Execute(const ExecForm& e, const Extended* x, const Extended* a,
                                              Extended* slots, const bool& error, const std::vector<int32_t>* only) {
  const OperandBase operands(e, x, a, slots);
  const Extended* const* base = operands.kind;
  const ExecStep* steps = e.steps.data();
  Extended value = 0.0L;
  int last = 0;
  if (only == nullptr) {
    for (int n = static_cast<int>(e.steps.size()) - 1; n >= 1 && !error; --n) {
      value = Step<true>(steps[n], base, value);
      slots[n] = value;
      last = n;
    }
  } else {
    for (const int32_t n : *only) {
      if (error) break;
      value = Step<false>(steps[n], base, 0.0L);
      slots[n] = value;
      last = n;
    }
  }
  return last == 1 && !error ? value : slots[1];
}

template <int... K>
constexpr std::array<UserFunction, kMaxFunctions + 1> MakeEntries(std::integer_sequence<int, K...>) {
  return {nullptr, &EvalUserFunc<K + 1>...};
}

constexpr std::array<UserFunction, kMaxFunctions + 1> kEntries =
    MakeEntries(std::make_integer_sequence<int, kMaxFunctions>{});

}  // namespace

DeferredReports::DeferredReports(EvalContext& ctx) : previous_(t_reporting) { t_reporting = &ctx; }
DeferredReports::~DeferredReports() { t_reporting = previous_; }

EvalContext& ReportingContext() { return t_reporting != nullptr ? *t_reporting : MainEvalContext; }

Extended EvalContext::Run(int k, const std::vector<int32_t>* only) {
  if (k < 1 || k > kMaxFunctions) return Slots[1];
  CompiledFunction& f = CompiledFunctions[static_cast<size_t>(k)];
  if (defers_reports_) {
    // Prepared on the main thread beforehand; a function that is not is
    // reported as failed work, which the caller then redoes in the main context.
    if (!ExecFormCurrent(f)) {
      Error = true;
      return Slots[1];
    }
    Reporting reporting(*this);
    return Execute(f.Exec, X, A, Slots, Error, only);
  }
  assert(!parallel::OnWorkerThread());
  if (!ExecFormCurrent(f)) BuildExecForm(f);

  // The caller's own fault flags are kept aside so that only the faults of
  // this evaluation are raised below (the common case has none: no cost).
  const bool caller_flags = std::fetestexcept(kFaults) != 0;
  std::fexcept_t saved{};
  if (caller_flags) {
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  Extended value;
  {
    Running running(evaluating_);
    value = Execute(f.Exec, X, A, Slots, Error, only);
  }
  if (std::fetestexcept(kFaults) != 0) RaiseFloatFaults();
  if (caller_flags) std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  return value;
}

Extended EvaluationBase::Take(EvalContext& ctx, int k) {
  assert(ctx.DefersReports());
  k_ = k;
  value_ = ctx.Evaluate(k);
  const size_t count = k >= 1 && k <= kMaxFunctions ? static_cast<size_t>(CompiledFunctions[static_cast<size_t>(k)].Count) : 0;
  // The copy keeps a cache line (four values) free at both ends: another
  // thread's base may stand next to it.
  slots_.resize(count + 1 + 8);
  std::copy(ctx.Slots, ctx.Slots + count + 1, slots_.begin() + 4);
  return value_;
}

void EvaluationBase::Restore(EvalContext& ctx) const { std::copy(slots_.begin() + 4, slots_.end() - 4, ctx.Slots); }

VaryingEvaluation::VaryingEvaluation(EvalContext& ctx, int k, bool parameter, int element,
                                     const EvaluationBase* base)
    : ctx_(ctx), k_(k), parameter_(parameter), element_(element), base_(base) {
  if (base_ == nullptr) return;
  assert(base_->Function() == k && ctx.DefersReports());
  const CompiledFunction& f = CompiledFunctions[static_cast<size_t>(k)];
  if (!ExecFormCurrent(f) || f.Exec.draws_random) {
    base_ = nullptr;  // evaluated as without a base (the caller fails the work)
    return;
  }
  form_ = &f.Exec;
  dependents_ = parameter_ ? &form_->VaryingA(element_) : &form_->VaryingX(element_);
  base_->Restore(ctx);

  // The dependent steps with their operands as addresses, for the whole series.
  const OperandBase operands(*form_, ctx.X, ctx.A, ctx.Slots);
  std::vector<BoundStep>& bound = ctx.bound_;
  if (bound.size() < dependents_->size()) bound.resize(dependents_->size());
  BoundStep* b = bound.data();
  const std::vector<uint8_t>& reuse = parameter_ ? form_->ReuseA(element_) : form_->ReuseX(element_);
  for (size_t j = 0; j < dependents_->size(); ++j) {
    const int32_t n = (*dependents_)[j];
    const ExecStep& s = form_->steps[static_cast<size_t>(n)];
    b->arg = {operands.kind[s.kind[0]] + s.index[0], operands.kind[s.kind[1]] + s.index[1],
              operands.kind[s.kind[2]] + s.index[2]};
    b->result = ctx.Slots + n;
    b->n1 = s.n1;
    b->n2 = s.n2;
    b->op = s.op;
    b->reuse = reuse[j];
    ++b;
  }
  bound_ = bound.data();
  bound_end_ = b;
  ends_at_one_ = !dependents_->empty() && dependents_->back() == 1;
  t_reporting = &ctx_;  // until the series ends
}

VaryingEvaluation::~VaryingEvaluation() {
  if (form_ != nullptr && ctx_.DefersReports()) t_reporting = nullptr;
}

Extended VaryingEvaluation::Other() {
  if (dependents_ == nullptr) {
    const Extended value = ctx_.Evaluate(k_);  // (makes the evaluators' form current)
    if (k_ < 1 || k_ > kMaxFunctions || !ExecFormCurrent(CompiledFunctions[static_cast<size_t>(k_)])) return value;
    form_ = &CompiledFunctions[static_cast<size_t>(k_)].Exec;
    dependents_ = parameter_ ? &form_->VaryingA(element_) : &form_->VaryingX(element_);
    return value;
  }
  if (!ctx_.DefersReports()) return ctx_.EvaluateAgain(k_, *dependents_);
  t_reporting = &ctx_;  // until the series ends
  return Execute(*form_, ctx_.X, ctx_.A, ctx_.Slots, ctx_.Error, dependents_);
}

Extended EvaluateFunction(int k) { return MainEvalContext.Run(k); }

void PrepareEvaluation(int k) {
  if (k < 1 || k > kMaxFunctions) return;
  CompiledFunction& f = CompiledFunctions[static_cast<size_t>(k)];
  if (!ExecFormCurrent(f)) BuildExecForm(f);
}

UserFunction EvaluatorEntry(int k) { return (k >= 1 && k <= kMaxFunctions) ? kEntries[static_cast<size_t>(k)] : nullptr; }

void FillUserFuncTable() {
  for (int k = 1; k <= kMaxFunctions; ++k) UserFuncTable[static_cast<size_t>(k)] = kEntries[static_cast<size_t>(k)];
}

void InitEvalUnit() { FillPrimitiveTable(); }
