// The checks of a least-squares step: a singular system and a negative
// variance, with their reports; and the determinant by complete pivoting.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "engine/least_squares_internal.h"
#include "engine/least_squares_step.h"
#include "matrix/parallel.h"
#include "platform/base/failure_report.h"

using namespace lsq_detail;

void ReportUnsuitableProblem() {
  ReportFailure(
      "Error!!!;Unsuitably formulated problem.;There are many solutions  or;"
      "two having common point functions are identical.;",
      "Press");
}

namespace {

// Element access of the elimination: on the Float rows of a matrix, or on an
// exact double copy of them whose every store is rounded as a store into
// Float would round it (the same numbers, much faster for the 6-byte Float).
struct FloatRows {
  FloatMatrix& t;
  double Get(int i, int j) const { return float_fast::Load(t.RowPtr(i)[j - 1]); }
  double Set(int i, int j, Extended x) const {
    const Float f(x);
    t.RowPtr(i)[j - 1] = f;
    return float_fast::Load(f);
  }
  void Swap(int i1, int j1, int i2, int j2) const {
    std::swap(t.RowPtr(i1)[j1 - 1], t.RowPtr(i2)[j2 - 1]);
  }
};

struct DoubleRows {
  double* a;
  int n;
  double& At(int i, int j) const { return a[static_cast<size_t>(i - 1) * n + (j - 1)]; }
  double Get(int i, int j) const { return At(i, j); }
  double Set(int i, int j, Extended x) const { return At(i, j) = float_fast::RoundToFloat(x); }
  void Swap(int i1, int j1, int i2, int j2) const { std::swap(At(i1, j1), At(i2, j2)); }
};

// The first largest |T(i, j)| met so far, in row order.
struct Pivot {
  double best = -1.0;
  int p = 0, q = 0;
  void Offer(double x, int i, int j) {
    if (x > best) {
      best = x;
      p = i;
      q = j;
    }
  }
};

enum class Elimination { kRegular, kSingular, kFault };

// Gaussian elimination with complete pivoting. The pivot of each step is the
// first largest |T(i, j)| in row order over the remaining block; after step 1
// it is found while that block is updated, in the same order over the same
// values. With all_cores the rows of each step are shared among the cores
// (each chunk of rows finds its own first largest, and the chunks are taken
// in row order); a value out of the range of Float then answers kFault, and
// the caller eliminates its matrix again one row after the other, which
// raises the first fault in order.
//
// The first largest of the block is the first largest of the rows' own first
// largest, taken in row order; each row keeps its own. A row whose multiplier
// is an exact zero keeps its values (with every value finite, x - f p is x
// itself for every x but a -0, which may become +0), so only the zeros of a
// row that may hold a -0 are updated as written, and its first largest stays
// where it was unless it stood in the pivot's column or in column k, the two
// columns the exchange touched (every other value moved out of the block or
// into column q is smaller or later).
template <class Rows>
Elimination Eliminate(int n, const Rows& t, int& sign, bool all_cores, bool finite) {
  sign = 1;
  std::vector<Pivot> row_best(static_cast<size_t>(n) + 1);
  std::vector<char> neg_zero(static_cast<size_t>(n) + 1, 0);  // the row may hold a -0 in the block
  Pivot pivot_at;
  pivot_at.best = std::fabs(t.Get(1, 1));
  pivot_at.p = pivot_at.q = 1;
  for (int i = 1; i <= n; ++i) {
    Pivot& rb = row_best[static_cast<size_t>(i)];
    for (int j = 1; j <= n; ++j) {
      const double x = t.Get(i, j);
      rb.Offer(std::fabs(x), i, j);
      if (x == 0.0 && std::signbit(x)) neg_zero[static_cast<size_t>(i)] = 1;
    }
    pivot_at.Offer(rb.best, i, rb.q);
  }
  std::vector<double> pivot_row(static_cast<size_t>(n) + 1);
  constexpr int kChunkRows = 8;
  std::vector<Pivot> chunk_pivot(static_cast<size_t>(n / kChunkRows + 1));
  for (int k = 1; k <= n - 1; ++k) {
    if (pivot_at.best == 0.0) return Elimination::kSingular;
    const int p = pivot_at.p, q = pivot_at.q;
    if (p != k) {
      sign = -sign;
      for (int j = k; j <= n; ++j) t.Swap(k, j, p, j);
      std::swap(row_best[static_cast<size_t>(k)], row_best[static_cast<size_t>(p)]);
      std::swap(neg_zero[static_cast<size_t>(k)], neg_zero[static_cast<size_t>(p)]);
    }
    if (q != k) {
      sign = -sign;
      for (int i = k; i <= n; ++i) t.Swap(i, k, i, q);
    }
    const Extended pivot = t.Get(k, k);
    for (int j = k + 1; j <= n; ++j) pivot_row[j] = t.Get(k, j);
    // Rows i0 .. i1-1, their first largest into *found.
    auto update = [&](int i0, int i1, Pivot* found) {
      for (int i = i0; i < i1; ++i) {
        const Extended f = t.Get(i, k) / pivot;
        Pivot& rb = row_best[static_cast<size_t>(i)];
        char& nz = neg_zero[static_cast<size_t>(i)];
        if (f == 0.0L && finite) {
          if (nz) {
            nz = 0;
            for (int j = k + 1; j <= n; ++j) {
              double x = t.Get(i, j);
              if (x == 0.0) x = t.Set(i, j, x - f * pivot_row[j]);
              if (x == 0.0 && std::signbit(x)) nz = 1;
            }
          }
          if (rb.q == k || rb.q == q) {
            rb = Pivot{};
            for (int j = k + 1; j <= n; ++j) rb.Offer(std::fabs(t.Get(i, j)), i, j);
          }
        } else {
          rb = Pivot{};
          bool has_neg_zero = false;
          for (int j = k + 1; j <= n; ++j) {
            const double x = t.Set(i, j, t.Get(i, j) - f * pivot_row[j]);
            rb.Offer(std::fabs(x), i, j);
            has_neg_zero = has_neg_zero || (x == 0.0 && std::signbit(x));
          }
          nz = has_neg_zero ? 1 : 0;
        }
        found->Offer(rb.best, i, rb.q);
      }
    };
    pivot_at = Pivot{};
    const int rows = n - k;
    if (!all_cores) {
      update(k + 1, n + 1, &pivot_at);
      continue;
    }
    const int chunks = (rows + kChunkRows - 1) / kChunkRows;
    const double work = static_cast<double>(kChunkRows) * rows;
    const parallel::Failure failure =
        parallel::OrderedFor(chunks, parallel::GrainFor(chunks, work), [&](int, int c) {
          Pivot& found = chunk_pivot[static_cast<size_t>(c)];
          found = Pivot{};
          const int i0 = k + 1 + c * kChunkRows;
          update(i0, std::min(n + 1, i0 + kChunkRows), &found);
          return 0;
        });
    if (failure) return Elimination::kFault;
    for (int c = 0; c < chunks; ++c) {
      const Pivot& found = chunk_pivot[static_cast<size_t>(c)];
      pivot_at.Offer(found.best, found.p, found.q);
    }
  }
  return t.Get(n, n) != 0.0 ? Elimination::kRegular : Elimination::kSingular;
}

bool AllFinite(const std::vector<double>& a) {
  return std::all_of(a.begin(), a.end(), [](double x) { return std::isfinite(x); });
}

// A double working copy of n x n values, when it can be had (else empty).
std::vector<double> WorkingCopy(int n) {
  std::vector<double> a;
  const size_t count = static_cast<size_t>(n) * static_cast<size_t>(n);
  if (count > WorkDoublesLimit) return a;
  try {
    a.resize(count);
  } catch (const std::bad_alloc&) {
    a.clear();
  }
  return a;
}

}  // namespace

