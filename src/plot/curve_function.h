// The fitted function k of a plot as a function of the point (x1, x2): the one
// place where the curve tracer evaluates. It works in the program's
// evaluation context: the point lives in its X[1..2] (XVector), the fitted
// parameters in its A (AVector), and the point examined last stays there.
#pragma once

#include "expr/eval_state.h"
#include "platform/base/float.h"

class CurveFunction {
 public:
  explicit CurveFunction(int k) : k_(k) {}

  // X[1..2] := (x1, x2).
  void MoveTo(Extended x1, Extended x2);
  // Coordinate i (1 or 2) of the point loaded now.
  Extended Coordinate(int i) const;
  void SetCoordinate(int i, Extended v);
  // F_k at the loaded point (the context's function number := k first). After
  // a domain error the value means nothing and Failed() is true; an arithmetic
  // fault raises RunTimeError 200, 205 or 207.
  Extended Value();
  // Whether an evaluation met a domain error.
  bool Failed() const;
  // Clears the domain-error flag once the failure has been reported.
  void ClearFailure();

 private:
  EvalContext& ctx_ = MainEvalContext;
  int k_;
};
