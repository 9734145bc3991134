#include "expr/evaluator.h"

#include <cfenv>
#include <utility>

#include "expr/primitives.h"
#include "platform/run_time_error.h"

int EvaluationDepth = 0;

namespace {

constexpr int kFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

struct DepthGuard {
  DepthGuard() { ++EvaluationDepth; }
  ~DepthGuard() { --EvaluationDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

template <int... K>
constexpr std::array<UserFunction, kMaxFunctions + 1> MakeEntries(std::integer_sequence<int, K...>) {
  return {nullptr, &EvalUserFunc<K + 1>...};
}

constexpr std::array<UserFunction, kMaxFunctions + 1> kEntries =
    MakeEntries(std::make_integer_sequence<int, kMaxFunctions>{});

}  // namespace

Extended EvaluateFunction(int k) {
  if (k < 1 || k > kMaxFunctions) return ResultSlots[1];
  const CompiledFunction& f = CompiledFunctions[static_cast<size_t>(k)];
  int count = f.Count;
  if (count > static_cast<int>(f.Code.size()) - 1) count = static_cast<int>(f.Code.size()) - 1;
  if (count > kMaxInstructions) count = kMaxInstructions;

  // The caller's own fault flags are kept aside so that only the faults of
  // this evaluation are raised below (the common case has none: no cost).
  const bool caller_flags = std::fetestexcept(kFaults) != 0;
  std::fexcept_t saved{};
  if (caller_flags) {
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  {
    DepthGuard depth;
    const EvalFrame frame{f.Constants.data()};
    for (int n = count; n >= 1 && !EvalError; --n) {
      const Instruction& ins = f.Code[static_cast<size_t>(n)];
      ResultSlots[n] = PrimitiveTable[ins.Opcode](ins, frame);
    }
  }
  if (std::fetestexcept(kFaults) != 0) RaiseFloatFaults();
  if (caller_flags) std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  return ResultSlots[1];
}

UserFunction EvaluatorEntry(int k) { return (k >= 1 && k <= kMaxFunctions) ? kEntries[static_cast<size_t>(k)] : nullptr; }

void FillUserFuncTable() {
  for (int k = 1; k <= kMaxFunctions; ++k) UserFuncTable[static_cast<size_t>(k)] = kEntries[static_cast<size_t>(k)];
}

void InitEvalUnit() { FillPrimitiveTable(); }
