#include "plot/curve_explicit.h"

#include <cmath>
#include <optional>

#include "platform/base/run_time_error.h"
#include "plot/central_difference.h"
#include "plot/chord_steps.h"

namespace {

// Newton's method on R[v] with u held at R[u]: converged when a correction
// falls below half a pixel; a zero derivative gives no vertex.
CurvePointSearch NewtonOnDependent(const CurveFrame& fr, CurveFunction& f, int u, int v, Coords& R) {
  const size_t iv = static_cast<size_t>(v);
  f.SetCoordinate(u, R[static_cast<size_t>(u)]);
  for (int n = 1; n <= kNewtonIterations; ++n) {
    f.SetCoordinate(v, R[iv]);
    Float d = 0;
    CentralDifference(f, v, d, fr.H[iv]);
    if (f.Failed()) return CurvePointSearch::kDomainError;
    if (d == 0) return CurvePointSearch::kNoVertex;
    const Extended value = f.Value();
    if (f.Failed()) return CurvePointSearch::kDomainError;
    R[iv] = f.Coordinate(v) - value / d;
    if (std::fabs(R[iv] - f.Coordinate(v)) < fr.Tol[iv]) return CurvePointSearch::kVertex;
  }
  return CurvePointSearch::kNoVertex;
}

// Whether the two vertices lie beyond opposite edges of the curve box
// viewport, so that the line between them would cross the whole box.
bool AcrossTheBox(const CurveFrame& fr, const PixelVertex& a, const PixelVertex& b) {
  const Extended w = fr.CurveToPixel(1, fr.CMax[1]), h = fr.CurveToPixel(2, fr.CMin[2]);
  auto across = [](Extended p, Extended q, Extended far) { return (p < 0 && q > far) || (q < 0 && p > far); };
  return across(a.x, b.x, w) || across(a.y, b.y, h);
}

// Whether the curve runs on between the curve points A and B (one step of u
// apart): the point half way in u must exist and lie between them in v. At a
// pole between A and B it lies beyond one of them, or the function cannot be
// evaluated there at all. The search starts half way along the chord; a
// domain error there ends the tracing as anywhere else.
CurvePointSearch Continuous(const CurveFrame& fr, CurveFunction& f, int u, int v, const Coords& A, const Coords& B,
                            bool& continuous) {
  const size_t iu = static_cast<size_t>(u), iv = static_cast<size_t>(v);
  Coords M = A;
  M[iu] = (A[iu] + B[iu]) / 2;
  M[iv] = (A[iv] + B[iv]) / 2;
  continuous = false;
  CurvePointSearch found;
  try {
    found = NewtonOnDependent(fr, f, u, v, M);
  } catch (const RunTimeError&) {
    return CurvePointSearch::kNoVertex;  // an arithmetic fault at the pole itself
  }
  if (found != CurvePointSearch::kVertex) return found;
  const Float lo = std::fmin(A[iv], B[iv]), hi = std::fmax(A[iv], B[iv]);
  continuous = lo <= M[iv] && M[iv] <= hi;
  return found;
}

// The segment from Q to P; false after a domain error.
bool TraceSegment(const CurveFrame& fr, CurveFunction& f, int u, int v, const Coords& Q, const Coords& P,
                  CurvePolyline& polyline) {
  const size_t iu = static_cast<size_t>(u), iv = static_cast<size_t>(v);
  if (P[iu] == Q[iu]) return true;
  const Extended slope = (P[iv] - Q[iv]) / (P[iu] - Q[iu]);
  const Extended screen_slope = fr.S[iv] * slope / fr.S[iu];
  const Extended D = (4 / fr.S[iu]) / std::sqrt(1 + screen_slope * screen_slope);
  if (Float(Q[iu] + D) == Q[iu]) return true;

  Coords R = Q;
  polyline.Start();
  ChordSteps steps((P[iu] - Q[iu]) / D);
  bool reached = false, last = false;
  std::optional<Coords> before;  // the curve point of the vertex appended last
  do {
    if (reached) last = true;
    switch (NewtonOnDependent(fr, f, u, v, R)) {
      case CurvePointSearch::kDomainError: return false;
      case CurvePointSearch::kVertex: {
        const PixelVertex vertex = fr.Vertex(R);
        // Beyond opposite edges the two vertices are joined only when the
        // curve runs on between them: a pole between them is no line.
        if (before && AcrossTheBox(fr, fr.Vertex(*before), vertex)) {
          bool continuous = false;
          if (Continuous(fr, f, u, v, *before, R, continuous) == CurvePointSearch::kDomainError) return false;
          if (!continuous) {
            polyline.Finish();
            polyline.Start();
          }
        }
        polyline.Append(vertex);
        before = R;
        break;
      }
      case CurvePointSearch::kNoVertex: break;
    }
    const Float next = R[iu] + D;
    if (next >= P[iu]) {
      reached = true;
      R = P;
    } else {
      if (!steps.Next(next != R[iu])) break;
      reached = false;
      R[iu] = next;
      R[iv] = Q[iv] + (R[iu] - Q[iu]) * slope;  // the prediction along the chord
    }
  } while (!last);
  polyline.Finish();
  return true;
}

// Among the points whose u lies in (after, CMax[u]) - or [CMin[u], CMax[u])
// when there is no `after` - the one with the smallest u, the first in the
// row on equal values.
std::optional<Coords> NextAnchor(const CurveFrame& fr, const CurvePoints& points, int u,
                                 std::optional<Float> after) {
  const size_t iu = static_cast<size_t>(u);
  std::optional<Coords> best;
  for (const int p : points.Numbers()) {
    const Coords c = points.At(p);
    const bool above = after ? c[iu] > *after : c[iu] >= fr.CMin[iu];
    if (above && c[iu] < fr.CMax[iu] && (!best || c[iu] < (*best)[iu])) best = c;
  }
  return best;
}

}  // namespace

bool TraceExplicit(const CurveFrame& fr, CurveFunction& f, const CurvePoints& points, int u,
                   CurvePolyline& polyline) {
  const int v = 3 - u;
  const size_t iu = static_cast<size_t>(u), iv = static_cast<size_t>(v);
  std::optional<Coords> anchor = NextAnchor(fr, points, u, std::nullopt);
  if (!anchor) return true;
  Coords P = *anchor;
  Coords Q = P;
  Q[iu] = fr.CMin[iu];  // from the box edge at the anchor's height
  for (;;) {
    if (!TraceSegment(fr, f, u, v, Q, P, polyline)) return false;
    if (!anchor) return true;  // the far box edge is done
    Q = P;
    anchor = NextAnchor(fr, points, u, Q[iu]);
    if (anchor) {
      P = *anchor;
    } else {
      P[iu] = fr.CMax[iu];
      P[iv] = Q[iv];
    }
  }
}
