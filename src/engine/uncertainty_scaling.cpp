#include "engine/uncertainty_scaling.h"

#include <cassert>
#include <cmath>

#include "engine/adj_point_cov.h"

namespace {

// Every element of the stored rows x cols (for a BlockDiagonalMatrix its
// strip) := op(element), rounded to Float.
template <class Op>
void ScaleStored(FloatMatrix& a, int rows, int cols, Op op) {
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) *a.StoredElemPtr(i, j) = op(a.StoredGet(i, j));
}

// Every element (i, j), i = 1..rows, j = 1..cols, through Get and ElemPtr.
template <class Op>
void ScaleVirtual(FloatMatrix& a, int rows, int cols, Op op) {
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) *a.ElemPtr(i, j) = op(a.Get(i, j));
}

template <class Op>
void ScaleValues(FloatVector& v, int count, Op op) {
  for (int h = 1; h <= count; ++h) v[static_cast<size_t>(h)] = op(v[static_cast<size_t>(h)]);
}

}  // namespace

void ScaleUncertainties(UncertaintyObjects& o, Float f) {
  const Extended fx = f;
  const Extended sf = Float(std::sqrt(fx));
  const auto times_f = [fx](Extended x) { return x * fx; };
  const auto by_f = [fx](Extended x) { return x / fx; };
  const auto times_sf = [sf](Extended x) { return x * sf; };
  const int d = o.d, n_used = o.n_used, e = o.eq_count, r = o.r_used;
  const bool compact = o.compact_mode, built = o.adj_point_cov_done;

  *o.chi2_prev = by_f(*o.chi2_prev);
  *o.chi2 = by_f(*o.chi2);
  ScaleStored(*o.point_cov_blocks, d, o.n, times_f);
  // The kept entire matrix: a later run copies its used part.
  if (o.input_cov_matrix != nullptr) ScaleVirtual(*o.input_cov_matrix, o.n, o.n, times_f);
  if (compact) {
    ScaleStored(*o.used_cov_blocks, d, n_used, times_f);
  } else {
    ScaleVirtual(*o.used_cov_matrix, n_used, n_used, times_f);
  }
  ScaleValues(*o.coord_sigmas, n_used, times_sf);
  ScaleVirtual(*o.normal_inverse, r, r, times_f);
  ScaleValues(*o.param_sigmas, r, times_sf);
  ScaleValues(*o.param_sigma_changes, r, times_sf);
  if (!compact && built && o.memory_mode == MemoryMode::kFull) ScaleVirtual(*o.adj_cov_matrix, n_used, n_used, times_f);
  if (!compact && !built) ScaleVirtual(*o.weight_matrix, e, e, by_f);
  if (compact && (!built || o.memory_mode != MemoryMode::kFull)) {
    ScaleVirtual(*o.weight_matrix, 1, e, by_f);
    if (built) {
      // The on-demand form owns these weights: a coupling it formed with the
      // old ones must not be read again.
      auto* slow = dynamic_cast<SlowAdjPointCov*>(o.adj_cov_matrix);
      assert(slow != nullptr && &slow->WeightMatrix() == o.weight_matrix);
      slow->WeightsChanged();
    }
  }
  if (compact && built) {
    ScaleStored(*o.adj_cov_blocks, d, n_used, times_f);
    if (o.memory_mode == MemoryMode::kFull) {
      assert(dynamic_cast<FastAdjPointCov*>(o.adj_cov_matrix) != nullptr);
      ScaleStored(*o.adj_cov_matrix, e, e, by_f);
    }
  }
}
