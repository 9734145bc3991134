// The state shared by the compiled functions and everyone who evaluates them:
// the coordinate and parameter vectors, the result slots, the compiled
// functions, the evaluator table and the evaluation-error flag.
//
// Calling a compiled function k (in this order):
//   1. store x1..xd into XVector[1..d] and the parameters into AVector by
//      parameter number (at least those of FunctionParams[k]);
//   2. CurrentFunction = k;
//   3. EvalError is clear (callers clear it when their work starts);
//   4. value = UserFuncTable[k](XVector, AVector);
//   5. when EvalError is set, discard the value and stop the work.
// An arithmetic fault during the call (overflow, invalid operation, a division
// by zero no domain test caught) is raised by the call itself as RunTimeError
// 205, 207 or 200 (see evaluator.h).
#pragma once

#include <array>
#include <cstdint>

#include "expr/instruction.h"
#include "matrix/index_set.h"
#include "platform/float.h"
#include "platform/float_traits.h"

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

// Set by ReportDomainError; read by the evaluators, cleared by the callers.
extern bool EvalError;
// The number of the function being evaluated (the domain-error report names it).
extern int CurrentFunction;
// A copy of nf; the domain-error report shows the ordinal only when it is not 1.
extern int FunctionCount;

// Start-up: fills the primitive table (XVector and AVector are static and zero).
void InitEvalUnit();
// Start-up: ResultSlots with 1000 slots.
void AllocResultSlots();

// After a completed compilation of function k: MaxInstructionCount covers it.
void NoteCompiledFunction(int k);
// After a completed Func stage: ResultSlots cut to MaxInstructionCount slots.
void CutResultSlots();
// Releases every compiled function and sets ResultSlots back to 1000 slots.
void DiscardCompiledFunctions();
