// The state shared by the compiled functions and everyone who evaluates them:
// the coordinate and parameter vectors, the result slots, the compiled
// functions, the evaluator table and the evaluation-error flag.
//
// An evaluation works in an EvalContext: the vectors it reads (coordinates X,
// parameters A), the result slots it writes, its error flag and the number of
// the function being evaluated. The main context is the program's own: its
// vectors are XVector, AVector and ResultSlots, its flag is EvalError and its
// function number CurrentFunction, so code written against those names works
// on it. Further contexts (WorkerEvalContext) let evaluations run side by side
// on other threads.
//
// Calling a compiled function k in the main context (in this order):
//   1. store x1..xd into XVector[1..d] and the parameters into AVector by
//      parameter number (at least those of FunctionParams[k]);
//   2. CurrentFunction = k;
//   3. EvalError is clear (callers clear it when their work starts);
//   4. value = UserFuncTable[k](XVector, AVector);
//   5. when EvalError is set, discard the value and stop the work.
// The same through the context: ctx.X[..], ctx.A[..], value = ctx.Evaluate(k)
// (which sets ctx.Function), then test ctx.Error.
// An arithmetic fault during a call in the main context (overflow, invalid
// operation, a division by zero no domain test caught) is raised by the call
// itself as RunTimeError 205, 207 or 200 (see evaluator.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "expr/exec_form.h"
#include "expr/instruction.h"
#include "matrix/index_set.h"
#include "platform/base/float.h"
#include "platform/base/float_traits.h"

// Extended vectors 1..MaxParams (element 0 unused).
using EvalVector = std::array<Extended, MaxParams + 1>;

// XVector[i] is coordinate x_i of the point being evaluated (1..d used);
// AVector[p] is parameter a_p by parameter number (1..r used).
extern EvalVector XVector;
extern EvalVector AVector;

// The shared result slots: slot j holds the result of instruction j of the
// function evaluated last. The storage never moves and never allocates; Size()
// is the logical size (1000 at start-up, MaxInstructionCount after a Func stage).
class ResultSlotArray {
 public:
  Extended& operator[](int j) { return slots_[static_cast<size_t>(j)]; }
  const Extended& operator[](int j) const { return slots_[static_cast<size_t>(j)]; }
  constexpr Extended* Data() { return slots_.data(); }
  int Size() const { return size_; }
  // Sets the logical size (clamped to 0..kMaxInstructions); values are kept.
  void Resize(int n) { size_ = n < 0 ? 0 : (n > kMaxInstructions ? kMaxInstructions : n); }

 private:
  std::array<Extended, kMaxInstructions + 1> slots_{};
  int size_ = kMaxInstructions;
};
extern ResultSlotArray ResultSlots;

// The largest Count of any function compiled since start-up (never lowered).
extern int MaxInstructionCount;

// CompiledFunctions[k] for k = 1..20 (element 0 unused).
extern std::array<CompiledFunction, kMaxFunctions + 1> CompiledFunctions;

// FunctionParams[k]: the parameter numbers function k mentions (k = 1..20),
// filled when the function is compiled.
extern std::array<IndexSet, kMaxFunctions + 1> FunctionParams;

// An evaluator entry: evaluates its compiled function. X and A are accepted and
// not read (the instructions address XVector and AVector directly).
using UserFunction = Extended (*)(EvalVector& X, EvalVector& A);
// UserFuncTable[k] evaluates CompiledFunctions[k], k = 1..20; filled at start-up
// (FillUserFuncTable in evaluator.h).
extern std::array<UserFunction, kMaxFunctions + 1> UserFuncTable;

// The vectors, the result slots and the flags of one line of evaluations.
// Evaluations never nest, and one context is used by one thread at a time.
class EvalContext {
 public:
  // X[1..] the coordinates, A[1..] the parameters by number, slots[1..] the
  // result slots. A deferring context does not report a domain error: it only
  // sets Error, and its evaluations leave the fault flags to the caller.
  constexpr EvalContext(Extended* x, Extended* a, Extended* slots, bool defers_reports)
      : X(x), A(a), Slots(slots), defers_reports_(defers_reports) {}
  EvalContext(const EvalContext&) = delete;
  EvalContext& operator=(const EvalContext&) = delete;

  Extended* X;
  Extended* A;
  Extended* Slots;
  // Set by a domain error; the evaluators then skip their work; the callers clear it.
  bool Error = false;
  // The number of the function being evaluated (the domain-error report names it).
  int Function = 0;

  // Evaluates CompiledFunctions[k] at X and A (k = 1..20): Function := k, then Run(k).
  Extended Evaluate(int k) {
    Function = k;
    return Run(k);
  }
  // The same without setting Function (the contract of the evaluator table).
  Extended Run(int k) { return Run(k, nullptr); }
  // Function k again after one element of X or A changed, when the last
  // evaluation of this context was function k with every other element as it
  // is now: only the instructions that depend on that element are run
  // (ExecForm::VaryingX, VaryingA); every other result slot already holds its
  // value. The same value, report and fault as a whole evaluation.
  Extended EvaluateAgain(int k, const std::vector<int32_t>& dependents) {
    Function = k;
    return Run(k, &dependents);
  }

