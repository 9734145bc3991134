// The 1-sigma error ellipse of a point from its 2 x 2 covariance block.
#pragma once

#include "platform/base/float.h"

// The ellipse of the covariance block (a = var x, b = var y, c = cov): the
// semi-axis su (user's units) along the direction phi (radians from the x
// axis towards the y axis, in the user's coordinates) and sv across it. A
// negative variance or determinant is taken as 0; a singular block gives a
// segment (one semi-axis 0).
struct EllipseAxes {
  Float su = 0, sv = 0, phi = 0;
};
EllipseAxes ErrorEllipseAxes(Float a, Float b, Float c);
