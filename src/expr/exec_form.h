// The form of a compiled function that the evaluators run (ExecForm in
// instruction.h), derived once from its instructions and constants when the
// compilation completes: operands as kind and number, integer arguments read,
// and a power with a small constant integer exponent turned into its products.
#pragma once

#include <array>
#include <cstdint>

#include "expr/elementary.h"
#include "expr/instruction.h"
#include "expr/op_codes.h"
#include "expr/primitives.h"

// Builds f.Exec from f.Code[1..Count] and f.Constants.
void BuildExecForm(CompiledFunction& f);

// True when f.Exec was built from f's instructions as they are now.
inline bool ExecFormCurrent(const CompiledFunction& f) {
  return f.Exec.count == f.Count && f.Exec.code == f.Code.data() && f.Exec.pool == f.Constants.data();
}

// One operation: those of the common arithmetic in place, every other one by
// its primitive (and then `called` is set); arg(t) is the value of real
// operand t.
template <class Arg>
[[gnu::always_inline]] inline Extended ApplyStep(uint8_t op, int16_t n1, int16_t n2, const Arg& arg, bool& called) {
  switch (op) {
    case kOpIden:
      return arg(0);
    case kOpNeg:
      return -arg(0);
    case kOpAdd:
      return arg(0) + arg(1);
    case kOpSub:
      return arg(0) - arg(1);
    case kOpMult:
      return arg(0) * arg(1);
    case kOpSqr: {
      const Extended v = arg(0);
      return v * v;
    }
    case kExecProductPower: {
      const Extended v = arg(0);
      return n1 == 2 ? ProductPower(v, 2) : ProductPower(v, n1);
    }
    case kOpPi:
      return kPi;
    case kOpDiv: {
      const Extended d = arg(1);
      if (d != 0) return arg(0) / d;
      break;  // its primitive reports the division by zero
    }
    default:
      break;
  }
  called = true;
  return PrimitiveTable[op](PrimArgs{arg(0), arg(1), arg(2), n1, n2});
}

// One step of a varying list bound to a context: its operands and its
// result slot as addresses in the context's vectors, and its kReuse flags.
struct BoundStep {
  std::array<const Extended*, 3> arg;
  Extended* result;
  int16_t n1, n2;
  uint8_t op;
  uint8_t reuse;
};

// Runs the steps s..end of a varying list in order while `error` is clear,
// each result at hand for the next step and into its slot where its kReuse
// flags say; answers the result of the last step run (0 for none). Only a
// primitive sets the error (a domain error).
[[gnu::always_inline]] inline Extended RunBoundSteps(const BoundStep* s, const BoundStep* end, const bool& error) {
  Extended value = 0.0L;
  if (error) return value;
  for (; s != end; ++s) {
    const Extended previous = value;
    bool called = false;
    value = ApplyStep(
        s->op, s->n1, s->n2,
        [s, previous](int t) { return (s->reuse >> t) & kReusePrevious ? previous : *s->arg[static_cast<size_t>(t)]; },
        called);
    if (s->reuse & kReuseKeep) *s->result = value;
    if (called && error) break;
  }
  return value;
}
