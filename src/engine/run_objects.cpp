/*
 * Turns the problem data in CommonState into the working matrices and vectors of a run, and
 * afterwards into the covariances of the adjusted points. PrepareRunObjects copies the data of the
 * used points into dense 1-based arrays, so that later steps index by used point instead of input
 * point. ComputeAdjPointCovariances then works on what the run left there and may give up the
 * Jacobians and weights, which is why each preparation allocates these again. Both functions
 * follow st.CompactMode and st.MemoryMode, so these must not change between the two calls.
 */
#include "engine/run_objects.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/adj_point_cov.h"
#include "engine/connection_rules.h"
#include "engine/derivative_steps.h"
#include "expr/eval_state.h"
#include "matrix/parallel.h"

namespace {

std::unique_ptr<FloatMatrix> NewMatrix(int rows, int cols) {
  return std::make_unique<FloatMatrix>(rows, cols);
}

}  // namespace

// Only answers the question: the caller has to store the answer in st.CompactMode, which
// PrepareRunObjects reads without checking it.
bool CompactFormApplies(const CommonState& st) {
  return st.NoCovarMatrix && NoCommonPoints(st.nf, st.m, st.FunctionPoints);
}

bool PrepareRunObjects(CommonState& st, bool run_exists,
                       const std::function<MemoryMode(const PlanSizes&)>& plan_memory) {
  const int d = st.d;
  const bool new_run = !run_exists;

  if (run_exists) {
    // What the previous run built after its iterations; A, B and W are made anew.
    FreeAdjPointFormsAndJacobians(st);
  }
  st.AdjPointCovDone = false;

  st.nUsed = st.mUsed * d;
  const int n_used = st.nUsed, eq = st.EqCount, r_used = st.rUsed;

  if (new_run) {
    PlanSizes sizes;
    sizes.m = st.m;
    sizes.n = st.n;
    sizes.r = st.r;
    sizes.eq_count = eq;
    sizes.n_used = n_used;
    sizes.r_used = r_used;
    st.MemoryMode = plan_memory ? plan_memory(sizes) : MemoryMode::kFull;
    // Without an entire input matrix, kNoInputMatrix costs nothing and the run goes on. On refusal
    // the old used covariance is still in place, but MemoryMode already holds the refused mode.
    if (st.MemoryMode == MemoryMode::kTooLarge || (st.MemoryMode == MemoryMode::kNoInputMatrix && !st.NoCovarMatrix)) {
      return false;
    }
    // Both forms are dropped before the new one is allocated: the storage form may have changed,
    // and the old and new matrices need not share the memory.
    st.UsedCovBlocks.reset();
    st.UsedCovMatrix.reset();
    if (st.CompactMode) {
      st.UsedCovBlocks = std::make_unique<BlockDiagonalMatrix>(d, n_used);
    } else {
      st.UsedCovMatrix = NewMatrix(n_used, n_used);
    }
  }

  if (!st.CompactMode) {
    FloatMatrix& s = *st.UsedCovMatrix;
    if (st.NoCovarMatrix) {
      // A continued run still holds the earlier matrix, and take_point writes only the d x d
      // diagonal blocks, so the zeros outside them have to be set here.
      for (int i = 1; i <= n_used; ++i) std::fill_n(s.RowPtr(i), n_used, Float(0));
    } else {
      const FloatMatrix& in = *st.InputCovMatrix;
      // Copies the covariances of all pairs of used points. With d = 2 and PointList[3] = 5, rows
      // 5 and 6 here come from rows 9 and 10 of the input.
      for (int k = 1; k <= st.mUsed; ++k) {
        const int p = st.PointList[static_cast<size_t>(k)];
        for (int l = 1; l <= st.mUsed; ++l) {
          const int q = st.PointList[static_cast<size_t>(l)];
          for (int i = 1; i <= d; ++i) {
            for (int j = 1; j <= d; ++j) {
              *s.ElemPtr((k - 1) * d + i, (l - 1) * d + j) = in.Get((p - 1) * d + i, (q - 1) * d + j);
            }
          }
        }
      }
    }
  }

  // A continued run skips this block, since new vectors would lose its adjusted coordinates and
  // corrections.
  if (new_run) {
    st.ParamValues = MakeFloatVector(r_used);
    st.ParamCorrections = MakeFloatVector(r_used);
    st.ParamSigmas = MakeFloatVector(r_used);
    st.AdjCoords = MakeFloatVector(n_used);
    st.ObsCoords = MakeFloatVector(n_used);
    st.CoordCorrections = MakeFloatVector(n_used);
    st.AdjCoordChanges = MakeFloatVector(n_used);
    st.CoordSigmas = MakeFloatVector(n_used);
    st.NormalInverse = NewMatrix(r_used, r_used);
    st.Misclosures = MakeFloatVector(eq);
    st.UsedCoordSteps.Init(n_used, 4);
    st.ParamSigmaChanges = MakeFloatVector(r_used);
    st.UsedParamSteps.Init(r_used, 4);
  }

  st.ParamJacobian = NewMatrix(eq, r_used);
  // No two functions share a point in this form, so one row holds the derivatives for all used
  // coordinates, and the weights need one value per equation.
  if (st.CompactMode) {
    st.CoordJacobian = NewMatrix(1, n_used);
    st.WeightMatrix = NewMatrix(1, eq);
  } else {
    // New, hence all zero: the iteration writes only the block of each
    // equation's own point.
    st.CoordJacobian = NewMatrix(eq, n_used);
    st.WeightMatrix = NewMatrix(eq, eq);
  }

  FloatMatrix& s = st.CompactMode ? static_cast<FloatMatrix&>(*st.UsedCovBlocks) : *st.UsedCovMatrix;
  const auto take_point = [&](int k) {
    const int p = st.PointList[static_cast<size_t>(k)];
    for (int i = 1; i <= d; ++i) {
      const int u = (k - 1) * d + i;
      const int c = (p - 1) * d + i;
      // The offset o stays inside the block of the point: for d = 3 and i = 2 it runs from -1 to
      // 1. These values replace the diagonal blocks copied from the input matrix above.
      for (int o = 1 - i; o <= d - i; ++o) *s.ElemPtr(u, u + o) = st.PointCovBlocks.Get(c, c + o);
      st.ObsCoords[static_cast<size_t>(u)] = st.MeasuredCoords[static_cast<size_t>(c)];
      st.CoordSigmas[static_cast<size_t>(u)] = std::sqrt(static_cast<Extended>(st.PointCovBlocks.Get(c, c)));
    }
  };
  // The points on all cores when no variance is negative, so that no
  // uncertainty can fail its store; else one by one, which stops at the
  // first that fails.
  const int point_work = 50 * d;
  // OrderedFor counts from 0, hence k + 1, while ForRows below passes k from 1.
  const bool variances_valid = !parallel::OrderedFor(st.mUsed, parallel::GrainFor(st.mUsed, 5 * d), [&](int, int k) {
    const int p = st.PointList[static_cast<size_t>(k + 1)];
    for (int c = (p - 1) * d + 1; c <= p * d; ++c) {
      if (!(static_cast<Extended>(st.PointCovBlocks.Get(c, c)) >= 0)) return 1;
    }
    return 0;
  });
  if (variances_valid) {
    parallel::ForRows(st.mUsed, point_work, [&](int, int k) { take_point(k); });
  } else {
    for (int k = 1; k <= st.mUsed; ++k) take_point(k);
  }

  for (int t = 1; t <= r_used; ++t) {
    st.ParamValues[static_cast<size_t>(t)] = AVector[static_cast<size_t>(st.ParamList[static_cast<size_t>(t)])];
  }

  if (new_run) {
    for (int t = 1; t <= r_used; ++t) {
      FillStepRow(st.ParamSteps.Get(st.ParamList[static_cast<size_t>(t)], 1), st.UsedParamSteps.RowPtr(t));
    }
    parallel::ForRows(st.mUsed, point_work, [&](int, int k) {
      const int p = st.PointList[static_cast<size_t>(k)];
      for (int i = 1; i <= d; ++i) {
        const int u = (k - 1) * d + i;
        const Extended sigma = st.CoordSigmas[static_cast<size_t>(u)];
        // An exact coordinate has sigma 0, which would give a zero step, so its own input step is
        // used instead. CoordSigmas must already be filled by take_point.
        const Extended h = sigma != 0 ? sigma / 10 : st.CoordSteps.Get((p - 1) * d + i, 1);
        FillStepRow(h, st.UsedCoordSteps.RowPtr(u));
      }
    });
  }

  // Done once per set of connections, because a second pass would shift numbers that are already
  // used-point numbers.
  if (!st.ConnectionsRenumbered) {
    SortConnectionRows(st.nf, st.FunctionPoints);
    if (st.PointShift.size() < static_cast<size_t>(st.m) + 1) st.PointShift.assign(static_cast<size_t>(st.m) + 1, 0);
    for (int k = 1; k <= st.mUsed; ++k) {
      const int p = st.PointList[static_cast<size_t>(k)];
      // With used points 2, 5 and 6 the shifts are 1, 3 and 3, so a connection to point 5 becomes
      // 2.
      st.PointShift[static_cast<size_t>(p)] = p - k;
    }
    for (int k = 1; k <= st.nf; ++k) {
      int16_t* row = st.FunctionPoints.RowPtr(k);
      for (int j = 0; j < st.FunctionPoints.Cols() && row[j] != 0; ++j) {
        row[j] = static_cast<int16_t>(row[j] - st.PointShift[static_cast<size_t>(row[j])]);
      }
    }
    st.ConnectionsRenumbered = true;
  }

  if (new_run) {
    // The adjustment starts at the measured coordinates with zero corrections, so this has to
    // follow take_point.
    st.AdjCoords = st.ObsCoords;
    std::fill(st.CoordCorrections.begin(), st.CoordCorrections.end(), Float(0));
  }
  return true;
}

