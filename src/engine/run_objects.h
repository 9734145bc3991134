// The objects of a run, built from the problem as the input stages left it:
// the storage form, the used input covariance, the Jacobians, the weights and
// the vectors of a run, the derivative step tables and the renumbering of the
// connections to used-point numbers; and after a run the covariances of the
// adjusted points.
//
// A run is new when no run objects exist, continued when the objects of the
// previous run are kept (no input stage since). A continued run keeps the
// adjusted coordinates, the corrections, the step tables, Chi2 and MemoryMode,
// and rebuilds A, B, W, S, ObsCoords and CoordSigmas from the input data.
#pragma once

#include <functional>

#include "engine/common_state.h"
#include "engine/memory_plan.h"

// The compact storage form applies: no entire input covariance matrix, and no
// point that two functions share.
bool CompactFormApplies(const CommonState& st);

// Builds the objects of a run in the storage form st.CompactMode, with the
// initial values of a new run in AVector and the entire input matrix (when
// one is used) in st.InputCovMatrix. A new run takes its MemoryMode from
// plan_memory, given the sizes of the run (none: kFull); a mode that refuses
// the run (kTooLarge, or kNoInputMatrix with an entire input matrix) ends the
// preparation with false before anything of the new run is built.
bool PrepareRunObjects(CommonState& st, bool run_exists,
                       const std::function<MemoryMode(const PlanSizes&)>& plan_memory = {});

// Builds the covariances of the adjusted points from what the run left, in the
// form the run's storage form and memory mode choose, and sets
// AdjPointCovDone: compact form AdjCovBlocks and a FastAdjPointCov (memory
// mode 0) or a SlowAdjPointCov; general form the stored matrix (memory mode 0)
// or a ZeroMatrix after A, B and W are destroyed.
void ComputeAdjPointCovariances(CommonState& st);
