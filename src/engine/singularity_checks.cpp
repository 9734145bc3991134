// The checks of a least-squares step: a singular system and a negative
// variance, with their reports; and the determinant by complete pivoting.
#include <cmath>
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

bool EliminateWithCompletePivoting(int n, FloatMatrix& T, int& sign) {
  using float_fast::Load;
  sign = 1;
  auto at = [&T](int i, int j) -> Float& { return T.RowPtr(i)[j - 1]; };

  // The pivot of step 1: the first largest |T(i, j)| in row order. Later
  // pivots are searched while the remaining block is updated, in the same
  // order over the same values.
  int p = 1, q = 1;
  double best = std::fabs(Load(at(1, 1)));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const double x = std::fabs(Load(at(i, j)));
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
      for (int j = k; j <= n; ++j) std::swap(at(k, j), at(p, j));
    }
    if (q != k) {
      sign = -sign;
      for (int i = k; i <= n; ++i) std::swap(at(i, k), at(i, q));
    }
    const Extended pivot = Load(at(k, k));
    for (int j = k + 1; j <= n; ++j) pivot_row[j] = Load(at(k, j));
    best = -1.0;
    for (int i = k + 1; i <= n; ++i) {
      Float* row = T.RowPtr(i);
      const Extended f = Load(row[k - 1]) / pivot;
      for (int j = k + 1; j <= n; ++j) {
        const Float x(Load(row[j - 1]) - f * pivot_row[j]);
        row[j - 1] = x;
        const double ax = std::fabs(Load(x));
        if (ax > best) {
          best = ax;
          p = i;
          q = j;
        }
      }
    }
  }
  return Load(at(n, n)) != 0.0;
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
    FloatMatrix T(n, n);
    const Reader m(M);
    for (int i = 1; i <= n; ++i) {
      Float* row = T.RowPtr(i);
      for (int j = 1; j <= n; ++j) row[j - 1] = Float(m(i, j));
    }
    int sign = 1;
    regular = EliminateWithCompletePivoting(n, T, sign);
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
