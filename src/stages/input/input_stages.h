// The actions of the input stages "Base" to "Init" around their dialogs, and
// the release of a run's objects.
#pragma once

#include "stages/stage_flags.h"

// Destroys every object of a run (flags untouched: callers clear valid[7]).
void FreeRunResults();

#include "core/matrix/int_matrix.h"

// True when no point number occurs in more than one of rows 1..nf (each row
// up to its terminating 0); numbers outside 1..m are not point numbers.
bool NoCommonPoints(int nf, int m, const IntMatrix& function_points);

// The entire input covariance matrix is held (entered and not released).
bool InputMatrixExists();

// The base derivative steps of the coordinates from the measured points: the
// range of each coordinate / 1000, or 10 when all values are equal.
void DeriveCoordinateSteps();
// The base derivative step of every parameter from AVector: value / 1000, or
// 0.001 for a value of 0.
void DeriveParameterSteps();
