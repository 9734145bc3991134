/*
 * Draws a polyline as separate lines between neighbouring vertices. A line goes to the graphics
 * unit unchanged when both ends fit 16 bits; otherwise it is first replaced by its part inside the
 * viewport, or left out.
 */
#include "stages/plot/viewport_sink.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/graphics.h"
#include "platform/segment_cut.h"

namespace {

bool Fits16(const PixelVertex& v) {
  constexpr Extended lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  return v.x >= lo && v.x <= hi && v.y >= lo && v.y <= hi;
}

// Cuts the line from a to b at the rectangle 0..w x 0..h;
// false when no part of it lies inside.
bool CutAtViewport(PixelVertex& a, PixelVertex& b, Extended w, Extended h) {
  Extended t0, t1;
  if (!CutSegment(a.x, a.y, b.x, b.y, 0, 0, w, h, t0, t1)) return false;
  // Both new ends are computed from the old a and b before either is overwritten. With a.x = 0,
  // b.x = 80000 and t1 = 0.005, the new b.x is 400.
  const Extended dx = b.x - a.x, dy = b.y - a.y;
  const PixelVertex from{std::nearbyint(a.x + t0 * dx), std::nearbyint(a.y + t0 * dy)};
  const PixelVertex to{std::nearbyint(a.x + t1 * dx), std::nearbyint(a.y + t1 * dy)};
  a = from;
  b = to;
  return true;
}

}  // namespace

void ViewportSink::Draw(const std::vector<PixelVertex>& vertices) {
  const graphics::Viewport vp = graphics::GetViewport();
  const Extended w = vp.x2 - vp.x1, h = vp.y2 - vp.y1;
  for (size_t i = 1; i < vertices.size(); ++i) {
    PixelVertex a = vertices[i - 1], b = vertices[i];
    if (!(Fits16(a) && Fits16(b)) && !CutAtViewport(a, b, w, h)) continue;
    graphics::Line(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
  }
}
