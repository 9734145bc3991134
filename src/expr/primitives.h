// The primitive routines of the operation codes and the table the evaluators
// call them through.
#pragma once

#include <array>
#include <cstdint>

#include "expr/eval_state.h"
#include "expr/instruction.h"

// What a primitive needs besides its instruction: the constant pool of the
// function being evaluated.
struct EvalFrame {
  const ConstantSlot* constants;
};

using Primitive = Extended (*)(const Instruction& ins, const EvalFrame& frame);

// Indexed by operation code; every code without an operation (the reserved
// ones and 63..255) has a primitive that answers 0.
extern std::array<Primitive, 256> PrimitiveTable;

// The value an operand reference designates.
inline Extended OperandValue(const OperandRef& r, const EvalFrame& frame) {
  switch (r.kind) {
    case OperandKind::kResult:
      return ResultSlots[r.index];
    case OperandKind::kConstant:
      return frame.constants[r.index].value;
    case OperandKind::kCoordinate:
      return XVector[static_cast<size_t>(r.index)];
    case OperandKind::kParameter:
      return AVector[static_cast<size_t>(r.index)];
    case OperandKind::kNone:
      break;
  }
  return 0.0L;
}

// An integer argument as the primitives use it: the low 16 bits of the stored
// integer, read as a signed number (0 for none).
inline int IntArgument(int32_t slot, const EvalFrame& frame) {
  if (slot <= 0) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(frame.constants[slot].integer & 0xFFFF));
}

// Fills PrimitiveTable (InitEvalUnit calls it).
void FillPrimitiveTable();

// Greater than 0 while an evaluator runs.
extern int EvaluationDepth;
