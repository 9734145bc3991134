// The "Opt" dialog: the rescaling of all uncertainties by sqrt(chi^2/fd)
// (ScaleUncertainties), its reversal, and the saving of the rescaled input
// uncertainties ("ErrorReC.dat", "CovarReC.dat").
#pragma once

#include <string>

#include "engine/uncertainty_scaling.h"
#include "platform/base/float.h"

// The "Opt" dialog: not rescaled, it offers the multiplication by
// variance_factor (the answer "3" saves the rescaled input afterwards);
// rescaled, the reversal with 1 / variance_factor (rounded to Float; the
// answer "3" then only saves). Each scaling toggles `rescaled`. The rescaled
// input uncertainties go to dir, which is asked for first when empty.
// variance_factor must be positive with a reciprocal within the range of Float.
void RecalculateUncertainties(bool& rescaled, Float variance_factor, UncertaintyObjects& objects, std::string& dir);
