#include "expr/eval_state.h"

#include <algorithm>

#include "expr/exec_form.h"

EvalVector XVector{};
EvalVector AVector{};
ResultSlotArray ResultSlots;
int MaxInstructionCount = 0;
std::array<CompiledFunction, kMaxFunctions + 1> CompiledFunctions;
std::array<IndexSet, kMaxFunctions + 1> FunctionParams;
std::array<UserFunction, kMaxFunctions + 1> UserFuncTable{};
constinit EvalContext MainEvalContext(XVector.data(), AVector.data(), ResultSlots.Data(), false);
bool& EvalError = MainEvalContext.Error;
int& CurrentFunction = MainEvalContext.Function;
int FunctionCount = 0;

void WorkerEvalContext::Reserve(int x_count, int a_count, int slot_count) {
  x_.assign(static_cast<size_t>(x_count) + 1, 0.0L);
  a_.assign(static_cast<size_t>(a_count) + 1, 0.0L);
  slots_.assign(static_cast<size_t>(slot_count) + 1, 0.0L);
  X = x_.data();
  A = a_.data();
  Slots = slots_.data();
  Error = false;
}

void AllocResultSlots() { ResultSlots.Resize(kMaxInstructions); }

void NoteCompiledFunction(int k) {
  if (k < 1 || k > kMaxFunctions) return;
  MaxInstructionCount = std::max(MaxInstructionCount, CompiledFunctions[k].Count);
  if (!ExecFormCurrent(CompiledFunctions[k])) BuildExecForm(CompiledFunctions[k]);
}

void CutResultSlots() { ResultSlots.Resize(MaxInstructionCount); }

void DiscardCompiledFunctions() {
  for (auto& f : CompiledFunctions) ReleaseCompiledFunction(f);
  ResultSlots.Resize(kMaxInstructions);
}
