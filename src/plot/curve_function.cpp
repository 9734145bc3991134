/*
 * Forwards point access and evaluation to the shared context, so Value() works on whatever MoveTo
 * or SetCoordinate stored there last.
 */
#include "plot/curve_function.h"

void CurveFunction::MoveTo(Extended x1, Extended x2) {
  ctx_.X[1] = x1;
  ctx_.X[2] = x2;
}

Extended CurveFunction::Coordinate(int i) const { return ctx_.X[i]; }

void CurveFunction::SetCoordinate(int i, Extended v) { ctx_.X[i] = v; }

Extended CurveFunction::Value() { return ctx_.Evaluate(k_); }

bool CurveFunction::Failed() const { return ctx_.Error; }

void CurveFunction::ClearFailure() { ctx_.Error = false; }
