// The least-squares step: the general form, and the dispatch to the compact
// form of least_squares_compact.cpp.
#include "engine/least_squares_step.h"

#include <vector>

#include "engine/least_squares_internal.h"
#include "matrix/kernels.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"

using namespace lsq_detail;

namespace {

// The non-zero columns of each row of B: lo[e]..hi[e] (lo > hi for a row of
// zeros), and the values of those spans, row after row, from start[e].
// Outside its span a row adds only exact zeros to a sum that starts at 0, so
// a product over the span equals the full product bit for bit.
struct RowSpans {
  std::vector<int> lo, hi;
  std::vector<size_t> start;
  std::vector<double> value;
  double At(int e, int j) const { return value[start[e] + static_cast<size_t>(j - lo[e])]; }
};

RowSpans FindRowSpans(const FloatMatrix& B, int rows, int cols) {
  const Reader b(B);
  RowSpans s;
  s.lo.assign(static_cast<size_t>(rows) + 1, cols + 1);
  s.hi.assign(static_cast<size_t>(rows) + 1, 0);
  s.start.assign(static_cast<size_t>(rows) + 1, 0);
  std::vector<double> row(static_cast<size_t>(cols) + 1);
  for (int e = 1; e <= rows; ++e) {
    s.start[e] = s.value.size();
    b.Row(e, 1, cols, &row[1]);
    int j = 1;
    while (j <= cols && row[j] == 0.0) ++j;
    if (j > cols) continue;
    s.lo[e] = j;
    int k = cols;
    while (row[k] == 0.0) --k;
    s.hi[e] = k;
    s.value.insert(s.value.end(), row.begin() + j, row.begin() + k + 1);
  }
  return s;
}

// buf[k] := sum over t of b[t] rows[t][k], t ascending, k = 1..n (each sum
// kept in a register), rounded to Float.
[[gnu::noinline]] void SparseRowTimesMatrix(const double* b, const double* const* rows, int terms,
                                            int n, double* buf) {
  for (int k = 1; k <= n; ++k) {
    Extended sum = 0.0L;
    for (int t = 0; t < terms; ++t) sum += Extended(b[t]) * rows[t][k];
    buf[k] = float_fast::RoundToFloat(sum);
  }
}

// T := B S B^T as the triple product with the left pair first: row i of B S
// is formed and rounded, then multiplied by B^T; one progress tick per row.
// Only the non-zero elements of B take part. The rows go to all cores.
void EquationCovariance(const FloatMatrix& B, const FloatMatrix& S, FloatMatrix& T, int eq_count,
                        int n_used) {
  const Reader s(S);
  const Writer t(T);
  const RowSpans span = FindRowSpans(B, eq_count, n_used);
  // One thread's buffers: the rows of S that row i of B picks, their
  // coefficients, and the row of B S.
  struct Scratch {
    std::vector<double> buf, coef;
    std::vector<std::vector<double>> srows;
    std::vector<const double*> rows;
  };
  std::vector<Scratch> scratch(static_cast<size_t>(parallel::ThreadCount()));
  for (Scratch& w : scratch) w.buf.resize(static_cast<size_t>(n_used) + 1);
  const double work = s.Plain() ? 4.0 * n_used + 4.0 * eq_count : -1;
  parallel::TickedRows(eq_count, work, [&](int slot, int i) {
    Scratch& w = scratch[static_cast<size_t>(slot)];
    w.coef.clear();
    w.rows.clear();
    for (int j = span.lo[i]; j <= span.hi[i]; ++j) {
      const double bij = span.At(i, j);
      if (bij == 0.0) continue;
      if (w.srows.size() <= w.coef.size()) w.srows.emplace_back(static_cast<size_t>(n_used) + 1);
      std::vector<double>& row = w.srows[w.coef.size()];
      s.Row(j, 1, n_used, &row[1]);
      w.coef.push_back(bij);
      w.rows.push_back(row.data());
    }
    SparseRowTimesMatrix(w.coef.data(), w.rows.data(), static_cast<int>(w.coef.size()), n_used, w.buf.data());
    for (int l = 1; l <= eq_count; ++l) {
      const double* bl = &span.value[span.start[l]];
      const double* bk = &w.buf[static_cast<size_t>(span.lo[l])];
      Extended sum = 0.0L;
      for (int k = 0; k <= span.hi[l] - span.lo[l]; ++k) sum += Extended(bl[k]) * bk[k];
      t(i, l, sum);
    }
  });
}

// T := A^T W A as the triple product with the left pair first (row i of
// A^T W formed and rounded, then multiplied by A); one progress tick per row.
// Terms with an exact zero factor are skipped: they add exact zeros.
void GeneralNormalMatrix(const FloatMatrix& A, const FloatMatrix& W, FloatMatrix& T, int eq_count,
                         int r_used) {
  const Reader a(A);
  const Reader w(W);
  const Writer t(T);
  std::vector<Extended> acc(static_cast<size_t>(eq_count) + 1);
  std::vector<double> buf(static_cast<size_t>(eq_count) + 1);
  std::vector<Extended> acc2(static_cast<size_t>(r_used) + 1);
  std::vector<double> arow(static_cast<size_t>(r_used) + 1);
  // Row i of A^T W in blocks of its columns k, on all cores: each sum still
  // over j in order.
  constexpr int kBlock = 128;
  const int blocks = (eq_count + kBlock - 1) / kBlock;
  const double work = a.Plain() && w.Plain() ? static_cast<double>(kBlock) * eq_count : -1;
  std::vector<int> rows_of_i;
  for (int i = 1; i <= r_used; ++i) {
    ProgressTick();
    rows_of_i.clear();
    for (int j = 1; j <= eq_count; ++j)
      if (a(j, i) != 0.0) rows_of_i.push_back(j);
    parallel::ForRows(blocks, work, [&](int, int b) {
      const int k0 = (b - 1) * kBlock + 1, k1 = std::min(eq_count, k0 + kBlock - 1);
      for (int k = k0; k <= k1; ++k) acc[k] = 0.0L;
      for (const int j : rows_of_i) {
        const Extended aji = a(j, i);
        for (int k = k0; k <= k1; ++k) acc[k] += aji * w(j, k);
      }
      for (int k = k0; k <= k1; ++k) buf[k] = float_fast::RoundToFloat(acc[k]);
    });
    for (int l = 1; l <= r_used; ++l) acc2[l] = 0.0L;
    for (int k = 1; k <= eq_count; ++k) {
      if (buf[k] == 0.0) continue;
      a.Row(k, 1, r_used, &arow[1]);
      const Extended bk = buf[k];
      for (int l = 1; l <= r_used; ++l) acc2[l] += arow[l] * bk;
    }
    for (int l = 1; l <= r_used; ++l) t(i, l, acc2[l]);
  }
}

// Out := the inverse of T (T is destroyed); false after the report when T is
// singular.
bool Invert(FloatMatrix& T, FloatMatrix& out, int n) {
  int err = 0;
  InvertLU(T, out, n, err);
  if (err == 2) {
    ReportUnsuitableProblem();
    return false;
  }
  return true;
}

}  // namespace

