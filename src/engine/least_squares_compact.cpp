// The compact form of the least-squares step: one equation per used point,
// B and W single rows, S a strip of d x d blocks. Nothing of EqCount x EqCount
// or EqCount x nUsed elements is kept; each equation touches only the d
// columns of its own block.
#include <vector>

#include "engine/least_squares_internal.h"
#include "matrix/progress.h"
#include "platform/run_time_error.h"

namespace lsq_detail {

namespace {

// Element (i, j) of a BlockDiagonalMatrix's strip (i = row within the block,
// j = absolute column), bypassing its row mapping.
inline double Strip(const FloatMatrix& S, int i, int j) {
  return float_fast::Load(S.RowPtr(i)[j - 1]);
}

}  // namespace

void CompactMisclosure(FloatMatrix& B, const FloatVector& v, FloatVector& w, int eq_count,
                       int d) {
  const Reader b(B);
  for (int e = 1; e <= eq_count; ++e) {
    const int base = (e - 1) * d;
    Extended sum = 0.0L;
    for (int j = base + 1; j <= base + d; ++j) sum += Extended(b(1, j)) * LoadV(v, j);
    StoreV(w, e, sum - LoadV(w, e));
  }
}

void CompactEquationWeights(FloatMatrix& B, FloatMatrix& S, FloatMatrix& W, int eq_count,
                            int d) {
  const Reader read_b(B);
  const Writer write_w(W);
  std::vector<double> b(static_cast<size_t>(d) + 1);
  for (int e = 1; e <= eq_count; ++e) {
    const int base = (e - 1) * d;
    read_b.Row(1, base + 1, base + d, &b[1]);
    // Twice the upper triangle (pairs i < j, i ascending, then j), then the
    // diagonal; the lower triangle of the block is not read.
    Extended off = 0.0L;
    for (int i = 1; i < d; ++i) {
      for (int j = i + 1; j <= d; ++j) off += Extended(Strip(S, i, base + j)) * b[i] * b[j];
    }
    Extended diag = 0.0L;
    for (int i = 1; i <= d; ++i) diag += Extended(Strip(S, i, base + i)) * b[i] * b[i];
    const Extended s = 2.0L * off + diag;
    if (s == 0.0L) throw RunTimeError(kDivisionByZero);
    write_w(1, e, 1.0L / s);
  }
}

void CompactNormalMatrix(FloatMatrix& A, FloatMatrix& W, FloatMatrix& T, int eq_count,
                         int r_used) {
  const Reader a(A);
  const Writer t(T);
  std::vector<double> wrow(static_cast<size_t>(eq_count) + 1);
  Reader(W).Row(1, 1, eq_count, &wrow[1]);
  std::vector<Extended> c(static_cast<size_t>(eq_count) + 1);
  std::vector<Extended> acc(static_cast<size_t>(r_used) + 1);
  std::vector<double> arow(static_cast<size_t>(r_used) + 1);
  for (int i = 1; i <= r_used; ++i) {
    for (int e = 1; e <= eq_count; ++e) c[e] = Extended(a(e, i)) * wrow[e];
    for (int j = i; j <= r_used; ++j) acc[j] = 0.0L;
    // t(i, j) = sum over e of A(e, i) W(1, e) A(e, j), e ascending for every j;
    // an equation without parameter i adds exact zeros and is skipped.
    for (int e = 1; e <= eq_count; ++e) {
      if (c[e] == 0.0L) continue;
      a.Row(e, i, r_used, &arow[i]);
      const Extended ce = c[e];
      for (int j = i; j <= r_used; ++j) acc[j] += ce * arow[j];
    }
    for (int j = i; j <= r_used; ++j) {
      t(i, j, acc[j]);
      t(j, i, acc[j]);
    }
  }
}

void CompactParameterStep(FloatMatrix& A, FloatMatrix& W, FloatMatrix& N, const FloatVector& w,
                          FloatVector& da, int eq_count, int r_used) {
  const Reader a(A);
  const Reader n(N);
  std::vector<double> wrow(static_cast<size_t>(eq_count) + 1);
  Reader(W).Row(1, 1, eq_count, &wrow[1]);
  std::vector<double> q(static_cast<size_t>(eq_count) + 1);
  std::vector<double> nrow(static_cast<size_t>(r_used) + 1);
  std::vector<double> arow(static_cast<size_t>(r_used) + 1);
  for (int s = 1; s <= r_used; ++s) {
    ProgressTick();
    n.Row(s, 1, r_used, &nrow[1]);
    // q := row s of N A^T W, rounded as a stored vector.
    for (int e = 1; e <= eq_count; ++e) {
      a.Row(e, 1, r_used, &arow[1]);
      Extended sum = 0.0L;
      for (int j = 1; j <= r_used; ++j) sum += Extended(nrow[j]) * arow[j];
      q[e] = float_fast::RoundToFloat(wrow[e] * sum);
    }
    Extended sum = 0.0L;
    for (int e = 1; e <= eq_count; ++e) sum += Extended(q[e]) * LoadV(w, e);
    StoreV(da, s, sum);
  }
}

void CompactCoordinateCorrections(FloatMatrix& A, FloatMatrix& B, FloatMatrix& S, FloatMatrix& W,
                                  const FloatVector& w, const FloatVector& da, FloatVector& v,
                                  int eq_count, int d, int r_used) {
  ProgressTick();
  const Reader a(A);
  const Reader read_b(B);
  const Reader read_w(W);
  std::vector<double> dav(static_cast<size_t>(r_used) + 1);
  for (int j = 1; j <= r_used; ++j) dav[j] = LoadV(da, j);
  std::vector<double> arow(static_cast<size_t>(r_used) + 1);
  std::vector<double> b(static_cast<size_t>(d) + 1);
  for (int e = 1; e <= eq_count; ++e) {
    a.Row(e, 1, r_used, &arow[1]);
    Extended sum = 0.0L;
    for (int j = 1; j <= r_used; ++j) sum += Extended(arow[j]) * dav[j];
    const Extended c = (LoadV(w, e) - sum) * read_w(1, e);
    const int base = (e - 1) * d;
    read_b.Row(1, base + 1, base + d, &b[1]);
    for (int i = 1; i <= d; ++i) {
      Extended g = 0.0L;
      for (int j = 1; j <= d; ++j) g += Extended(Strip(S, i, base + j)) * b[j];
      StoreV(v, base + i, c * g);
    }
  }
}

void CompactChiSquare(FloatMatrix& W, FloatMatrix& B, const FloatVector& v, Float& chi2,
                      int eq_count, int d) {
  const Reader read_b(B);
  const Reader read_w(W);
  Extended sum = 0.0L;
  for (int e = 1; e <= eq_count; ++e) {
    const int base = (e - 1) * d;
    Extended g = 0.0L;
    for (int j = base + 1; j <= base + d; ++j) g += Extended(read_b(1, j)) * LoadV(v, j);
    sum += read_w(1, e) * (g * g);
  }
  chi2 = Float(sum);
}

}  // namespace lsq_detail
