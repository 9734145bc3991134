/*
 * Prepares a run from the shared state, fetching from the files of "LAST" whatever is no longer in
 * memory. PrepareRun first settles the storage form and reads the initial values and the input
 * covariances into locals, so an unreadable file ends it before the run data change. It then frees
 * old results, asks for a memory plan if the run is new, and fills the matrices, vectors and step
 * tables for the used points. A continued run skips the plan and keeps its adjusted coordinates
 * and step tables. The three outcomes separate a file failure, a refusal by the memory plan and a
 * run that is ready.
 */
#include "engine/run_preparation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "engine/common_state.h"
#include "engine/input_stages.h"
#include "engine/memory_plan.h"
#include "expr/eval_state.h"
#include "matrix/parallel.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "setup/connections.h"
#include "setup/data_file_reader.h"

namespace runprep {

// Gives h, 2h, 3h and 2h^5: for h = 2 the row is 2, 4, 6, 64. The row must have room for four
// values, as the step tables set up with Init(..., 4) do.
void FillStepRow(Extended h, Extended* row) {
  const Extended h2 = h + h;
  const Extended hh = h * h;
  row[0] = h;
  row[1] = h2;
  row[2] = h2 + h;
  row[3] = h2 * hh * hh;
}

// Returns true only when the file could be read and its values fit the form and the count. Every
// other path shows one message ending in the consequence, so callers just stop without reporting
// again.
bool ReadLastFile(const std::string& file, int64_t count, const std::string& what, const std::string& consequence,
                  std::vector<Float>& values) {
  std::string bytes;
  std::string text;
  if (!fileio::ReadBytes(file, bytes)) {
    text = "Error!!!;The file;" + file + ";is missing or cannot be read.";
  } else {
    const ReadOutcome outcome = ReadFloatValues(bytes, count, values);
    if (outcome == ReadOutcome::kOk) return true;
    text = outcome == ReadOutcome::kFormError
               ? "Error !!!;Unsuitable data form in file;" + file
               : "Error !!!  The data in file;" + file + ";does not fit to the number of " + what + ".";
  }
  MessageBox(text + ";" + consequence, "Press", 2);
  return false;
}

}  // namespace runprep

namespace {

using runprep::FillStepRow;

// The run does not start without its files of "LAST".
const std::string kRunNotStarted = "The approximation is not started.";

std::unique_ptr<FloatMatrix> NewMatrix(int rows, int cols) {
  return std::make_unique<FloatMatrix>(rows, cols);
}

}  // namespace

// True only for a problem with an entire input matrix that was released or is not held. Once
// PrepareRun has installed the matrix it read, this turns false and later runs do not read the
// file again.
bool InputCovarianceNeedsReadBack() {
  const CommonState& st = State();
  return !st.NoCovarMatrix && (st.CovarMatrixReleased || !st.InputCovMatrix);
}

// Leaves the state untouched and hands the matrix to the caller; null means the user has already
// seen the message.
std::unique_ptr<FloatMatrix> ReadBackInputCovariances(const std::string& consequence) {
  const CommonState& st = State();
  std::vector<Float> values;
  // The count is multiplied in 64 bits, because n * n passes the 32-bit range from n = 46341 on.
  if (!runprep::ReadLastFile(runprep::kCovarsFile, int64_t{st.n} * st.n, "coordinates n", consequence, values)) return nullptr;
  std::unique_ptr<FloatMatrix> matrix = NewMatrix(st.n, st.n);
  size_t next = 0;
  // The file holds the matrix row by row, so one running index from 0 serves the 1-based rows and
  // columns.
  for (int i = 1; i <= st.n; ++i) {
    for (int j = 1; j <= st.n; ++j) *matrix->ElemPtr(i, j) = values[next++];
  }
  return matrix;
}