void ComputeAdjPointCovariances(CommonState& st) {
  const int e = st.EqCount, n_used = st.nUsed, r_used = st.rUsed;
  if (st.CompactMode) {
    // Comes before the builders below, which receive the owning pointers of the Jacobians and
    // weights and so can take the matrices over.
    CovAdjustedPointBlocks(*st.ParamJacobian, *st.CoordJacobian, *st.UsedCovBlocks, *st.WeightMatrix,
                           *st.NormalInverse, st.AdjCovBlocks, e, n_used, r_used);
    if (st.MemoryMode == MemoryMode::kFull) {
      BuildFastAdjPointCov(st.ParamJacobian, st.CoordJacobian, *st.UsedCovBlocks, st.WeightMatrix, *st.NormalInverse,
                           st.AdjCovMatrix, e, n_used, r_used);
    } else {
      BuildSlowAdjPointCov(st.ParamJacobian, st.CoordJacobian, *st.UsedCovBlocks, st.WeightMatrix, *st.NormalInverse,
                           st.AdjCovMatrix, e, n_used, r_used);
    }
  } else if (st.MemoryMode == MemoryMode::kFull) {
    CovAdjustedPointsFull(st.ParamJacobian, st.CoordJacobian, *st.UsedCovMatrix, st.WeightMatrix, *st.NormalInverse,
                          st.AdjCovMatrix, e, n_used, r_used);
  } else {
    st.ParamJacobian.reset();
    st.CoordJacobian.reset();
    st.WeightMatrix.reset();
    st.AdjCovMatrix = std::make_unique<ZeroMatrix>(e, n_used);
  }
  // Set for the ZeroMatrix as well, so the flag alone does not tell that covariances were
  // computed.
  st.AdjPointCovDone = true;
}
