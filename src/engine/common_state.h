// The common state of the main loop: the problem sizes and flags, the data of
// the problem, and the objects of a run. Every stage action works on it; the
// dialog routines of the other subsystems receive its items by reference and
// keep none of them. All indices are 1-based.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/memory_plan.h"
#include "matrix/ext_matrix.h"
#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/base/float.h"

// A 1-based list of 16-bit numbers (element 0 unused).
using IndexList = std::vector<int>;

struct CommonState {
  // --- Problem sizes and flags ("Base", "Errs", "Which") -------------------
  int d = 0, m = 0, n = 0, nf = 0, r = 0;
  std::string UserDir;
  int EqCount = 0, mUsed = 0, rUsed = 0;
  bool NoCovarMatrix = true;         // only uncertainties (and correlations within points)
  bool CovarMatrixReleased = false;  // the entire input matrix must be read back from "LAST"
  bool ConnectionsRenumbered = false;
  bool UncertaintiesRescaled = false;
  ::MemoryMode BaseMemoryMode = ::MemoryMode::kFull;
  PointLimitsRecord PointLimits;
  int64_t BaseArrayBytes = 0;
  int64_t FreeBytes = 0;

  // --- Problem data -------------------------------------------------------
  FloatVector MeasuredCoords;  // n values, coordinate j of point i at (i-1)d + j
  BlockDiagonalMatrix PointCovBlocks;            // d x n strip of the points' blocks
  std::unique_ptr<FloatMatrix> InputCovMatrix;   // n x n, while NoCovarMatrix is false and not released
  ExtMatrix CoordSteps;  // n x 4, column 1 the base derivative step
  ExtMatrix ParamSteps;  // r x 4
  IntMatrix FunctionPoints;  // nf x (m+1), rows ended by 0
  IndexList PointList;   // m entries, the first mUsed used
  IndexList ParamList;   // r entries, the first rUsed used
  IndexList PointShift;  // m entries, work table of the renumbering
  // The initial values last taken by "Init" (r values, 1-based), kept for the
  // runs that read them back when their copy in "LAST" could not be written.
  FloatVector InitialValues;
  bool InitialValuesOnlyInMemory = false;

  // --- Run objects (exist exactly while a run's results are kept) ----------
  bool CompactMode = false;
  ::MemoryMode MemoryMode = ::MemoryMode::kFull;
  int nUsed = 0;
  std::unique_ptr<FloatMatrix> ParamJacobian;   // A: EqCount x rUsed
  std::unique_ptr<FloatMatrix> CoordJacobian;   // B: EqCount x nUsed / 1 x nUsed
  std::unique_ptr<FloatMatrix> WeightMatrix;    // W: EqCount x EqCount / 1 x EqCount
  std::unique_ptr<FloatMatrix> NormalInverse;   // rUsed x rUsed
  std::unique_ptr<FloatMatrix> UsedCovMatrix;   // general form: nUsed x nUsed
  std::unique_ptr<BlockDiagonalMatrix> UsedCovBlocks;  // compact form: d x nUsed
  std::unique_ptr<FloatMatrix> AdjCovMatrix;    // nUsed x nUsed in one of its forms
  std::unique_ptr<BlockDiagonalMatrix> AdjCovBlocks;   // compact form only
  FloatVector ParamValues, ParamCorrections, ParamSigmas, ParamSigmaChanges;  // rUsed
  FloatVector ObsCoords, AdjCoords, CoordSigmas, CoordCorrections, AdjCoordChanges;  // nUsed
  FloatVector Misclosures;  // EqCount
  ExtMatrix UsedCoordSteps;  // nUsed x 4: h, 2h, 3h, 2h^5
  ExtMatrix UsedParamSteps;  // rUsed x 4
  bool AdjPointCovDone = false;

  // --- Kept across runs ---------------------------------------------------
  Float Chi2 = 0, Chi2Prev = 0, StepScale = 0;
  int IterationMode = -1;
  int LastIterationCount = 0;
  bool Converged = false;
  bool RunOk = false;
  Float VarianceFactor = 1;
};

// The one common state of the program.
CommonState& State();
// A fresh state (start-up, and tests).
void ResetCommonState();

// Destroys every object of a run (flags untouched: callers clear valid[7]).
void FreeRunResults();

// Releases the adjusted-point covariance forms and A, B, W (what a run builds
// anew).
void FreeAdjPointFormsAndJacobians(CommonState& s);

// The entire input covariance matrix is held (entered and not released).
bool InputMatrixExists();
