// Where the plot draws the polylines of a traced curve. A vertex far outside
// the viewport (near a pole of the function) is drawn by cutting its line at
// the viewport edge, which keeps the line's direction.
#pragma once

#include <vector>

#include "plot/curve_polyline.h"

// Draws on the graphics screen in the current colour, relative to the current
// viewport. A line with an end that does not fit a 16-bit pixel coordinate is
// cut at the viewport's edges first (nothing of it is drawn when it misses
// the viewport).
class ViewportSink : public PolylineSink {
 public:
  void Draw(const std::vector<PixelVertex>& vertices) override;
};
