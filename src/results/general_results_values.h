// The values of the general results of a fit: chi^2 with the probability of
// the observed value on its side of the distribution and the two-sided value,
// the side-correlation coefficient r with its standard deviation, and the
// outliers (points with a coordinate more than three standard deviations from
// its adjusted value).
#pragma once

#include <optional>
#include <vector>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/base/float.h"

// Everything the block shows.
struct GeneralResults {
  int fd = 0;  // degrees of freedom, EqCount - rUsed
  int d = 2;
  Float chi2 = 0;
  Float chi2_change = 0;  // the change of chi^2 in the last iteration
  Extended p = 0.5L;      // the tail of chi^2 on its side (0.5 without degrees of freedom)
  Extended a = 1;         // the two-sided value (1 without degrees of freedom)
  // The side-correlation coefficient; empty when an evaluation error stopped
  // the statistics (the block then shows no r, no Dr and no verdict on r).
  std::optional<Float> r;
  Float dr = 0;
  std::vector<int> outliers;  // their point numbers, in order
};

// The values of the block after a run: fd = eq_count - r_used; P and A from
// the chi-square tail (an exact fit, chi^2 = 0, has P = A = 0 and r = 0);
// r = the side-correlation sum over chi^2 (its evaluations may show the
// domain-error report); Dr for eq_count equations; the outliers among the
// used points, numbered by point_list.
GeneralResults ComputeGeneralResults(int m_used, int eq_count, int r_used, int d, int nf, Float chi2,
                                     Float chi2_change, const std::vector<int>& point_list, const FloatVector& obs,
                                     const FloatVector& adj, const FloatVector& sigmas, const FloatMatrix& cov,
                                     const IntMatrix& function_points);
