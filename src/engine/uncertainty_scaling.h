// The rescaling of all uncertainties by sqrt(chi^2/fd): when the
// uncertainties of the measured points were known only up to a common factor,
// the variance factor chi^2/fd of the fit estimates it. Every variance and
// covariance of the problem and of the results is multiplied by it, every
// uncertainty by its square root and chi^2 divided by it, so that chi^2 then
// equals fd; a second scaling with the reciprocal reverses it.
#pragma once

#include "engine/memory_plan.h"
#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "platform/base/float.h"

// What a rescaling works on, every object by reference: the storage form of
// the run and its sizes decide which of them are scaled (null where the run
// has no such object).
struct UncertaintyObjects {
  bool compact_mode = false;
  bool adj_point_cov_done = false;  // AdjCovMatrix (and, compact, AdjCovBlocks) exist
  bool no_covar_matrix = true;      // only uncertainties (and correlations within points)
  MemoryMode memory_mode = MemoryMode::kFull;
  int d = 0, m = 0, n = 0, n_used = 0, eq_count = 0, r_used = 0;

  Float* chi2_prev = nullptr;
  Float* chi2 = nullptr;
  BlockDiagonalMatrix* point_cov_blocks = nullptr;  // d x n, every point
  FloatMatrix* input_cov_matrix = nullptr;          // n x n, the kept entire matrix
  BlockDiagonalMatrix* used_cov_blocks = nullptr;   // compact form
  FloatMatrix* used_cov_matrix = nullptr;           // general form
  FloatVector* coord_sigmas = nullptr;
  FloatMatrix* normal_inverse = nullptr;
  FloatVector* param_sigmas = nullptr;
  FloatVector* param_sigma_changes = nullptr;
  FloatMatrix* adj_cov_matrix = nullptr;            // in whichever of its forms the run built
  BlockDiagonalMatrix* adj_cov_blocks = nullptr;
  // The run's weights, or those the on-demand SlowAdjPointCov owns.
  FloatMatrix* weight_matrix = nullptr;
};

// Applies the factor f to the objects, in this order; "stored" means the
// stored rows of the object (StoredGet / StoredElemPtr), "virtual" its Get /
// ElemPtr, which for a plain FloatMatrix reach the same stored elements.
//
// | object                       | elements                     | operation | when                                  |
// |------------------------------|------------------------------|-----------|---------------------------------------|
// | chi2_prev, chi2              | the two values               | / f       | always                                |
// | point_cov_blocks             | stored strip, d x n          | * f       | always                                |
// | input_cov_matrix             | virtual, n x n               | * f       | an entire matrix is kept              |
// | used_cov_blocks              | stored strip, d x nUsed      | * f       | compact                               |
// | used_cov_matrix              | virtual, nUsed x nUsed       | * f       | general                               |
// | coord_sigmas                 | nUsed values                 | * sf      | always                                |
// | normal_inverse               | virtual, rUsed x rUsed       | * f       | always                                |
// | param_sigmas, ..._changes    | rUsed values each            | * sf      | always                                |
// | adj_cov_matrix (FloatMatrix) | virtual, nUsed x nUsed       | * f       | general, built, memory mode 0         |
// | weight_matrix                | virtual, EqCount x EqCount   | / f       | general, not built                    |
// | weight_matrix (one row)      | row 1, EqCount diagonal      | / f       | compact, not built or memory mode 1   |
// | adj_cov_blocks               | stored strip, d x nUsed      | * f       | compact, built                        |
// | adj_cov_matrix (fast form)   | stored couplings, EqCount^2  | / f       | compact, built, memory mode 0         |
//
// sf = sqrt(f) rounded to Float; every result is rounded to Float. The
// FastAdjPointCov computes its elements in Get from the couplings it stores
// (so only the stored part can be scaled) and from the scaled used_cov_blocks.
// The SlowAdjPointCov keeps T = N A^T W, unchanged since N is multiplied and
// W divided by f; its elements follow from the scaled weights (the ones it
// owns) and blocks, and it is told so that no coupling formed with the old
// weights is read again. A ZeroMatrix stays 0. Objects built later from the
// scaled S, N and W come out scaled as well.
void ScaleUncertainties(UncertaintyObjects& objects, Float f);
