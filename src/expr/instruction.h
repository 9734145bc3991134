// The compiled form of a user function: a list of instructions in prefix order
// (instruction 1 is the outermost operation, every operation nested in it has a
// higher number) and a pool of the numbers written in the text.
//
// Operands are referred to by kind and number, never by address, so a compiled
// function may be copied or moved and the vectors it reads may be resized
// without invalidating anything.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/float.h"

// Room of one function while it is compiled.
inline constexpr int kMaxInstructions = 1000;
inline constexpr int kMaxConstants = 1000;
// Number of user functions.
inline constexpr int kMaxFunctions = 20;

enum class OperandKind : uint8_t {
  kNone = 0,
  kResult,      // ResultSlots[index]: the result of instruction `index`
  kConstant,    // Constants[index].value of the function
  kCoordinate,  // XVector[index]: coordinate x_index
  kParameter,   // AVector[index]: parameter a_index
};

// Designates exactly one extended operand (or none).
struct OperandRef {
  OperandKind kind = OperandKind::kNone;
  int32_t index = 0;

  static constexpr OperandRef None() { return {}; }
  static constexpr OperandRef Result(int32_t j) { return {OperandKind::kResult, j}; }
  static constexpr OperandRef Constant(int32_t c) { return {OperandKind::kConstant, c}; }
  static constexpr OperandRef Coordinate(int32_t i) { return {OperandKind::kCoordinate, i}; }
  static constexpr OperandRef Parameter(int32_t p) { return {OperandKind::kParameter, p}; }
  constexpr bool IsNone() const { return kind == OperandKind::kNone; }
  friend constexpr bool operator==(const OperandRef&, const OperandRef&) = default;
};

// One slot of the constant pool: a number used as a real argument (value), or
// an integer argument (integer; value then holds the same number).
struct ConstantSlot {
  Extended value = 0.0L;
  int32_t integer = 0;

  static constexpr ConstantSlot Real(Extended v) { return {v, 0}; }
  static constexpr ConstantSlot Integer(int32_t n) { return {static_cast<Extended>(n), n}; }
};

// One operation. An operation with i integer and r real arguments uses the first
// i of IntArg1, IntArg2 and the first r of Arg1, Arg2, Arg3; the rest are none.
struct Instruction {
  uint8_t Opcode = 0;   // operation code 0..62 (op_codes.h)
  OperandRef Arg1;      // first real operand
  OperandRef Arg2;      // second real operand
  OperandRef Arg3;      // third real operand
  int32_t IntArg1 = 0;  // constant slot number of the first integer argument, 0 = none
  int32_t IntArg2 = 0;  // constant slot number of the second integer argument, 0 = none
};

// One instruction as the evaluators run it: the operation, each real operand
// as a kind and a number into the vector of its kind, the integer arguments
// as the primitives read them (the low 16 bits, signed).
struct ExecStep {
  uint8_t op = 0;  // an operation code, or kExecProductPower
  std::array<uint8_t, 3> kind{};  // OperandKind of Arg1..Arg3, or kExecPrevious
  int16_t n1 = 0, n2 = 0;         // integer arguments; the exponent of kExecProductPower
  std::array<int32_t, 3> index{};
};

// P(a, c) with c a constant integer 0 <= c < 13 in the text: the power is the
// product of c factors a, which is exactly what P computes for such an
// exponent (see PowerOp), decided once when the function is compiled.
inline constexpr uint8_t kExecProductPower = 255;
// An operand that is the result of instruction n + 1 (run just before n): a
// whole evaluation keeps it at hand; it is also result slot index.
inline constexpr uint8_t kExecPrevious = 5;

// How a step of a varying list takes its operands and gives its result when
// the list runs by itself: bit t (kReusePrevious << t) set when operand t is
// the result of the step listed just before, which is then at hand; with
// kReuseKeep the result goes into its slot (a step further on reads it, or it
// is the last and not step 1, whose value is the function's).
inline constexpr uint8_t kReusePrevious = 1;
inline constexpr uint8_t kReuseKeep = 8;

