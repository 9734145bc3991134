/*
 * Narrows the parameter range 0..1 against the four sides in turn, stopping at the first side that
 * leaves nothing.
 */
#include "platform/segment_cut.h"

bool CutSegment(long double x1, long double y1, long double x2, long double y2, long double lo_x, long double lo_y,
                long double hi_x, long double hi_y, long double& t0, long double& t1) {
  const long double dx = x2 - x1, dy = y2 - y1;
  t0 = 0;
  t1 = 1;
  // Keeps the part where p t <= q.
  auto clip = [&](long double p, long double q) {
    // Parallel to this side: no division, and q < 0 means wholly outside.
    if (p == 0) return q >= 0;
    const long double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      // From x = 0 to 10 with lo_x = 2, p = -10 and q = -2 raise t0 to 0.2.
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
    return true;
  };
  return clip(-dx, x1 - lo_x) && clip(dx, hi_x - x1) && clip(-dy, y1 - lo_y) && clip(dy, hi_y - y1);
}
