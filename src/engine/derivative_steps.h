// The step tables of the numeric derivatives: the row of a working step, and
// the base steps that the input stages derive from the data of the problem.
#pragma once

#include "platform/base/float.h"

// The step row h, 2h, 3h, 2h^5 (extended) into row[0..3].
void FillStepRow(Extended h, Extended* row);

// The base derivative steps of the coordinates from the measured points: the
// range of each coordinate / 1000, or 10 when all values are equal.
void DeriveCoordinateSteps();
// The base derivative step of every parameter from AVector: value / 1000, or
// 0.001 for a value of 0.
void DeriveParameterSteps();
