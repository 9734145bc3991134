// The vertex buffer of a traced curve: up to 160 vertices, drawn as one
// polyline when a segment of the curve ends or when the buffer is full (it
// then starts again with the last vertex drawn, so the line stays connected).
// Vertices are pixel positions relative to the curve box viewport, rounded to
// integers but kept at any size (near a pole of the function a vertex may lie
// far outside the viewport). Finished polylines go to a sink: on the graph
// the ViewportSink of stages/plot/viewport_sink.h.
#pragma once

#include <vector>

#include "platform/base/float.h"

struct PixelVertex {
  Extended x = 0, y = 0;  // column and row, integers
  bool operator==(const PixelVertex&) const = default;
};

// Where finished polylines go.
class PolylineSink {
 public:
  virtual ~PolylineSink() = default;
  virtual void Draw(const std::vector<PixelVertex>& vertices) = 0;
};

class CurvePolyline {
 public:
  static constexpr int kCapacity = 160;

  explicit CurvePolyline(PolylineSink& sink) : sink_(sink) { buffer_.reserve(kCapacity); }

  // Empties the buffer: a new segment (what it held is not drawn).
  void Start() { buffer_.clear(); }
  // Adds a vertex; a full buffer is drawn first and starts again with its last vertex.
  void Append(const PixelVertex& v);
  // The end of a segment: draws what the buffer holds.
  void Finish();

 private:
  PolylineSink& sink_;
  std::vector<PixelVertex> buffer_;
};
