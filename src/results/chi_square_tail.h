// The probability of an observed chi^2 under the chi-square distribution, on
// the side of the distribution where it lies: the lower tail P(chi^2 <= X)
// below the number of degrees of freedom, the upper tail P(chi^2 >= X) from
// it on.
//
// With Nu degrees of freedom, n = Nu/2 and x = Nu e^t the density becomes
// exp(n (t - e^t)) / N(n) with N(n) = Gamma(n) / n^n; it is integrated over
// t by Romberg's method from the observed point y = ln(X/Nu) to the point
// where the integrand has fallen to e^-10.2 of its value at y, so a tail is
// slightly below the exact one. For n >= 150 the integrand and N(n) are both
// taken e^n times larger (N(n) then the Stirling value sqrt(2 pi / n)) so that
// neither underflows. Everything is computed in extended precision.
#pragma once

#include "platform/base/float.h"

// The tail on the side of X (X > 0, Nu > 0); 0 when the interval lies beyond
// the extended range. X = 0 (an exact fit) gives the lower tail at 0, that is
// 0.
Extended ChiSquareTail(Float x, Float nu);

// exp(n (t - e^t)) for n < 150, exp(n (t + 1 - e^t)) from 150 on.
Extended ChiSquareIntegrand(Float t, Float n);

// Gamma(n) / n^n for an integer or half-integer n below 150, as a product
// that neither overflows nor underflows.
Extended GammaOverPower(Float n);

// The point left of y < 0 (LowerIntegrationLimit) or right of y >= 0
// (UpperIntegrationLimit) where exp(n (t - e^t)) has fallen to e^-10.2 of its
// value at y, the fall found to within 0.1 in the exponent.
Extended LowerIntegrationLimit(Extended y, Extended n);
Extended UpperIntegrationLimit(Extended y, Extended n);
