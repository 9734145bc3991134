// The rescaled input uncertainties saved by "Opt". Items in the element
// format of the covariance files (CovarianceItem), each followed by one blank;
// no title line; lines end with CR LF; written anew and atomically.
//
// - "ErrorReC.dat", when only uncertainties (and correlations within points)
//   were entered: one line for each of the m measured points, used by the
//   functions or not, with its d uncertainties, the square roots of the
//   diagonal of its block of PointCovBlocks.
// - "CovarReC.dat", when the entire input covariance matrix was entered: its
//   n lines of n elements.
#pragma once

#include <string>

#include "matrix/float_matrix.h"
#include "platform/base/float.h"

// The input matrix whose rescaled copy "CovarReC.dat" holds.
struct RescaledCovarianceSource {
  int n = 0;
  // The kept entire matrix, already rescaled (at the entered precision):
  // written as it stands.
  const FloatMatrix* kept = nullptr;
  // Without a kept matrix, the copy in "LAST/covars.dat" (as entered) is
  // read and each value multiplied by variance_factor; the zero test is made
  // on the value read.
  Float variance_factor = 1;
};

// Saves the rescaled input into dir (asked for first when empty):
// "ErrorReC.dat" from point_cov_blocks (d x m*d) when no_covar_matrix, else
// "CovarReC.dat", and confirms with the full path. A "LAST" copy that is
// missing or damaged (read before the output is created), or a file that
// cannot be written, is reported in a box naming the file; nothing else
// changes then.
void SaveRescaledInput(bool no_covar_matrix, const BlockDiagonalMatrix& point_cov_blocks, int d, int m,
                       const RescaledCovarianceSource& covariances, std::string& dir);
