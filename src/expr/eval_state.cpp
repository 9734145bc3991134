#include "expr/eval_state.h"

#include <algorithm>

EvalVector XVector{};
EvalVector AVector{};
ResultSlotArray ResultSlots;
int MaxInstructionCount = 0;
std::array<CompiledFunction, kMaxFunctions + 1> CompiledFunctions;
std::array<IndexSet, kMaxFunctions + 1> FunctionParams;
std::array<UserFunction, kMaxFunctions + 1> UserFuncTable{};
bool EvalError = false;
int CurrentFunction = 0;
int FunctionCount = 0;

void AllocResultSlots() { ResultSlots.Resize(kMaxInstructions); }

void NoteCompiledFunction(int k) {
  if (k < 1 || k > kMaxFunctions) return;
  MaxInstructionCount = std::max(MaxInstructionCount, CompiledFunctions[k].Count);
}

void CutResultSlots() { ResultSlots.Resize(MaxInstructionCount); }

void DiscardCompiledFunctions() {
  for (auto& f : CompiledFunctions) ReleaseCompiledFunction(f);
  ResultSlots.Resize(kMaxInstructions);
}
