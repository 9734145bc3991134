// An implicit ellipse through 20 points with unit uncertainties.
#pragma once

#include "engine/run_problem.h"

namespace run_test {

// Pairs two coordinate tables into a new Problem on each call, with one function of five
// parameters that is zero on the curve.
inline Problem ImplicitEllipse20() {
  const Extended x[] = {0.5, 1.2, 1.6, 1.86, 2.12, 2.36, 2.44, 2.36, 2.06, 1.74,
                        1.34, 0.9, -0.28, -0.78, -1.36, -1.9, -2.5, -2.88, -3.18, -3.44};
  const Extended y[] = {-0.12, -0.6, -1, -1.4, -2.54, -3.36, -4, -4.75, -5.25, -5.64,
                        -5.97, -6.32, -6.44, -6.44, -6.41, -6.25, -5.88, -5.5, -5.24, -4.86};
  Problem p;
  p.d = 2;
  p.r = 5;
  p.functions = {"a3*(x1-a1)^2+2*a4*(x1-a1)*(x2-a2)+a5*(x2-a2)^2-1"};
  for (int i = 0; i < 20; ++i) {
    p.points.push_back({x[i], y[i]});
    p.sigmas.push_back({1, 1});
  }
  // Order a1 to a5: centre (-1, -3), then the quadratic coefficients. The start is itself an
  // ellipse, since a3*a5 - a4^2 = 0.0072 - 0.0004 > 0.
  p.initial = {-1, -3, 0.09, 0.02, 0.08};
  return p;
}

}  // namespace run_test
