// The "Points" stage: the measured coordinates of the m points.
#pragma once

#include <string>

#include "matrix/float_vector.h"

// EnterPoints(m, n, measured_coords, user_dir): takes the n = m*d coordinates
// (point-major: coordinate j of point p at index (p-1)d + j of the 1-based
// vector) from the keyboard, "LAST/points.dat", the user directory or any
// file, shows them, offers to save them as "points.dat" in the user directory
// and copies them to "LAST". True when the coordinates were taken; false when
// the user gave the stage up, with measured_coords and user_dir as on entry.
bool EnterPoints(int m, int n, FloatVector& measured_coords, std::string& user_dir);
