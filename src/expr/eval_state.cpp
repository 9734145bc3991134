/*
 * Holds the program-wide state in which user functions are evaluated and sizes the result slots.
 * The slots start at full room, each compiled function is noted to raise the largest instruction
 * count, and the slots are then cut to that count.
 */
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
// This and CurrentFunction are aliases: writing them changes the main context.
bool& EvalError = MainEvalContext.Error;
int& CurrentFunction = MainEvalContext.Function;
int FunctionCount = 0;

void WorkerEvalContext::Reserve(int x_count, int a_count, int slot_count) {
  // Four extended values fill 64 bytes, a cache line: each vector stands at
  // least that far from the others and from the ends of the storage.
  constexpr size_t kLine = 4;
  // Index 0 needs room too, hence count + 1, rounded up to a multiple of 4: 3 gives 4, 4 gives 8.
  auto lines = [](int count) { return (static_cast<size_t>(count) + 1 + kLine - 1) / kLine * kLine; };
  const size_t nx = lines(x_count), na = lines(a_count), ns = lines(slot_count);
  // Assigning may move the storage, so pointers taken from an earlier Reserve become invalid.
  storage_.assign(kLine + nx + kLine + na + kLine + ns + 2 * kLine, 0.0L);
  X = storage_.data() + kLine;
  A = X + nx + kLine;
  Slots = A + na + kLine;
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