// The form the evaluators run, derived from Code and Constants (exec_form.h).
struct ExecForm {
  std::vector<ExecStep> steps;      // steps[n] for instruction n, 1..count
  std::vector<Extended> constants;  // constants[c]: the value of constant slot c
  int count = -1;                   // -1: not built
  const Instruction* code = nullptr;        // the Code it was built from
  const ConstantSlot* pool = nullptr;       // the Constants it was built from
  bool draws_random = false;        // RANDOM or RAND: the order of evaluations matters
  int max_coordinate = 0;           // the highest x_i and a_p addressed
  int max_parameter = 0;
  // For an element of X or A that a derivative varies: the instructions whose
  // value depends on it, highest number first; every RANDOM and RAND counts as
  // depending on every element, so its draws come in the same order as in a
  // whole evaluation. varying_x[i] for x_i (i <= max_coordinate), varying_a[p]
  // for a_p (p <= max_parameter), varying_other for any other element.
  std::vector<std::vector<int32_t>> varying_x, varying_a;
  std::vector<int32_t> varying_other;
  // For each of those lists, place by place: how its step takes its operands
  // and gives its result when the list runs by itself (kReuse...).
  std::vector<std::vector<uint8_t>> reuse_x, reuse_a;
  std::vector<uint8_t> reuse_other;

  // The instructions that depend on x_i or on a_p.
  const std::vector<int32_t>& VaryingX(int i) const {
    return i >= 1 && i <= max_coordinate ? varying_x[static_cast<size_t>(i)] : varying_other;
  }
  const std::vector<int32_t>& VaryingA(int p) const {
    return p >= 1 && p <= max_parameter ? varying_a[static_cast<size_t>(p)] : varying_other;
  }
  const std::vector<uint8_t>& ReuseX(int i) const {
    return i >= 1 && i <= max_coordinate ? reuse_x[static_cast<size_t>(i)] : reuse_other;
  }
  const std::vector<uint8_t>& ReuseA(int p) const {
    return p >= 1 && p <= max_parameter ? reuse_a[static_cast<size_t>(p)] : reuse_other;
  }
};

// One compiled user function. Code and Constants are 1-based (element 0 is
// unused): Code[1..Count], Constants[1..ConstCount]. Executing Code[Count] down
// to Code[1] computes every operand before it is used. Exec is derived from
// them when the compilation completes.
struct CompiledFunction {
  std::vector<Instruction> Code;
  int Count = 0;
  std::vector<ConstantSlot> Constants;
  int ConstCount = 0;
  ExecForm Exec;
};

// Empty storage for a compilation: room for exactly kMaxInstructions
// instructions and kMaxConstants constants, Count = 1, ConstCount = 0.
inline void PrepareCompiledFunction(CompiledFunction& f) {
  f.Code.assign(kMaxInstructions + 1, Instruction{});
  f.Constants.assign(kMaxConstants + 1, ConstantSlot{});
  f.Count = 1;
  f.ConstCount = 0;
  f.Exec = ExecForm{};
}

// After a compilation without error: cut the storage to Count instructions and
// ConstCount constants.
inline void TrimCompiledFunction(CompiledFunction& f) {
  f.Code.resize(static_cast<size_t>(f.Count) + 1);
  f.Code.shrink_to_fit();
  f.Constants.resize(static_cast<size_t>(f.ConstCount) + 1);
  f.Constants.shrink_to_fit();
}

// Releases a compiled function (it then has no instructions).
inline void ReleaseCompiledFunction(CompiledFunction& f) {
  f.Code.clear();
  f.Code.shrink_to_fit();
  f.Constants.clear();
  f.Constants.shrink_to_fit();
  f.Count = 0;
  f.ConstCount = 0;
  f.Exec = ExecForm{};
}
