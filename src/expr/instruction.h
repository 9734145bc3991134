// The compiled form of a user function: a list of instructions in prefix order
// (instruction 1 is the outermost operation, every operation nested in it has a
// higher number) and a pool of the numbers written in the text.
//
// Operands are referred to by kind and number, never by address, so a compiled
// function may be copied or moved and the vectors it reads may be resized
// without invalidating anything.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/float.h"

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

// One compiled user function. Code and Constants are 1-based (element 0 is
// unused): Code[1..Count], Constants[1..ConstCount]. Executing Code[Count] down
// to Code[1] computes every operand before it is used.
struct CompiledFunction {
  std::vector<Instruction> Code;
  int Count = 0;
  std::vector<ConstantSlot> Constants;
  int ConstCount = 0;
};

// Empty storage for a compilation: room for exactly kMaxInstructions
// instructions and kMaxConstants constants, Count = 1, ConstCount = 0.
inline void PrepareCompiledFunction(CompiledFunction& f) {
  f.Code.assign(kMaxInstructions + 1, Instruction{});
  f.Constants.assign(kMaxConstants + 1, ConstantSlot{});
  f.Count = 1;
  f.ConstCount = 0;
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
}
