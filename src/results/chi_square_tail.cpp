#include "results/chi_square_tail.h"

#include <cmath>

namespace {

// From this n on the integrand and its normalisation are taken e^n times larger.
constexpr Extended kShiftedFrom = 150;
// The fall of the exponent at the ends of the interval, and how closely the
// end-point equations are solved.
constexpr Extended kEndFall = 10.2L;
constexpr Extended kEndTolerance = 0.1L;
// Beyond n t or n e^t of this size the integrand is below the extended range.
constexpr Extended kExtendedReach = 11350;
// Relative tolerance of the integration (1/27000).
constexpr Extended kRelativeTolerance = 3.7037037037037037E-5L;
// The least and the largest level of the Romberg table at which it stops.
constexpr int kLeastLevel = 4;
constexpr int kLargestLevel = 20;
constexpr Extended kSqrtPi = 1.772453850905516L;
constexpr Extended kTwoPi = 6.283185307179586L;

// t - e^t, the exponent of the integrand over n.
Extended Exponent(Extended t) { return t - std::exp(t); }

bool EndReached(Extended n, Extended c, Extended g) {
  return std::fabs(n * (c - g) - kEndFall) < kEndTolerance;
}

}  // namespace

Extended GammaOverPower(Float n_float) {
  const Extended n = n_float;
  if (std::lround(2 * n) % 2 == 0) {
    Extended g = 1 / (n * n);
    for (int i = 2; i <= std::lround(n) - 1; ++i) g = g * i / n;
    return g;
  }
  Extended g = kSqrtPi / std::sqrt(n);
  const long k = static_cast<long>(n);  // n = k + 1/2
  for (long i = 1; i <= k; ++i) g = g * (2 * i - 1) / (2 * n);
  return g;
}

Extended ChiSquareIntegrand(Float t_float, Float n_float) {
  const Extended t = t_float, n = n_float;
  if (n < kShiftedFrom) return std::exp(n * Exponent(t));
  return std::exp(n * (t + 1 - std::exp(t)));
}

// The root left of 0 of n (c - g(t)) = 10.2: t = q + e^t converges to it
// because e^t < 1 there.
Extended LowerIntegrationLimit(Extended y, Extended n) {
  const Extended c = Exponent(y);
  const Extended q = c - kEndFall / n;
  Extended t = q;
  do {
    t = q + std::exp(t);
  } while (!EndReached(n, c, Exponent(t)));
  return t;
}

// The root right of 0, found through w = e^t: w = q + ln w converges from
// above because its slope 1/w is below 1.
Extended UpperIntegrationLimit(Extended y, Extended n) {
  const Extended c = Exponent(y);
  const Extended q = kEndFall / n - c;
  Extended w = q + std::log(q);
  for (;;) {
    const Extended u = std::log(w);
    if (EndReached(n, c, u - w)) return u;
    w = q + u;
  }
}

Extended ChiSquareTail(Float x, Float nu) {
  if (x == 0) return 0;
  const Extended n = nu / 2;
  const Extended y = std::log(x / nu);
  // The interval ends beyond the extended range when its far end does, and
  // surely when the observed point does: then the end is not sought (far out,
  // n (c - g(t)) could no longer be told to within 0.1 and the search would
  // not end).
  const Extended lowest = -kExtendedReach / n, highest = std::log(kExtendedReach / n);
  Extended a, b;
  if (y < 0) {
    if (y < lowest) return 0;
    a = LowerIntegrationLimit(y, n);
    b = y;
    if (a < lowest) return 0;
  } else {
    if (y > highest) return 0;
    a = y;
    b = UpperIntegrationLimit(y, n);
    if (b > highest) return 0;
  }
  const Float n_float = n;
  const Extended norm = n < kShiftedFrom ? GammaOverPower(n_float) : std::sqrt(kTwoPi / n);
  auto f = [n_float](Extended t) { return ChiSquareIntegrand(t, n_float); };

  // T[m]: the trapezoid mean with 2^(m-1) intervals, extrapolated in place.
  Extended table[kLargestLevel + 1];
  const Extended width = b - a;
  table[1] = (f(a) + f(b)) / 2;
  Extended estimate = width * table[1] / norm;
  Extended step = width;
  long new_points = 1;
  int level = 1;
  // It stops when two levels in a row agree with the one before them: early
  // levels may agree once by chance, long before the table converges, and
  // would then leave P off by as much as 2 %.
  bool converged = false, converged_before = false;
  do {
    converged_before = converged;
    ++level;
    const Extended previous = estimate;
    Extended sum = 0;
    for (long i = 0; i < new_points; ++i) sum += f(a + (i + 0.5L) * step);
    table[level] = (sum / new_points + table[level - 1]) / 2;
    step /= 2;
    Extended factor = 1;
    for (int j = level - 1; j >= 1; --j) {
      factor *= 4;
      table[j] = table[j + 1] + (table[j + 1] - table[j]) / (factor - 1);
    }
    estimate = width * table[1] / norm;
    converged = std::fabs(previous - estimate) <= estimate * kRelativeTolerance;
    new_points *= 2;
  } while (!(converged && converged_before && level >= kLeastLevel) && level < kLargestLevel);
  return estimate;
}
