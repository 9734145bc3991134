/*
 * Estimates the bytes a fit needs for its matrices and picks the fullest memory mode that fits,
 * from 0 (everything) to 3 (too many points). PlanMemory tests mode 0 on the given sizes, then
 * bisects for the point limits and keeps them in the limits record. ReportMemoryPlan runs that
 * plan and words the result. Both take p1 = 0 as the mark of a first plan, so the record must
 * persist between calls.
 */
#include "core/fit/memory_plan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.h"
#include "platform/crt.h"
#include "base/float.h"

namespace {

constexpr int64_t F = sizeof(Float);

int64_t Row(int64_t cols) { return cols * F + 4; }

int64_t CommonPart(const PlanSizes& s) {
  return F * (2 * s.n + 4 * s.r_used + 5 * s.n_used + s.eq_count) + 40 * s.n_used + 40 * s.r_used +
         s.r_used * Row(s.r_used);
}

int64_t Estimate(bool compact, int mode, const PlanSizes& s) {
  return compact ? EstimateMemoryCompact(mode, s) : EstimateMemoryGeneral(mode, s);
}

// Writes the lines of one message block, each on a line of its own.
void WriteBlock(std::initializer_list<std::string> lines) {
  HideMouse();
  for (const std::string& line : lines) crt::WriteLn(line);
  ShowMouse();
}

void WriteWarning(int colour, std::initializer_list<std::string> lines) {
  crt::TextColor(colour);
  WriteBlock(lines);
  crt::TextColor(0);
}

}  // namespace

int64_t EstimateMemoryGeneral(int mode, const PlanSizes& s) {
  const int64_t base = CommonPart(s);
  const int64_t e = s.eq_count, nu = s.n_used;
  switch (mode) {
    case 0:
      // Two sets of matrices compete for the peak: the larger one counts, not their sum.
      return base + std::max(2 * nu * Row(nu) + 2 * e * Row(nu) + e * Row(e), 3 * nu * Row(nu));
    case 1:
      return base + std::max(nu * Row(nu) + e * Row(s.r_used) + e * Row(nu) + 2 * e * Row(e),
                             s.n * Row(s.n) + nu * Row(nu));
    default:
      // This is mode 1 without its n x n alternative, so it never needs more than mode 1.
      return base + nu * Row(nu) + e * Row(s.r_used) + e * Row(nu) + 2 * e * Row(e);
  }
}

int64_t EstimateMemoryCompact(int mode, const PlanSizes& s) {
  const int64_t d = s.Dim();
  const int64_t e = s.eq_count, nu = s.n_used;
  const int64_t shared = CommonPart(s) + e * Row(s.r_used) + 2 * Row(nu) + 2 * d * Row(nu) + s.r_used * Row(e);
  // Mode 0 stores e rows of e values, the other modes just two such rows: for e = 100, 10000 F +
  // 400 bytes against 200 F.
  return mode == 0 ? shared + e * Row(e) : shared + 2 * F * e;
}

