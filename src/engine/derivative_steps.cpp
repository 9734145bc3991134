/*
 * Derives base steps from the problem data into column 1 of the step tables, and expands a single
 * working step into the four values a derivative needs.
 */
#include "engine/derivative_steps.h"

#include <algorithm>

#include "engine/common_state.h"
#include "expr/eval_state.h"

void FillStepRow(Extended h, Extended* row) {
  const Extended h2 = h + h;
  const Extended hh = h * h;
  row[0] = h;
  row[1] = h2;
  row[2] = h2 + h;
  // The product is 2h * h^2 * h^2, so h = 0.1 gives 0.00002.
  row[3] = h2 * hh * hh;
}

void DeriveCoordinateSteps() {
  CommonState& s = State();
  for (int j = 1; j <= s.d; ++j) {
    Extended lo = s.MeasuredCoords[static_cast<size_t>(j)];
    Extended hi = lo;
    for (int p = 2; p <= s.m; ++p) {
      const Extended v = s.MeasuredCoords[static_cast<size_t>((p - 1) * s.d + j)];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    Float step = (hi - lo) / 1000;
    if (step == 0) step = 10;
    // All points share the step of coordinate j; with d = 2, point 3 and j = 1 this writes row 5.
    for (int p = 1; p <= s.m; ++p) *s.CoordSteps.ElemPtr((p - 1) * s.d + j, 1) = step;
  }
}

void DeriveParameterSteps() {
  CommonState& s = State();
  for (int k = 1; k <= s.r; ++k) {
    const Extended a = AVector[static_cast<size_t>(k)];
    *s.ParamSteps.ElemPtr(k, 1) = a == 0 ? 0.001L : a / 1000;
  }
}