  bool DefersReports() const { return defers_reports_; }
  // True while an evaluation of this context runs.
  bool Evaluating() const { return evaluating_; }

 private:
  Extended Run(int k, const std::vector<int32_t>* only);

  friend class VaryingEvaluation;
  bool defers_reports_;
  bool evaluating_ = false;
  std::vector<BoundStep> bound_;  // the steps of the current VaryingEvaluation from a base
};

// The program's context: XVector, AVector, ResultSlots, EvalError and
// CurrentFunction are its members. It reports domain errors, and every
// evaluation raises its own arithmetic faults.
extern EvalContext MainEvalContext;

// Set by ReportDomainError; read by the evaluators, cleared by the callers
// (the main context's Error).
extern bool& EvalError;
// The number of the function being evaluated (the main context's Function).
extern int& CurrentFunction;

// A context with vectors of its own, for evaluations on another thread. It
// defers its reports: a domain error sets Error and nothing else, and the
// caller tests the fault flags of its thread itself; work that failed is
// redone in the main context, which reports as always.
//
// What one thread writes for every evaluation (the flags, the vectors, the
// slots) shares no cache line with another thread's context.
class alignas(64) WorkerEvalContext : public EvalContext {
 public:
  WorkerEvalContext() : EvalContext(nullptr, nullptr, nullptr, true) {}
  // Room for what the given functions address: coordinates 1..x_count,
  // parameters 1..a_count, their result slots; every value 0.
  void Reserve(int x_count, int a_count, int slot_count);

 private:
  std::vector<Extended> storage_;  // X, A and the slots, each between lines of its own
};

// The context whose evaluation runs on this thread when it defers its
// reports, else the main context: the one a domain error belongs to.
EvalContext& ReportingContext();

// A whole evaluation of function k in a deferring context at a point, kept:
// its value and its result slots. The derivatives at that point then start
// their trial points from those slots, and the point itself has that value
// without an evaluation (VaryingEvaluation::AtPoint).
class alignas(64) EvaluationBase {
 public:
  // Evaluates function k in ctx (which defers its reports) and keeps it.
  Extended Take(EvalContext& ctx, int k);
  int Function() const { return k_; }
  Extended Value() const { return value_; }
  // Puts the kept result slots back into ctx.
  void Restore(EvalContext& ctx) const;

 private:
  int k_ = 0;
  Extended value_ = 0;
  std::vector<Extended> slots_;
};

// The evaluations of function k in a context while element `element` of X
// (or of A) varies, as at the trial points of a numeric derivative: the first
// a whole evaluation (Evaluate), the others of the instructions that depend
// on that element (EvaluateAgain). A deferring context runs the others
// without looking the function up again. From a base (taken of the same
// function at the same point, in the same context) every one is of the
// dependent instructions only, bound to the context once for the series; a
// result that only the next of them reads is handed on, not stored (kReuse
// flags), so after the series the slots of the dependent instructions hold
// no particular values.
class VaryingEvaluation {
 public:
  VaryingEvaluation(EvalContext& ctx, int k, bool parameter, int element, const EvaluationBase* base = nullptr);
  ~VaryingEvaluation();
  VaryingEvaluation(const VaryingEvaluation&) = delete;
  VaryingEvaluation& operator=(const VaryingEvaluation&) = delete;

  // The function's value at X and A as they are now.
  Extended operator()() {
    if (base_ == nullptr) return Other();
    const Extended value = RunBoundSteps(bound_, bound_end_, ctx_.Error);
    return ends_at_one_ && !ctx_.Error ? value : ctx_.Slots[1];
  }
  // The same with the element at the point of the base: the base's value
  // without an evaluation (the same bits: nothing else changed, and a
  // function that draws random numbers is not kept so).
  Extended AtPoint() { return base_ != nullptr ? base_->Value() : (*this)(); }

 private:
  // Without a base: the first a whole evaluation, the others of the dependent steps.
  Extended Other();

  EvalContext& ctx_;
  const int k_;
  const bool parameter_;
  const int element_;
  const ExecForm* form_ = nullptr;
  const std::vector<int32_t>* dependents_ = nullptr;
  const EvaluationBase* base_;
  // From a base: the dependent steps bound to the context, and whether the
  // last of them is step 1 (its value then is the function's).
  const BoundStep* bound_ = nullptr;
  const BoundStep* bound_end_ = nullptr;
  bool ends_at_one_ = false;
};

// A copy of nf; the domain-error report shows the ordinal only when it is not 1.
extern int FunctionCount;

// Start-up: fills the primitive table (XVector and AVector are static and zero).
void InitEvalUnit();
// Start-up: ResultSlots with 1000 slots.
void AllocResultSlots();

// After a completed compilation of function k: MaxInstructionCount covers it,
// and the evaluators' form of it is current.
void NoteCompiledFunction(int k);
// After a completed Func stage: ResultSlots cut to MaxInstructionCount slots.
void CutResultSlots();
// Releases every compiled function and sets ResultSlots back to 1000 slots.
void DiscardCompiledFunctions();