void FormMisclosure(const FloatMatrix& B, const FloatVector& v, FloatVector& w, int eq_count,
                    int n_used, bool compact) {
  if (compact) {
    CompactMisclosure(B, v, w, eq_count, n_used / eq_count);
    return;
  }
  FloatVector t = MakeFloatVector(eq_count);
  int err = 0;
  MatVec(B, v, t, eq_count, n_used, err);
  for (int e = 1; e <= eq_count; ++e) StoreV(w, e, t[static_cast<size_t>(e)] - w[static_cast<size_t>(e)]);
}

bool FormEquationWeights(const FloatMatrix& B, const FloatMatrix& S, FloatMatrix& W, int eq_count,
                         int n_used, bool compact) {
  if (compact) {
    if (CompactEquationWeights(B, S, W, eq_count, n_used / eq_count)) return true;
    ReportUnsuitableProblem();
    return false;
  }
  FloatMatrix T(eq_count, eq_count);
  EquationCovariance(B, S, T, eq_count, n_used);
  return Invert(T, W, eq_count);
}

bool FormMisclosureAndWeights(const FloatMatrix& B, const FloatVector& v, FloatVector& w, const FloatMatrix& S,
                              FloatMatrix& W, int eq_count, int n_used, bool compact) {
  if (!compact) {
    FormMisclosure(B, v, w, eq_count, n_used, compact);
    return FormEquationWeights(B, S, W, eq_count, n_used, compact);
  }
  if (CompactMisclosureAndWeights(B, v, w, S, W, eq_count, n_used / eq_count)) return true;
  ReportUnsuitableProblem();
  return false;
}

