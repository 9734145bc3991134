// The primitive routines of the operation codes and the table the evaluators
// call them through.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/float.h"

// What a primitive is called with: the values of the instruction's real
// operands (0 for none) and its integer arguments as the low 16 bits of the
// stored integers, read as signed numbers (0 for none).
struct PrimArgs {
  Extended a1, a2, a3;
  int n1, n2;
};

using Primitive = Extended (*)(const PrimArgs& args);

// Indexed by operation code; every code without an operation (the reserved
// ones and 63..255) has a primitive that answers 0.
extern std::array<Primitive, 256> PrimitiveTable;

// Fills PrimitiveTable (InitEvalUnit calls it).
void FillPrimitiveTable();
