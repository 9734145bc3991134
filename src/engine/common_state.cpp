/*
 * Keeps the one run state behind an owning pointer and tears a run's results down in stages.
 * FreeRunResults releases the covariance forms and Jacobians first, then the remaining matrices,
 * vectors and step tables; the problem data stays.
 */
#include "engine/common_state.h"

namespace {
std::unique_ptr<CommonState> g_state = std::make_unique<CommonState>();
}

CommonState& State() { return *g_state; }

// The previous state is destroyed here, so a reference obtained earlier from State() must not be
// used afterwards.
void ResetCommonState() { g_state = std::make_unique<CommonState>(); }

bool InputMatrixExists() {
  const CommonState& s = State();
  return !s.NoCovarMatrix && !s.CovarMatrixReleased && s.InputCovMatrix != nullptr;
}

void FreeAdjPointFormsAndJacobians(CommonState& s) {
  // The adjusted-point covariance forms own whatever of A, B and W they took;
  // whatever is left is released with them.
  s.AdjCovMatrix.reset();
  s.AdjCovBlocks.reset();
  s.ParamJacobian.reset();
  s.CoordJacobian.reset();
  s.WeightMatrix.reset();
}

void FreeRunResults() {
  CommonState& s = State();
  FreeAdjPointFormsAndJacobians(s);
  s.AdjPointCovDone = false;
  s.UsedCovBlocks.reset();
  s.UsedCovMatrix.reset();
  s.NormalInverse.reset();
  for (FloatVector* v : {&s.Misclosures, &s.ParamValues, &s.ParamCorrections, &s.ParamSigmas,
                         &s.ParamSigmaChanges, &s.AdjCoords, &s.ObsCoords, &s.CoordSigmas,
                         &s.CoordCorrections, &s.AdjCoordChanges}) {
    // The temporary takes over the old contents and destroys them with the statement.
    FloatVector().swap(*v);
  }
  s.UsedCoordSteps.Done();
  s.UsedParamSteps.Done();
}
