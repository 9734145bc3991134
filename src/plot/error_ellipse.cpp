/*
 * Rotates the covariance block onto its principal axes and turns the two variances found there
 * into semi-axes, with negative values clamped to 0.
 */
#include "plot/error_ellipse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/float_traits.h"

namespace {
constexpr Extended kPi = std::numbers::pi_v<Extended>;
}  // namespace

EllipseAxes ErrorEllipseAxes(Float a_in, Float b_in, Float c_in) {
  const Extended a = std::max(Extended(a_in), 0.0L), b = std::max(Extended(b_in), 0.0L), c = c_in;
  EllipseAxes e;
  // Equal variances would make the quotient divide by zero; the axes then lie at 45 degrees, and a
  // negative c makes su the shorter one.
  e.phi = a == b ? kPi / 4 : 0.5L * std::atan(2 * c / (a - b));
  const Extended det = std::max(a * b - c * c, 0.0L);
  const Extended cs = std::cos(Extended(e.phi)), sn = std::sin(Extended(e.phi)), s2 = std::sin(2 * Extended(e.phi));
  // The variances along phi and across it; the inverse form from the
  // determinant when the block is regular.
  const Extended along = a * cs * cs + c * s2 + b * sn * sn;
  const Extended across = a * sn * sn - c * s2 + b * cs * cs;
  Extended va = along, vb = across;
  // The determinant is the product of both variances, so each follows from the other: a = b = 2, c
  // = 1 gives 3 and 1.
  if (det != 0 && along > 0 && across > 0) {
    va = det / across;
    vb = det / along;
  }
  auto semi_axis = [](Extended variance) {
    return Float(std::min(std::sqrt(std::max(variance, 0.0L)), kFloat.max_value));
  };
  e.su = semi_axis(va);
  e.sv = semi_axis(vb);
  return e;
}
