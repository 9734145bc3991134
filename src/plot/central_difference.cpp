/*
 * Estimates a partial derivative from function values on both sides of the loaded coordinate,
 * either with one central difference at the given step or, for a zero step, by a search that
 * enlarges the step until both one-sided slopes settle.
 */
#include "plot/central_difference.h"

#include <cmath>

#include "platform/base/float_traits.h"

ZeroStepConstants ZeroStep() {
  if constexpr (kFloatSize == 4) return {1.0002E-14L, 1.5E-49L, 3.4E38L};
  if constexpr (kFloatSize == 6) return {1.0001E-14L, 2.94E-43L, 1.7E38L};
  // As a double, 5E-328 would be 0, and a first step of 0 would make OneSided divide by zero.
  return {1E-18L, 5E-328L, 1.7E308L};
}

namespace {

// Puts coordinate i of the loaded point back however the derivative ends.
class RestoreCoordinate {
 public:
  RestoreCoordinate(CurveFunction& f, int i) : f_(f), i_(i), x0_(f.Coordinate(i)) {}
  ~RestoreCoordinate() { f_.SetCoordinate(i_, x0_); }
  RestoreCoordinate(const RestoreCoordinate&) = delete;
  RestoreCoordinate& operator=(const RestoreCoordinate&) = delete;
  Extended x0() const { return x0_; }

 private:
  CurveFunction& f_;
  int i_;
  Extended x0_;
};

}  // namespace

void CentralDifference(CurveFunction& f, int i, Float& D, Extended h) {
  const RestoreCoordinate restore(f, i);
  const Extended x0 = restore.x0();
  // F with coordinate i at v; false after a domain error.
  auto EvalAtCoordinate = [&](Extended v, Extended& value) {
    f.SetCoordinate(i, v);
    value = f.Value();
    return !f.Failed();
  };

  if (h != 0) {
    Extended f1, f2;
    if (!EvalAtCoordinate(x0 - h, f1) || !EvalAtCoordinate(x0 + h, f2)) return;
    D = (f2 - f1) / (2 * h);
    return;
  }

  const ZeroStepConstants k = ZeroStep();
  Extended step = std::fabs(x0) * k.relative;
  if (step == 0) step = k.floor;
  Float d1 = 0, d2 = 0;
  // The one-sided differences with the current step; false after a domain error.
  auto OneSided = [&]() {
    Extended centre, lower, upper, centre_again;
    if (!EvalAtCoordinate(x0, centre) || !EvalAtCoordinate(x0 - step, lower)) return false;
    d1 = (centre - lower) / step;
    if (!EvalAtCoordinate(x0 + step, upper) || !EvalAtCoordinate(x0, centre_again)) return false;
    d2 = (upper - centre_again) / step;
    return true;
  };

  // The step is enlarged before the test, so on leaving the loop d1 and d2 belong to step / 10 and
  // the next OneSided call already uses the larger step.
  do {
    if (!OneSided()) return;
    step *= 10;
  } while (d1 == 0 && d2 == 0 && step <= k.upper);
  if (step > k.upper) {
    D = 0;
    return;
  }
  bool agree = false;
  for (int round = 1; round <= 3 && !agree && step <= k.upper; ++round) {
    const Float old1 = d1, old2 = d2;
    if (!OneSided()) return;
    step *= 10;
    // Slopes going from 2.00 to 2.01 agree, since 0.01 < 0.0201. The comparison is strict, so a
    // side whose slope stays at 0 never agrees, and a function flat on one side gets D = 0.
    agree = std::fabs(d1 - old1) < 0.01L * std::fabs(Extended(d1)) &&
            std::fabs(d2 - old2) < 0.01L * std::fabs(Extended(d2));
  }
  D = agree ? Float((d1 + d2) / 2) : Float(0);
}
