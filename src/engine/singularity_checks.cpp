// The checks of a least-squares step: a singular system and a negative
// variance, with their reports; and the determinant by complete pivoting.
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "engine/least_squares_internal.h"
#include "engine/least_squares_step.h"
#include "platform/exit_handler.h"

using namespace lsq_detail;

namespace {

void FallingTones() {
  ExitCode = 200;
  PlaySignal(Melody::kFalling);
  ExitCode = 0;
}

}  // namespace

void ReportUnsuitableProblem() {
  FallingTones();
  MessageBox(
      "Error!!!;Unsuitably formulated problem.;There are many solutions  or;"
      "two having common point functions are identical.;",
      "Press", 2);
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

// Gaussian elimination with complete pivoting. The pivot of each step is the
// first largest |T(i, j)| in row order over the remaining block; after step 1
// it is found while that block is updated, in the same order over the same
// values.
template <class Rows>
bool Eliminate(int n, const Rows& t, int& sign) {
  sign = 1;
  int p = 1, q = 1;
  double best = std::fabs(t.Get(1, 1));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const double x = std::fabs(t.Get(i, j));
      if (x > best) {
        best = x;
        p = i;
        q = j;
      }
    }
  }
  std::vector<double> pivot_row(static_cast<size_t>(n) + 1);
  for (int k = 1; k <= n - 1; ++k) {
    if (best == 0.0) return false;
    if (p != k) {
      sign = -sign;
      for (int j = k; j <= n; ++j) t.Swap(k, j, p, j);
    }
    if (q != k) {
      sign = -sign;
      for (int i = k; i <= n; ++i) t.Swap(i, k, i, q);
    }
    const Extended pivot = t.Get(k, k);
    for (int j = k + 1; j <= n; ++j) pivot_row[j] = t.Get(k, j);
    best = -1.0;
    for (int i = k + 1; i <= n; ++i) {
      const Extended f = t.Get(i, k) / pivot;
      for (int j = k + 1; j <= n; ++j) {
        const double ax = std::fabs(t.Set(i, j, t.Get(i, j) - f * pivot_row[j]));
        if (ax > best) {
          best = ax;
          p = i;
          q = j;
        }
      }
    }
  }
  return t.Get(n, n) != 0.0;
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
  if (a.empty()) return Eliminate(n, FloatRows{T}, sign);
  const DoubleRows rows{a.data(), n};
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) rows.At(i, j) = float_fast::Load(T.RowPtr(i)[j - 1]);
  const bool regular = Eliminate(n, rows, sign);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) T.RowPtr(i)[j - 1] = rows.At(i, j);
  return regular;
}

Extended Determinant(int n, FloatMatrix& T) {
  int sign = 1;
  if (!EliminateWithCompletePivoting(n, T, sign)) return 0.0L;
  Extended det = sign;
  for (int i = 1; i <= n; ++i) det *= Extended(T.StoredGet(i, i));
  return det;
}

bool CheckNonSingular(FloatMatrix& M) {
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
      for (int i = 1; i <= n; ++i) m.Row(i, 1, n, &rows.At(i, 1));
      regular = Eliminate(n, rows, sign);
    } else {
      FloatMatrix T(n, n);
      for (int i = 1; i <= n; ++i) {
        Float* row = T.RowPtr(i);
        for (int j = 1; j <= n; ++j) row[j - 1] = Float(m(i, j));
      }
      regular = Eliminate(n, FloatRows{T}, sign);
    }
  }
  if (!regular) ReportUnsuitableProblem();
  return regular;
}

bool CheckDiagonalNonNegative(FloatMatrix& M) {
  const int n = M.Rows();
  for (int i = 1; i <= n; ++i) {
    if (M.Get(i, i) < 0) {
      FallingTones();
      MessageBox("Error!!!   Iteration divergent.;", "Press", 2);
      return false;
    }
  }
  return true;
}
