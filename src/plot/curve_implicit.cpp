#include "plot/curve_implicit.h"

#include <algorithm>
#include <cmath>

#include "platform/base/float_traits.h"
#include "plot/central_difference.h"
#include "plot/chord_steps.h"

namespace {

// Link values: 0 free, a point number, one of the two tangent ends, or the
// mark of a start closed without a chord.
constexpr int kFree = 0;
constexpr int kTangentA = MaxCoords + 1;
constexpr int kTangentB = MaxCoords + 2;
constexpr int kClosed = -1;

// The two links of a point; a point whose second link is not free is finished.
struct Links {
  int first = kFree, second = kFree;
};

// A candidate whose distance alone exceeds the best cost by this factor is
// passed over without working out its cost: the cost is the distance over a
// squared cosine, never below the distance but for roundings far inside this
// margin, so the choice is the same.
constexpr Extended kPruneFactor = 1 + 1E-9L;

struct Plane {
  Extended x, y;
  bool operator==(const Plane&) const = default;
};
Coords ToCoords(const Plane& p) { return {Float(0), p.x, p.y}; }

// Q projected onto the curve: Newton steps to the nearest point of the
// linearised curve, distances measured in screen pixels (K = (sx / sy)^2).
CurvePointSearch Project(const CurveFrame& fr, CurveFunction& f, Extended K, Coords& Q) {
  for (int n = 1; n <= kNewtonIterations; ++n) {
    f.MoveTo(Q[1], Q[2]);
    Float Fx = 0, Fy = 0;
    CentralDifference(f, 1, Fx, fr.H[1]);
    if (f.Failed()) return CurvePointSearch::kDomainError;
    CentralDifference(f, 2, Fy, fr.H[2]);
    if (f.Failed()) return CurvePointSearch::kDomainError;
    if (Fx == 0 && Fy == 0) return CurvePointSearch::kNoVertex;
    const Extended value = f.Value();
    if (f.Failed()) return CurvePointSearch::kDomainError;
    const Extended lambda = value / (Fx * Fx + K * Fy * Fy);
    Q[1] = Q[1] - Fx * lambda;
    Q[2] = Q[2] - Fy * lambda * K;
    if (std::fabs(Q[1] - f.Coordinate(1)) < fr.Tol[1] && std::fabs(Q[2] - f.Coordinate(2)) < fr.Tol[2])
      return CurvePointSearch::kVertex;
  }
  return CurvePointSearch::kNoVertex;
}

// The chord from C to P in steps of 4 pixels, each step projected onto the
// curve; false after a domain error.
bool TraceChord(const CurveFrame& fr, CurveFunction& f, Extended K, const Coords& C, const Coords& P,
                CurvePolyline& polyline) {
  const Extended sx = fr.S[1], sy = fr.S[2];
  const Extended dx = P[1] - C[1], dy = P[2] - C[2];
  Extended D1, D2;
  if (dx != 0) {
    const Extended slope = dy / dx;
    const Extended screen_slope = sy * slope / sx;
    D1 = (4 / sx) / std::sqrt(1 + screen_slope * screen_slope);
    if (dx < 0) D1 = -D1;
    D2 = D1 * slope;
  } else {
    D1 = 0;
    D2 = 4 / sy;
    if (P[2] < C[2]) D2 = -D2;
  }
  ChordSteps steps(std::hypot(dx * sx, dy * sy) / 4);

  Coords R = C;
  polyline.Start();
  bool reached = false, last = false;
  do {
    if (reached) last = true;
    Coords Q = R;
    switch (Project(fr, f, K, Q)) {
      case CurvePointSearch::kDomainError: return false;
      case CurvePointSearch::kVertex: polyline.Append(fr.Vertex(Q)); break;
      case CurvePointSearch::kNoVertex: break;
    }
    if ((D1 > 0 && R[1] >= P[1]) || (D1 < 0 && R[1] <= P[1]) || (D2 > 0 && R[2] >= P[2]) ||
        (D2 < 0 && R[2] <= P[2])) {
      reached = true;
      R = P;
    } else {
      const Coords next{Float(0), R[1] + D1, R[2] + D2};
      if (!steps.Next(next[1] != R[1] || next[2] != R[2])) break;
      R = next;
    }
  } while (!last);
  polyline.Finish();
  return true;
}

// The cost of the chord from C to W in pixels: its length over the squared
// cosine of its angle with the tangent, whose screen slope is s2 (the normal
// is (Fx, Fy)); false when the chord is normal to the tangent.
bool ChordCost(const CurveFrame& fr, const Plane& C, const Plane& W, Float Fx, Float Fy, Extended& cost) {
  const Extended sx = fr.S[1], sy = fr.S[2];
  const Extended dist = std::sqrt(((C.x - W.x) * sx) * ((C.x - W.x) * sx) + ((C.y - W.y) * sy) * ((C.y - W.y) * sy));
  const bool vertical_chord = W.x == C.x, vertical_tangent = Fy == 0;
  const Extended s1 = vertical_chord ? 0 : ((W.y - C.y) * sy) / ((W.x - C.x) * sx);
  const Extended s2 = vertical_tangent ? 0 : -(sy * Fx) / (Fy * sx);
  if (!vertical_chord && !vertical_tangent) {
    if (s1 * s2 == -1) return false;
    cost = dist * (1 + s1 * s1) * (1 + s2 * s2) / ((1 + s1 * s2) * (1 + s1 * s2));
  } else if (vertical_chord && !vertical_tangent) {
    if (s2 == 0) return false;
    cost = dist * (1 + s2 * s2) / (s2 * s2);
  } else if (!vertical_chord && vertical_tangent) {
    if (s1 == 0) return false;
    cost = dist * (1 + s1 * s1) / (s1 * s1);
  } else {
    cost = dist;
  }
  return true;
}

}  // namespace

