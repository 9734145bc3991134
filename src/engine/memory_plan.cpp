/*
 * Predicts the bytes a run needs from its sizes and picks the first storage mode that stays below
 * the free memory. PlanMemory tests the full mode directly; if that fails, MaxPointsInMemory
 * bisects over scaled copies of the sizes to find how many points each mode could hold. Both go
 * through Estimate to the general or compact formula, which add their own matrices to CommonPart.
 */
#include "engine/memory_plan.h"

#include <algorithm>
#include <cmath>

#include "platform/base/float.h"

namespace {

constexpr int64_t F = sizeof(Float);

int64_t Row(int64_t cols) { return cols * F + 4; }

// The factors match the vectors a run allocates: five of n_used values, four of r_used and one of
// eq_count. The last term is the r_used x r_used normal inverse.
int64_t CommonPart(const PlanSizes& s) {
  return F * (2 * s.n + 4 * s.r_used + 5 * s.n_used + s.eq_count) + 40 * s.n_used + 40 * s.r_used +
         s.r_used * Row(s.r_used);
}

int64_t Estimate(bool compact, MemoryMode mode, const PlanSizes& s) {
  return compact ? EstimateMemoryCompact(mode, s) : EstimateMemoryGeneral(mode, s);
}

}  // namespace

int64_t EstimateMemoryGeneral(MemoryMode mode, const PlanSizes& s) {
  const int64_t base = CommonPart(s);
  const int64_t e = s.eq_count, nu = s.n_used;
  switch (mode) {
    case MemoryMode::kFull:
      // Only the larger sum counts. With a 6-byte Float, e = 10 and nu = 40 give 25040 and 29280,
      // so the second decides.
      return base + std::max(2 * nu * Row(nu) + 2 * e * Row(nu) + e * Row(e), 3 * nu * Row(nu));
    case MemoryMode::kNoAdjPointMatrix:
      return base + std::max(nu * Row(nu) + e * Row(s.r_used) + e * Row(nu) + 2 * e * Row(e),
                             s.n * Row(s.n) + nu * Row(nu));
    default:
      return base + nu * Row(nu) + e * Row(s.r_used) + e * Row(nu) + 2 * e * Row(e);
  }
}

int64_t EstimateMemoryCompact(MemoryMode mode, const PlanSizes& s) {
  const int64_t d = s.Dim();
  const int64_t e = s.eq_count, nu = s.n_used;
  const int64_t shared = CommonPart(s) + e * Row(s.r_used) + 2 * Row(nu) + 2 * d * Row(nu) + s.r_used * Row(e);
  return mode == MemoryMode::kFull ? shared + e * Row(e) : shared + 2 * F * e;
}

int64_t MaxPointsInMemory(MemoryMode mode, bool first, bool compact, const PlanSizes& s, int64_t fixed,
                          int64_t free_bytes) {
  const int64_t d = s.Dim();
  const int64_t mu = s.n_used / d;
  const Float ratio = static_cast<Extended>(s.eq_count) / static_cast<Extended>(mu);
  int64_t lo = 0;
  // The upper bound itself is never tried. With mu = 10 in full mode and room for 6 points, the
  // trials 5, 7, 6 leave lo = 6, and 5 is returned.
  int64_t hi = mode == MemoryMode::kFull ? mu : 2 * mu;
  do {
    const int64_t mid = (hi - lo) / 2 + lo;
    PlanSizes scaled = s;
    scaled.d = d;
    if (first) {
      scaled.m = mid;
      scaled.n = d * mid;
      scaled.eq_count = mid;
      scaled.n_used = d * mid;
      scaled.r_used = s.r;
    } else {
      // Keeps the equations per point of the real problem: 30 equations on 12 points scale to 15
      // on 6.
      scaled.eq_count = std::llrint(static_cast<double>(Extended(ratio) * mid));
      scaled.n_used = d * mid;
    }
    const int64_t est = fixed + Estimate(compact, mode, scaled);
    if (est < free_bytes) {
      lo = mid;
    } else {
      hi = mid;
    }
  } while (hi > lo + 1);
  return lo - 1;
}

MemoryMode PlanMemory(const PlanSizes& s, int64_t fixed, int64_t free_bytes, PointLimitsRecord& limits, bool compact) {
  const int64_t d = s.Dim();
  const int64_t mu = s.n_used / d;
  // Must be read before p1 receives its limit below.
  const bool first = limits.p1 == 0;
  if (fixed + Estimate(compact, MemoryMode::kFull, s) < free_bytes) return MemoryMode::kFull;
  limits.p1 = static_cast<int16_t>(MaxPointsInMemory(MemoryMode::kFull, first, compact, s, fixed, free_bytes));
  const int64_t l1 = MaxPointsInMemory(MemoryMode::kNoAdjPointMatrix, first, compact, s, fixed, free_bytes);
  // l1 is one below the largest count that fit, so this mode is taken only with room for mu + 1
  // points.
  if (mu <= l1) return MemoryMode::kNoAdjPointMatrix;
  if (!compact) {
    limits.p2 = static_cast<int16_t>(l1);
    const int64_t l2 = MaxPointsInMemory(MemoryMode::kNoInputMatrix, first, compact, s, fixed, free_bytes);
    if (mu <= l2) return MemoryMode::kNoInputMatrix;
    limits.p3 = static_cast<int16_t>(l2);
    return MemoryMode::kTooLarge;
  }
  limits.p3 = static_cast<int16_t>(l1);
  return MemoryMode::kTooLarge;
}