// values_fresh tells that AVector already holds the initial values, so they are not read again. A
// continued run does not read them either, but it may still need the input covariances.
PreparationOutcome PrepareRun(bool run_exists, bool values_fresh) {
  CommonState& st = State();
  const int d = st.d;
  const bool new_run = !run_exists;

  NewLine();
  // Decided anew for every run. A continued run reuses the used covariance matrix built earlier,
  // so the answer has to be the same as it was then.
  st.CompactMode = st.NoCovarMatrix && NoCommonPoints(st.nf, st.m, st.FunctionPoints);

  // Both files of "LAST" are read before anything changes, so a damaged file
  // leaves the state as it was.
  std::vector<Float> params;
  const bool read_params = new_run && !values_fresh;
  if (read_params && st.InitialValuesOnlyInMemory) {
    // Their copy in "LAST" could not be written: the values entered are used.
    params.assign(st.InitialValues.begin() + 1, st.InitialValues.begin() + 1 + st.r);
  } else if (read_params && !runprep::ReadLastFile(runprep::kParamsFile, st.r, "parameters r", kRunNotStarted, params)) {
    return PreparationOutcome::kFileError;
  }
  std::unique_ptr<FloatMatrix> read_back;
  if (InputCovarianceNeedsReadBack()) {
    read_back = ReadBackInputCovariances(kRunNotStarted);
    if (!read_back) return PreparationOutcome::kFileError;
  }
  // Waits until both reads have succeeded, so a failed covariance file does not leave new
  // parameters in AVector.
  if (read_params) {
    for (int k = 1; k <= st.r; ++k) AVector[static_cast<size_t>(k)] = params[static_cast<size_t>(k - 1)];
  }

  if (run_exists) {
    // What the previous run built after its iterations; A, B and W are made anew.
    st.AdjCovMatrix.reset();
    st.AdjCovBlocks.reset();
    st.ParamJacobian.reset();
    st.CoordJacobian.reset();
    st.WeightMatrix.reset();
  }
  st.AdjPointCovDone = false;

  if (read_back) {
    // Kept from now on, like an entered matrix.
    st.InputCovMatrix = std::move(read_back);
    st.CovarMatrixReleased = false;
  }

  st.nUsed = st.mUsed * d;
  const int n_used = st.nUsed, eq = st.EqCount, r_used = st.rUsed;

  if (new_run) {
    // The input matrix stays in memory, so the free memory the platform
    // reports already excludes it: nothing is added for its release.
    st.FreeBytes = static_cast<int64_t>(crt::FreeMemory());
    st.BaseArrayBytes = 0;
    // A nonzero p1 marks this as the plan of a run; 0 would mean the first plan of the "Base"
    // stage.
    st.PointLimits.p1 = 1;
    PlanSizes sizes;
    sizes.m = st.m;
    sizes.n = st.n;
    sizes.r = st.r;
    sizes.eq_count = eq;
    sizes.n_used = n_used;
    sizes.r_used = r_used;
    st.MemoryMode = ReportMemoryPlan(st.BaseMemoryMode, sizes, 0, st.FreeBytes, st.PointLimits,
                                     st.NoCovarMatrix, st.CompactMode, 4);
    // Mode 3 never runs. Mode 2 keeps only uncertainties, which is enough unless the problem has
    // an entire input matrix. By now the results of the previous run are gone.
    if (st.MemoryMode == 3 || (st.MemoryMode == 2 && !st.NoCovarMatrix)) {
      return PreparationOutcome::kRefused;
    }
    // Releasing both forms first keeps the old matrix from occupying memory while the new one is
    // allocated.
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
    // Without input covariances between points, everything outside the diagonal blocks is zero. A
    // continued run reuses its matrix, so the zeros are written again.
    if (st.NoCovarMatrix) {
      for (int i = 1; i <= n_used; ++i) std::fill_n(s.RowPtr(i), n_used, Float(0));
    } else {
      FloatMatrix& in = *st.InputCovMatrix;
      // Picks the rows and columns of the used points: with d = 3 and PointList[2] = 4, rows 4 to
      // 6 are taken from input rows 10 to 12.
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

  // Sized by the used counts, which a continued run shares with the run before it, so its vectors
  // stay valid and keep their contents.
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

  // Allocated for continued runs too, since the old matrices were released above.
  st.ParamJacobian = NewMatrix(eq, r_used);
  if (st.CompactMode) {
    st.CoordJacobian = NewMatrix(1, n_used);
    st.WeightMatrix = NewMatrix(1, eq);
  } else {
    // New, hence all zero: the iteration writes only the block of each
    // equation's own point.
    st.CoordJacobian = NewMatrix(eq, n_used);
    st.WeightMatrix = NewMatrix(eq, eq);
  }

  // One reference for both storage forms lets take_point fill either: it touches only elements
  // inside the block of a point, which the block-diagonal form also stores.
  FloatMatrix& s = st.CompactMode ? static_cast<FloatMatrix&>(*st.UsedCovBlocks) : *st.UsedCovMatrix;
  const auto take_point = [&](int k) {
    const int p = st.PointList[static_cast<size_t>(k)];
    for (int i = 1; i <= d; ++i) {
      const int u = (k - 1) * d + i;
      const int c = (p - 1) * d + i;
      for (int o = 1 - i; o <= d - i; ++o) *s.ElemPtr(u, u + o) = st.PointCovBlocks.Get(c, c + o);
      st.ObsCoords[static_cast<size_t>(u)] = st.MeasuredCoords[static_cast<size_t>(c)];
      st.CoordSigmas[static_cast<size_t>(u)] = std::sqrt(static_cast<Extended>(st.PointCovBlocks.Get(c, c)));
    }
  };
  // The points on all cores when no variance is negative, so that no
  // uncertainty can fail its store; else one by one, which stops at the
  // first that fails.
  const int point_work = 50 * d;
  const bool variances_valid = !parallel::OrderedFor(st.mUsed, parallel::GrainFor(st.mUsed, 5 * d), [&](int, int k) {
    const int p = st.PointList[static_cast<size_t>(k + 1)];
    for (int c = (p - 1) * d + 1; c <= p * d; ++c) {
      // Written as a negated >= so that a value that is not a number counts as invalid too.
      if (!(static_cast<Extended>(st.PointCovBlocks.Get(c, c)) >= 0)) return 1;
    }
    return 0;
  });
  if (variances_valid) {
    parallel::ForRows(st.mUsed, point_work, [&](int, int k) { take_point(k); });
  } else {
    for (int k = 1; k <= st.mUsed; ++k) take_point(k);
  }

  // Continued runs also start from the parameter values now in AVector. ParamList maps the used
  // parameter t to its input number.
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
        // A tenth of the uncertainty is the step, so sigma 0.05 gives 0.005. Sigma 0 would give no
        // step at all, and the step entered for the coordinate takes its place.
        const Extended h = sigma != 0 ? sigma / 10 : st.CoordSteps.Get((p - 1) * d + i, 1);
        FillStepRow(h, st.UsedCoordSteps.RowPtr(u));
      }
    });
  }

  if (!st.ConnectionsRenumbered) {
    SortConnectionRows(st.nf, st.FunctionPoints);
    // One entry per input point plus the unused index 0. The table is looked up by input number,
    // so it needs m + 1 entries even if few points are used.
    if (st.PointShift.size() < static_cast<size_t>(st.m) + 1) st.PointShift.assign(static_cast<size_t>(st.m) + 1, 0);
    for (int k = 1; k <= st.mUsed; ++k) {
      const int p = st.PointList[static_cast<size_t>(k)];
      st.PointShift[static_cast<size_t>(p)] = p - k;
    }
    for (int k = 1; k <= st.nf; ++k) {
      int16_t* row = st.FunctionPoints.RowPtr(k);
      // A 0 ends a row that has fewer points than columns, so the loop stops before using it as a
      // point number.
      for (int j = 0; j < st.FunctionPoints.Cols() && row[j] != 0; ++j) {
        row[j] = static_cast<int16_t>(row[j] - st.PointShift[static_cast<size_t>(row[j])]);
      }
    }
    // The flag keeps a continued run from subtracting the shifts a second time.
    st.ConnectionsRenumbered = true;
  }

  if (new_run) {
    // Must follow take_point, which fills ObsCoords. A continued run goes on from its own adjusted
    // coordinates instead.
    st.AdjCoords = st.ObsCoords;
    std::fill(st.CoordCorrections.begin(), st.CoordCorrections.end(), Float(0));
  }
  return PreparationOutcome::kReady;
}
