// Cutting a straight segment at a rectangle (Liang-Barsky).
#pragma once

// The part of the segment from (x1, y1) to (x2, y2) inside the closed
// rectangle lo_x..hi_x x lo_y..hi_y, as the parameters 0 <= t0 <= t1 <= 1 of
// its ends (a point of the segment is (x1, y1) + t (x2 - x1, y2 - y1)); false
// when no part of it lies inside.
bool CutSegment(long double x1, long double y1, long double x2, long double y2, long double lo_x, long double lo_y,
                long double hi_x, long double hi_y, long double& t0, long double& t1);
