// Random function texts, with random numbers of coordinates and parameters,
// through the checks, the rewriting and the code generation. Every input must
// either compile into a well-formed instruction list or be refused with a
// message; anything else (a crash, a hang, a sanitizer report, a malformed
// list) is a finding.
//
// Input: byte 0 picks d, byte 1 picks r, byte 2 the source; the rest is the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "expr/code_gen.h"
#include "expr/function_text.h"
#include "expr/op_codes.h"

namespace {

[[noreturn]] void Finding(const char* what, const std::string& text) {
  std::fprintf(stderr, "finding: %s\ntext (%zu bytes): %s\n", what, text.size(), text.c_str());
  std::abort();
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The reference of one operand of instruction n: valid for its kind.
bool ValidRef(const OperandRef& ref, int n, const CompiledFunction& f, int d, int r, std::vector<int>& uses) {
  switch (ref.kind) {
    case OperandKind::kResult:
      if (ref.index <= n || ref.index > f.Count) return false;
      ++uses[static_cast<size_t>(ref.index)];
      return true;
    case OperandKind::kConstant: return ref.index >= 1 && ref.index <= f.ConstCount;
    case OperandKind::kCoordinate: return ref.index >= 1 && ref.index <= d;
    case OperandKind::kParameter: return ref.index >= 1 && ref.index <= r;
    default: return false;
  }
}

void CheckCompiled(const CompiledFunction& f, int d, int r, const std::string& text) {
  if (f.Count < 1 || f.Count > kMaxInstructions) Finding("instruction count out of range", text);
  if (f.ConstCount < 0 || f.ConstCount > kMaxConstants) Finding("constant count out of range", text);
  if (f.Code.size() != static_cast<size_t>(f.Count) + 1) Finding("code not cut to Count", text);
  if (f.Constants.size() != static_cast<size_t>(f.ConstCount) + 1) Finding("constants not cut", text);
  // Every instruction but the root is the operand of exactly one instruction
  // before it: the list is a tree in prefix order.
  std::vector<int> uses(static_cast<size_t>(f.Count) + 1, 0);
  for (int n = 1; n <= f.Count; ++n) {
    const Instruction& in = f.Code[static_cast<size_t>(n)];
    if (!IsDefinedOpCode(in.Opcode)) Finding("reserved operation code", text);
    if (in.Opcode == kOpIden && f.Count != 1) Finding("IDEN inside a call", text);
    const OperationInfo& op = kOperations[in.Opcode];
    const OperandRef* args[3] = {&in.Arg1, &in.Arg2, &in.Arg3};
    for (int k = 0; k < 3; ++k) {
      if (k < op.real_args) {
        if (!ValidRef(*args[k], n, f, d, r, uses)) Finding("invalid real operand", text);
      } else if (!args[k]->IsNone()) {
        Finding("operand beyond the argument count", text);
      }
    }
    const int32_t ints[2] = {in.IntArg1, in.IntArg2};
    const int32_t limit = in.Opcode == kOpRand ? 65535 : 32767;
    for (int k = 0; k < 2; ++k) {
      if (k < op.int_args) {
        if (ints[k] < 1 || ints[k] > f.ConstCount) Finding("invalid integer operand", text);
        const int32_t v = f.Constants[static_cast<size_t>(ints[k])].integer;
        if (v < 0 || v > limit) Finding("integer argument out of range", text);
      } else if (ints[k] != 0) {
        Finding("integer operand beyond the argument count", text);
      }
    }
  }
  for (int n = 2; n <= f.Count; ++n) {
    if (uses[static_cast<size_t>(n)] != 1) Finding("result slot not used exactly once", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Mostly small problems; now and then the largest, for four-digit references.
  const int d = data[0] == 255 ? 3276 : 1 + data[0] % 8;
  const int r = data[1] == 255 ? 6553 : data[1] % 12;
  FunctionTextSource source;
  source.from_keyboard = (data[2] & 1) == 0;
  source.file_name = source.from_keyboard ? "" : "C:\\WORK\\function.2";
  source.ordinal_prefix = (data[2] & 2) ? "2-nd " : "";
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);

  CompiledFunction f;
  const FunctionCompilation res = CompileFunctionText(text, d, r, source, f);
  for (int p : res.parameters) {
    if (p < 1 || p > r) Finding("parameter number out of range", text);
  }
  if (res.ok) {
    if (!res.message.empty()) Finding("compiled with a message", text);
    CheckCompiled(f, d, r, text);
  } else {
    if (res.message.empty()) Finding("refused without a message", text);
    if (!EndsWith(res.message, "function from:") && !EndsWith(res.message, "function from :")) {
      Finding("message does not ask for the function again", text);
    }
    if (f.Count != 0 || !f.Code.empty()) Finding("refused function not released", text);
  }
  return 0;
}