bool EliminateWithCompletePivoting(int n, FloatMatrix& T, int& sign) {
  std::vector<double> a = WorkingCopy(n);
  if (a.empty()) return Eliminate(n, FloatRows{T}, sign, false, false) == Elimination::kRegular;
  const DoubleRows rows{a.data(), n};
  auto copy = [&] {
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) rows.At(i, j) = float_fast::Load(T.RowPtr(i)[j - 1]);
  };
  copy();
  const bool finite = AllFinite(a);
  Elimination outcome = Eliminate(n, rows, sign, true, finite);
  if (outcome == Elimination::kFault) {
    copy();
    outcome = Eliminate(n, rows, sign, false, finite);
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) T.RowPtr(i)[j - 1] = float_fast::FromExact(rows.At(i, j));
  return outcome == Elimination::kRegular;
}

Extended Determinant(int n, FloatMatrix& T) {
  int sign = 1;
  if (!EliminateWithCompletePivoting(n, T, sign)) return 0.0L;
  Extended det = sign;
  for (int i = 1; i <= n; ++i) det *= Extended(T.StoredGet(i, i));
  return det;
}

bool CheckNonSingular(const FloatMatrix& M) {
  const int n = M.Rows();
  bool regular;
  if (n == 1) {
    regular = M.Get(1, 1) != 0;
  } else {
    // The elimination of Determinant on a copy of M.
    const Reader m(M);
    int sign = 1;
    std::vector<double> a = WorkingCopy(n);
    if (!a.empty()) {
      const DoubleRows rows{a.data(), n};
      auto copy = [&] {
        for (int i = 1; i <= n; ++i) m.Row(i, 1, n, &rows.At(i, 1));
      };
      copy();
      const bool finite = AllFinite(a);
      Elimination outcome = Eliminate(n, rows, sign, true, finite);
      if (outcome == Elimination::kFault) {
        copy();
        outcome = Eliminate(n, rows, sign, false, finite);
      }
      regular = outcome == Elimination::kRegular;
    } else {
      FloatMatrix T(n, n);
      for (int i = 1; i <= n; ++i) {
        Float* row = T.RowPtr(i);
        for (int j = 1; j <= n; ++j) row[j - 1] = Float(m(i, j));
      }
      regular = Eliminate(n, FloatRows{T}, sign, false, false) == Elimination::kRegular;
    }
  }
  if (!regular) ReportUnsuitableProblem();
  return regular;
}

bool CheckDiagonalNonNegative(const FloatMatrix& M) {
  const int n = M.Rows();
  for (int i = 1; i <= n; ++i) {
    if (M.Get(i, i) < 0) {
      ReportFailure("Error!!!   Iteration divergent.;", "Press");
      return false;
    }
  }
  return true;
}
