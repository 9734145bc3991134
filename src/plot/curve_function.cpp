#include "plot/curve_function.h"

#include "expr/eval_state.h"

void CurveFunction::MoveTo(Extended x1, Extended x2) {
  XVector[1] = x1;
  XVector[2] = x2;
}

Extended CurveFunction::Coordinate(int i) const { return XVector[static_cast<size_t>(i)]; }

void CurveFunction::SetCoordinate(int i, Extended v) { XVector[static_cast<size_t>(i)] = v; }

Extended CurveFunction::Value() {
  CurrentFunction = k_;
  return UserFuncTable[static_cast<size_t>(k_)](XVector, AVector);
}

bool CurveFunction::Failed() const { return EvalError; }

void CurveFunction::ClearFailure() { EvalError = false; }
