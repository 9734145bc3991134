// The form of a compiled function that the evaluators run (ExecForm in
// instruction.h), derived once from its instructions and constants when the
// compilation completes: operands as kind and number, integer arguments read,
// and a power with a small constant integer exponent turned into its products.
#pragma once

#include "expr/instruction.h"

// Builds f.Exec from f.Code[1..Count] and f.Constants.
void BuildExecForm(CompiledFunction& f);

// True when f.Exec was built from f's instructions as they are now.
inline bool ExecFormCurrent(const CompiledFunction& f) {
  return f.Exec.count == f.Count && f.Exec.code == f.Code.data() && f.Exec.pool == f.Constants.data();
}
