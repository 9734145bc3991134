// The side-correlation coefficient of the residuals: do the measured points
// lie in long runs on one side of the fitted curve (a wrong shape), or do they
// alternate suspiciously?
//
// Every point of a function gets its normalised residual z, the signed
// distance of the measured point from the function in units of its
// uncertainty across the function; the points of the function are put in an
// order along it, and the products z_i z_(i+1) of neighbours are summed over
// a ring. For d = 2 a walker follows the fitted curve f_k = 0 in small tangent
// steps and takes the adjusted points as it passes them; for d >= 3 (and for
// the points a walk leaves behind) a nearest-neighbour chain from the point
// farthest from the middle of the function's box gives the order.
#pragma once

#include <optional>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/base/float.h"

// The ring sums of all functions, rounded to Float; functions with fewer than
// two points add nothing. function_points holds used-point numbers (row k the
// points of function k, 0-terminated), obs and adj the observed and adjusted
// coordinates of the used points (point-major, 1-based), cov their input
// covariance. The user functions are evaluated with the fitted parameters in
// AVector. The caller divides the sum by chi^2.
//
// An evaluation error (a domain error inside a user function) has shown its
// report and stops the statistics: the answer is then empty, and EvalError is
// clear again for the work that follows.
std::optional<Float> SideCorrelationSum(int d, int nf, const FloatVector& obs, const FloatVector& adj, const FloatMatrix& cov,
                                        const IntMatrix& function_points);

// The standard deviation of the coefficient with n equations: sqrt(0.5) for
// n = 2, otherwise sqrt(1/(n + 2)).
Float SideCorrelationSD(int n);