// Bisects between lo, assumed to fit, and hi, assumed not to; the answer is one below the last
// count that fitted. With mu = 10, mode 0 and room for 6 points, the trials 5, 7, 6 end at lo = 6
// and give 5. At least one point must be used, since mu is a divisor.
int64_t MaxPointsInMemory(int mode, bool first, bool compact, const PlanSizes& s, int64_t fixed,
                          int64_t free_bytes) {
  const int64_t d = s.Dim();
  const int64_t mu = s.n_used / d;
  const Float ratio = static_cast<Extended>(s.eq_count) / static_cast<Extended>(mu);
  int64_t lo = 0;
  // PlanMemory gets here after mode 0 failed at mu, so mu bounds that search; a cheaper mode needs
  // a higher end for its limit to reach mu.
  int64_t hi = mode == 0 ? mu : 2 * mu;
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
      // A later plan keeps n and r_used and scales the equations: 20 on 10 points give ratio 2, so
      // 5 points count as 10.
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

int PlanMemory(const PlanSizes& s, int64_t fixed, int64_t free_bytes, PointLimitsRecord& limits, bool compact) {
  const int64_t d = s.Dim();
  const int64_t mu = s.n_used / d;
  const bool first = limits.p1 == 0;
  // The limits stay untouched here, so p1 = 0 survives and the next call is still a first plan.
  if (fixed + Estimate(compact, 0, s) < free_bytes) return 0;
  limits.p1 = static_cast<int16_t>(MaxPointsInMemory(0, first, compact, s, fixed, free_bytes));
  const int64_t l1 = MaxPointsInMemory(1, first, compact, s, fixed, free_bytes);
  if (mu <= l1) return 1;
  if (!compact) {
    limits.p2 = static_cast<int16_t>(l1);
    const int64_t l2 = MaxPointsInMemory(2, first, compact, s, fixed, free_bytes);
    if (mu <= l2) return 2;
    limits.p3 = static_cast<int16_t>(l2);
    return 3;
  }
  // The compact form has no mode 2: p3 takes the mode 1 limit and p2 keeps its old value.
  limits.p3 = static_cast<int16_t>(l1);
  return 3;
}

int ReportMemoryPlan(int base_memory_mode, const PlanSizes& s, int64_t fixed, int64_t free_bytes,
                     PointLimitsRecord& limits, bool no_covar_matrix, bool compact, int colour) {
  // Must be read before PlanMemory, which may overwrite p1.
  const bool first = limits.p1 == 0;
  const int mode = PlanMemory(s, fixed, free_bytes, limits, compact);
  const std::string p1 = std::to_string(limits.p1);
  const std::string p2 = std::to_string(limits.p2);
  const std::string p3 = std::to_string(limits.p3);
  const bool all_used = s.n_used == s.n;
  if (compact) {
    if (mode == 0 && !first && base_memory_mode != 0) {
      WriteBlock({" There is enough memory!", " You will be able to use fast covariance matrix for adjusted points."});
    } else if (mode == 1 && (first || base_memory_mode != 1 || !all_used)) {
      WriteWarning(colour, {"   Presumable memory overflow!", " Slow covariance matrix for adjusted points will be used,",
                            " unless only " + p1 + " points are used."});
    } else if (mode == 3) {
      WriteWarning(colour, {"   Memory overflow!", " You can use only " + p1 + " points,",
                            " unless slow covariance matrix for adjusted points is used", " (then " + p3 + " points)."});
    }
    return mode;
  }
  if (mode == 0 && !first && base_memory_mode != 0) {
    WriteBlock({" There is enough memory!", " Uncertainties of adjusted points will be calculated."});
  } else if ((mode == 1 && first) ||
             (!first && (mode == 1 || (mode == 2 && no_covar_matrix)) &&
              !((base_memory_mode == 1 || base_memory_mode == 2) && all_used))) {
    // A later plan in mode 2 shares this text when no_covar_matrix is set; it is skipped if all
    // points are used and the base mode was already 1 or 2.
    WriteWarning(colour, {"   Presumable memory overflow!", " Uncertainties of adjusted points will not be calculated",
                          " (unless only " + p1 + " points are used)."});
  } else if (mode == 2 && first) {
    WriteWarning(colour, {"   Presumable memory overflow!", " Uncertainties of adjusted points will not be calculated",
                          " (unless only " + p1 + " points are used)",
                          " and input-point covariance matrix will not be available (only uncertainties)",
                          " (unless only " + p2 + " points are used)."});
  } else if (mode == 3 || (!first && mode == 2 && !no_covar_matrix)) {
    crt::TextColor(colour);
    HideMouse();
    crt::WriteLn("   Presumable memory overflow!");
    crt::WriteLn(" You can use only " + p1 + " points, unless uncertainties of adjusted points");
    crt::Write(" are not calculated (then " + p2 + " points)");
    // The second alternative is offered only when it allows more points than p2.
    if (limits.p3 <= limits.p2) {
      crt::WriteLn(".");
    } else {
      crt::WriteLn(",");
      crt::WriteLn(" unless input-point covariance matrix is not available (only uncertainties)");
      crt::WriteLn(" (then " + p3 + " points).");
    }
    ShowMouse();
    crt::TextColor(0);
  }
  return mode;
}
