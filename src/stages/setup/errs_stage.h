// The "Errs" stage: how uncertain the measured coordinates are. Uncertainties
// only, uncertainties with correlation coefficients within each point, or the
// entire covariance matrix; in every way it ends with the d x d covariance
// block of every point (variances on the diagonal).
#pragma once

#include <memory>
#include <string>

#include "matrix/float_matrix.h"

// EnterPointErrors(d, m, n, blocks, input_cov, no_covar_matrix,
// entire_matrix_exists, user_dir). True when the stage completed: blocks hold
// the covariance blocks of all points; no_covar_matrix tells the way; with the
// entire matrix input_cov holds it (n x n), otherwise an existing input_cov
// was released. False when the user gave the stage up: blocks, input_cov,
// no_covar_matrix and user_dir are as on entry. The dialogs work on new
// objects that replace the caller's only when the stage completes.
bool EnterPointErrors(int d, int m, int n, BlockDiagonalMatrix& blocks, std::unique_ptr<FloatMatrix>& input_cov,
                      bool& no_covar_matrix, bool entire_matrix_exists, std::string& user_dir);