void ClipTangentLine(const CurveFrame& fr, Float x0, Float y0, Float Fx, Float Fy, Float& Ax, Float& Ay,
                     Float& Bx, Float& By) {
  const Float cxmin = fr.CMin[1], cxmax = fr.CMax[1], cymin = fr.CMin[2], cymax = fr.CMax[2];
  if (Fy == 0) {
    Ax = Bx = x0;
    Ay = cymin;
    By = cymax;
    return;
  }
  // The height at a side; above or below the box the end moves to the top
  // or bottom edge instead. The height is compared before it is stored: a
  // nearly vertical tangent gives one beyond the range of Float.
  auto End = [&](Float side, Float& X, Float& Y) {
    const Extended height = y0 - (side - x0) * Fx / Fy;
    if (height < cymin) {
      Y = cymin;
      X = x0 - (cymin - y0) * Fy / Fx;
    } else if (height > cymax) {
      Y = cymax;
      X = x0 - (cymax - y0) * Fy / Fx;
    } else {
      Y = height;
      X = side;
    }
  };
  End(cxmin, Ax, Ay);
  End(cxmax, Bx, By);
}

bool TraceImplicit(const CurveFrame& fr, CurveFunction& f, const CurvePoints& points, CurvePolyline& polyline) {
  const std::vector<int>& numbers = points.Numbers();
  const size_t n = numbers.size();
  const int largest = n == 0 ? 0 : *std::max_element(numbers.begin(), numbers.end());
  std::vector<Links> links(static_cast<size_t>(std::max(largest, 0)) + 1);
  std::vector<Plane> xy;
  std::vector<char> in_box;
  int points_in_box = 0;
  for (const int p : numbers) {
    const Coords c = points.At(p);
    xy.push_back({c[1], c[2]});
    in_box.push_back(fr.InBox(c));
    points_in_box += in_box.back();
  }
  const Extended sx = fr.S[1], sy = fr.S[2];
  const Extended K = (sx / sy) * (sx / sy);
  const Extended wx = (fr.CMax[1] - fr.CMin[1]) * sx, wy = (fr.CMax[2] - fr.CMin[2]) * sy;
  const Extended diag = std::sqrt(wx * wx + wy * wy);

  // Every start fills one of its own links, so a point is a start at most
  // twice; the count is the backstop of that rule.
  size_t first_free = 0;  // no start lies before it: links never become free again
  for (int starts = 0; starts < 2 * points_in_box; ++starts) {
    while (first_free < n && !(links[static_cast<size_t>(numbers[first_free])].second == kFree && in_box[first_free]))
      ++first_free;
    if (first_free == n) break;
    const int p = numbers[first_free];
    Links& start = links[static_cast<size_t>(p)];
    const Plane C = xy[first_free];

    f.MoveTo(C.x, C.y);
    Float Fx = 0, Fy = 0;
    CentralDifference(f, 1, Fx, fr.H[1]);
    if (f.Failed()) return false;
    CentralDifference(f, 2, Fy, fr.H[2]);
    if (f.Failed()) return false;
    Float Ax, Ay, Bx, By;
    ClipTangentLine(fr, C.x, C.y, Fx, Fy, Ax, Ay, Bx, By);
    const Plane A{Ax, Ay}, B{Bx, By};

    // Ahead: on the other side of the normal through C than where the start
    // was left from (its first link); every direction when that is free.
    const int L = start.first;
    auto Along = [&](const Plane& W, const Plane& end) {
      return (W.x - C.x) * (end.x - C.x) + (W.y - C.y) * (end.y - C.y);
    };
    Extended left_from = 0;
    if (L != kFree && L != kTangentA && L != kTangentB) {
      const Coords lp = points.At(L);
      left_from = Along({lp[1], lp[2]}, B);
    }
    auto Ahead = [&](const Plane& W) {
      if (L == kFree) return true;
      if (L == kTangentA) return Along(W, A) < 0;
      if (L == kTangentB) return Along(W, B) < 0;
      return Along(W, B) * left_from < 0;
    };

    Extended best = diag;
    int chosen = kFree;
    Plane target{};
    for (size_t j = 0; j < n; ++j) {
      const int q = numbers[j];
      if (q == p) continue;
      const Plane& W = xy[j];
      if (W == C) {  // a double of the start: passed with it
        links[static_cast<size_t>(q)].second = p;
        continue;
      }
      if (links[static_cast<size_t>(q)].second != kFree || !in_box[j] || !Ahead(W)) continue;
      const Extended ex = (C.x - W.x) * sx, ey = (C.y - W.y) * sy;
      if (ex * ex + ey * ey > best * best * kPruneFactor) continue;
      Extended cost;
      if (ChordCost(fr, C, W, Fx, Fy, cost) && cost < best) {
        best = cost;
        chosen = q;
        target = W;
      }
    }
    for (const auto& [code, W] : {std::pair{kTangentA, A}, std::pair{kTangentB, B}}) {
      Extended cost;
      if (fr.InBox(ToCoords(W)) && Ahead(W) && ChordCost(fr, C, W, Fx, Fy, cost) && cost < best) {
        best = cost;
        chosen = code;
        target = W;
      }
    }

    if (chosen == kFree) {  // nothing ahead: finished, never a start again
      start.second = kClosed;
      continue;
    }
    if (chosen != kTangentA && chosen != kTangentB) {
      Links& reached = links[static_cast<size_t>(chosen)];
      (reached.first == kFree ? reached.first : reached.second) = p;
    }
    (start.first == kFree ? start.first : start.second) = chosen;
    if (!TraceChord(fr, f, K, ToCoords(C), ToCoords(target), polyline)) return false;
  }
  return true;
}
