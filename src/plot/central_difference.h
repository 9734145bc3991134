// The partial derivative of the fitted function that the curve tracer uses:
// a plain central difference with the step the tracer gives, or, for a step
// of 0 (a side of the curve box of zero length), a step grown from the
// coordinate's own size until one-sided differences appear and agree.
#pragma once

#include "platform/base/float.h"
#include "plot/curve_function.h"

// D := dF/dx_i (i = 1 or 2) at the point loaded in f.
// - h not 0: (F(x0 + h) - F(x0 - h)) / 2h.
// - h = 0: the step starts at |x0| c (or a floor value when x0 is 0) and
//   grows tenfold until the one-sided differences are not both 0, then
//   until they agree to 1 % (at most 3 more times); D is their mean, or 0
//   when they never agree or the step passes the largest Float.
// Coordinate i is put back however the routine ends. When an evaluation
// meets a domain error the routine returns at once and D keeps its value.
void CentralDifference(CurveFunction& f, int i, Float& D, Extended h);

// The constants of the step for h = 0, by the size of Float. Steps are kept
// in Extended: the 8-byte floor lies below the smallest double.
struct ZeroStepConstants {
  Extended relative;  // c: the first step is |x0| c
  Extended floor;     // the first step when x0 is 0
  Extended upper;     // the step never grows past this
};
ZeroStepConstants ZeroStep();