bool FormInverseNormal(const FloatMatrix& A, const FloatMatrix& W, FloatMatrix& N, int eq_count,
                       int r_used, bool compact) {
  FloatMatrix T(r_used, r_used);
  if (compact) {
    CompactNormalMatrix(A, W, T, eq_count, r_used);
  } else {
    GeneralNormalMatrix(A, W, T, eq_count, r_used);
  }
  return Invert(T, N, r_used);
}

void SolveParameterStep(const FloatMatrix& A, const FloatMatrix& W, const FloatMatrix& N, const FloatVector& w,
                        FloatVector& da, int eq_count, int r_used, bool compact) {
  if (compact) {
    CompactParameterStep(A, W, N, w, da, eq_count, r_used);
    return;
  }
  FloatVector q = MakeFloatVector(eq_count);
  FloatVector u = MakeFloatVector(r_used);
  int err = 0;
  MatVec(W, w, q, eq_count, eq_count, err);
  MatTVec(A, q, u, r_used, eq_count, err);
  MatVec(N, u, da, r_used, r_used, err);
}

bool SolveCoordinateCorrections(const FloatMatrix& A, const FloatMatrix& B, const FloatMatrix& S, const FloatMatrix& W,
                                const FloatVector& w, const FloatVector& da, FloatVector& v,
                                int eq_count, int n_used, int r_used, bool compact, Extended* chi2_sum) {
  if (compact) {
    CompactCoordinateCorrections(A, B, S, W, w, da, v, eq_count, n_used / eq_count, r_used, chi2_sum);
    return chi2_sum != nullptr;
  }
  // With common points EqCount may exceed nUsed: r and q hold EqCount values.
  FloatVector ad = MakeFloatVector(eq_count);
  FloatVector r = MakeFloatVector(eq_count);
  FloatVector q = MakeFloatVector(eq_count);
  FloatVector u = MakeFloatVector(n_used);
  int err = 0;
  MatVec(A, da, ad, eq_count, r_used, err);
  VecSub(w, ad, r, eq_count, err);
  MatVec(W, r, q, eq_count, eq_count, err);
  MatTVec(B, q, u, n_used, eq_count, err);
  MatVec(S, u, v, n_used, n_used, err);
  return false;
}

void ChiSquare(const FloatMatrix& W, const FloatMatrix& B, const FloatVector& v, Float& chi2, int eq_count,
               int n_used, bool compact) {
  if (compact) {
    CompactChiSquare(W, B, v, chi2, eq_count, n_used / eq_count);
    return;
  }
  FloatVector t = MakeFloatVector(eq_count);
  FloatVector q = MakeFloatVector(eq_count);
  int err = 0;
  MatVec(B, v, t, eq_count, n_used, err);
  MatVec(W, t, q, eq_count, eq_count, err);
  chi2 = Float(0.0L);
  for (int e = 1; e <= eq_count; ++e) {
    const size_t i = static_cast<size_t>(e);
    chi2 = Float(chi2 + t[i] * q[i]);
  }
}
