#include "engine/derivative_block.h"

#include <array>
#include <cstring>

#include "engine/derivatives.h"

namespace {

using deriv_detail::kDisagreement;
using deriv_detail::kEvalPrecision;
using deriv_detail::kStepFloorDivisor;

}  // namespace

bool DerivativeBlock::Derive(bool parameter, int element, const Extended* x0, const Extended* const* rows,
                             Extended* deriv) {
  BlockEvaluation& block = block_;
  std::array<Extended, kLanes>& at = at_;
  std::array<Extended, kLanes>& value = value_;
  const int n = block.Columns();
  // The differences with the working step: at h, 2h and 3h, upper point first.
  for (int c = 0; c < n; ++c) {
    const Extended* row = rows[c];
    if (c > 0 && row == rows[c - 1] && std::memcmp(&x0[c], &x0[c - 1], 10) == 0) {
      // The trial points of the column before (a parameter's are the same
      // in every column), copied as bytes: a store of an extended value
      // from the floating-point unit costs more than its sum.
      for (int r = 0; r < 6; ++r) std::memcpy(&at[static_cast<size_t>(r * n + c)], &at[static_cast<size_t>(r * n + c - 1)], sizeof(Extended));
      continue;
    }
    const Extended x = x0[c];  // (loaded once: the stores below might alias it)
    for (int r = 0; r < 3; ++r) {
      const Extended step = row[r];
      at[static_cast<size_t>((2 * r) * n + c)] = x + step;
      at[static_cast<size_t>((2 * r + 1) * n + c)] = x - step;
    }
  }
  if (!block.EvaluateTrials(parameter, element, 6, 0, n, at.data(), value.data())) return false;
  std::array<Extended, kMaxDerivativeColumns> g, q;
  for (int c = 0; c < n; ++c) {
    const auto v = [&](int r) { return value[static_cast<size_t>(r * n + c)]; };
    const Extended d1 = v(0) - v(1);
    const Extended d2 = v(2) - v(3);
    const Extended d3 = v(4) - v(5);
    g[static_cast<size_t>(c)] = d1 / rows[c][1];
    q[static_cast<size_t>(c)] = (d3 - 4.0L * d2 + 5.0L * d1) / rows[c][3];
  }
  const Extended* f0 = block.PointValues();

  // The step from a slope estimate, then the fourth-order difference with
  // it, of the columns first .. first+count-1 (into out[c]).
  std::array<Extended, kMaxDerivativeColumns> step, t;
  std::array<int, kMaxDerivativeColumns> rooted;
  auto fourth_order = [&](int first, int count, const Extended* slope, Extended* out) {
    // The steps; those that are fifth roots taken together afterwards (their
    // iterations overlap).
    int roots = 0;
    for (int j = 0; j < count; ++j) {
      const int c = first + j;
      const Extended qc = q[static_cast<size_t>(c)];
      const Extended h = rows[c][0];
      if (qc == 0.0L) {
        step[static_cast<size_t>(j)] = h;
        continue;
      }
      const Extended x = x0[c];
      Extended tc;
      if (x != 0.0L) {
        tc = kEvalPrecision * (std::fabs(f0[c]) + (std::fabs(x) + h) * std::fabs(slope[c])) / std::fabs(qc);
      } else {
        tc = kEvalPrecision * std::fabs(f0[c]) / std::fabs(qc);
      }
      if (tc == 0.0L) {
        step[static_cast<size_t>(j)] = h / kStepFloorDivisor;
      } else {
        t[static_cast<size_t>(roots)] = tc;
        rooted[static_cast<size_t>(roots++)] = j;
      }
    }
    FifthRoots(t.data(), t.data(), roots);
    for (int i = 0; i < roots; ++i) step[static_cast<size_t>(rooted[static_cast<size_t>(i)])] = t[static_cast<size_t>(i)];
    for (int j = 0; j < count; ++j) {
      const Extended x = x0[first + j];
      const Extended s = step[static_cast<size_t>(j)];
      const Extended two = s + s;
      at[static_cast<size_t>(j)] = x + s;
      at[static_cast<size_t>(count + j)] = x - s;
      at[static_cast<size_t>(2 * count + j)] = x + two;
      at[static_cast<size_t>(3 * count + j)] = x - two;
    }
    if (!block.EvaluateTrials(parameter, element, 4, first, count, at.data(), value.data())) return false;
    for (int j = 0; j < count; ++j) {
      const auto v = [&](int r) { return value[static_cast<size_t>(r * count + j)]; };
      const Extended e1 = v(0) - v(1);
      const Extended e2 = v(2) - v(3);
      out[first + j] = (e1 - 0.125L * e2) / step[static_cast<size_t>(j)] / 1.5L;
    }
    return true;
  };

  if (!fourth_order(0, n, g.data(), deriv)) return false;
  // The columns whose estimates disagree: the step once more from the new
  // slope, a run of neighbouring columns at a time.
  std::array<bool, kMaxDerivativeColumns> again{};
  for (int c = 0; c < n; ++c) {
    const Extended ag = std::fabs(g[static_cast<size_t>(c)]);
    const Extended ad = std::fabs(deriv[c]);
    again[static_cast<size_t>(c)] = ag > ad ? ag > kDisagreement * ad : ad > kDisagreement * ag;
  }
  for (int c = 0; c < n;) {
    if (!again[static_cast<size_t>(c)]) {
      ++c;
      continue;
    }
    int end = c + 1;
    while (end < n && again[static_cast<size_t>(end)]) ++end;
    if (!fourth_order(c, end - c, deriv, deriv)) return false;
    c = end;
  }
  return true;
}
