// What the run takes from the function-point connections: the rows in
// ascending order, and whether the functions share a point (which decides
// the storage form of a run).
#pragma once

#include "matrix/int_matrix.h"

// Sorts each of rows 1..count ascending up to its 0.
void SortConnectionRows(int count, IntMatrix& function_points);

// True when no point number occurs in more than one of rows 1..nf (each row
// up to its terminating 0); numbers outside 1..m are not point numbers.
bool NoCommonPoints(int nf, int m, const IntMatrix& function_points);
