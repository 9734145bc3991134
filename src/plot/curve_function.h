// The fitted function k of a plot as a function of the point (x1, x2): the one
// place where the curve tracer touches the evaluation state. The point lives
// in XVector[1..2], the fitted parameters in AVector; every evaluation goes
// through UserFuncTable[k] and leaves the point examined in XVector.
#pragma once

#include "platform/float.h"

class CurveFunction {
 public:
  explicit CurveFunction(int k) : k_(k) {}

  // XVector[1..2] := (x1, x2).
  void MoveTo(Extended x1, Extended x2);
  // Coordinate i (1 or 2) of the point loaded now.
  Extended Coordinate(int i) const;
  void SetCoordinate(int i, Extended v);
  // F_k at the loaded point (CurrentFunction := k first). After a domain error
  // the value means nothing and Failed() is true; an arithmetic fault raises
  // RunTimeError 200, 205 or 207.
  Extended Value();
  // Whether an evaluation met a domain error (EvalError).
  bool Failed() const;
  // Clears the domain-error flag once the failure has been reported.
  void ClearFailure();

 private:
  int k_;
};
