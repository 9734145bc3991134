/*
 * Collects vertices and hands them to the sink in batches that share their joining vertex.
 */
#include "plot/curve_polyline.h"

void CurvePolyline::Append(const PixelVertex& v) {
  if (static_cast<int>(buffer_.size()) == kCapacity) {
    sink_.Draw(buffer_);
    // Copied, since clear() destroys the element.
    const PixelVertex last = buffer_.back();
    buffer_.clear();
    buffer_.push_back(last);
  }
  buffer_.push_back(v);
}

void CurvePolyline::Finish() {
  sink_.Draw(buffer_);
  buffer_.clear();
}
