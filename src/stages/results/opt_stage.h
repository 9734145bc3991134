// The "Opt" stage (its action is declared with the others in
// stages/stage_actions.h): the rescaling of all uncertainties by
// sqrt(chi^2/fd), or its reversal, on the objects of the run and of the
// problem. It computes the variance factor chi^2/fd only while the
// uncertainties are not rescaled, so that a reversal uses the factor of the
// multiplication; without degrees of freedom, or with a factor of 0 (chi^2 =
// 0) or one whose reciprocal exceeds the range of Float, it says so and
// changes nothing.
#pragma once

#include "engine/common_state.h"
#include "stages/results/recalculate_uncertainties.h"

// The objects of the common state that a rescaling works on, in the forms the
// run built (the weights of the on-demand form are the ones it owns).
UncertaintyObjects RescaledObjectsOf(CommonState& st);
