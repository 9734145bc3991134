// The compact form of the least-squares step: one equation per used point,
// B and W single rows, S a strip of d x d blocks. Nothing of EqCount x EqCount
// or EqCount x nUsed elements is kept; each equation touches only the d
// columns of its own block.
#include <new>
#include <vector>

#include "engine/least_squares_internal.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"

namespace lsq_detail {

size_t WorkDoublesLimit = size_t{1} << 25;  // 256 MiB of doubles

namespace {

// Element (i, j) of a BlockDiagonalMatrix's strip (i = row within the block,
// j = absolute column), bypassing its row mapping.
inline double Strip(const FloatMatrix& S, int i, int j) {
  return float_fast::Load(S.RowPtr(i)[j - 1]);
}

}  // namespace

void CompactMisclosure(const FloatMatrix& B, const FloatVector& v, FloatVector& w, int eq_count,
                       int d) {
  const Reader b(B);
  parallel::ForRows(eq_count, b.Plain() ? 2.0 * d : -1, [&](int, int e) {
    const int base = (e - 1) * d;
    Extended sum = 0.0L;
    for (int j = base + 1; j <= base + d; ++j) sum += Extended(b(1, j)) * LoadV(v, j);
    StoreV(w, e, sum - LoadV(w, e));
  });
}

bool CompactEquationWeights(const FloatMatrix& B, const FloatMatrix& S, FloatMatrix& W, int eq_count,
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
    if (s == 0.0L) return false;  // every coordinate of the equation exact
    write_w(1, e, 1.0L / s);
  }
  return true;
}

namespace {

// The non-zero elements of A row by row: the columns index[k] and values
// value[k], k = start[e-1] .. start[e]-1, j ascending within row e. A sum that
// starts at 0 and skips the exact zeros of A is the same, bit for bit, as the
// sum over every term.
struct SparseRows {
  std::vector<int> start;
  std::vector<int> index;
  std::vector<double> value;
};

// False when the copy is too large or cannot be had (the loops then read A
// itself).
bool SparseCopy(const FloatMatrix& A, int eq_count, int r_used, SparseRows& out) {
  const size_t cells = static_cast<size_t>(eq_count) * static_cast<size_t>(r_used);
  if (cells > WorkDoublesLimit) return false;
  try {
    const Reader a(A);
    std::vector<double> row(static_cast<size_t>(r_used) + 1);
    out.start.assign(static_cast<size_t>(eq_count) + 1, 0);
    size_t nonzero = 0;  // counted first, so the lists take no more than they hold
    for (int e = 1; e <= eq_count; ++e) {
      a.Row(e, 1, r_used, &row[1]);
      for (int j = 1; j <= r_used; ++j) nonzero += row[j] != 0.0;
    }
    out.index.reserve(nonzero);
    out.value.reserve(nonzero);
    for (int e = 1; e <= eq_count; ++e) {
      a.Row(e, 1, r_used, &row[1]);
      for (int j = 1; j <= r_used; ++j) {
        if (row[j] == 0.0) continue;
        out.index.push_back(j);
        out.value.push_back(row[j]);
      }
      out.start[e] = static_cast<int>(out.index.size());
    }
  } catch (const std::bad_alloc&) {
    out = SparseRows{};
    return false;
  }
  return true;
}

// sum over k of (x[e] w[e]) y[e], e = rows[k], in extended precision. Kept
// out of line so that the sum stays in a register.
[[gnu::noinline]] Extended WeightedDot(const int* rows, int count, const double* x,
                                       const double* w, const double* y) {
  Extended sum = 0.0L;
  for (int k = 0; k < count; ++k) {
    const int e = rows[k];
    sum += (Extended(x[e]) * w[e]) * y[e];
  }
  return sum;
}

// A as a dense column-major copy: at[(j-1) eq_count + (e-1)] = A(e, j).
bool ColumnCopy(const FloatMatrix& A, int eq_count, int r_used, std::vector<double>& at) {
  const size_t cells = static_cast<size_t>(eq_count) * static_cast<size_t>(r_used);
  if (cells > WorkDoublesLimit) return false;
  try {
    at.resize(cells);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const Reader a(A);
  std::vector<double> row(static_cast<size_t>(r_used) + 1);
  for (int e = 1; e <= eq_count; ++e) {
    a.Row(e, 1, r_used, &row[1]);
    for (int j = 1; j <= r_used; ++j) at[static_cast<size_t>(j - 1) * eq_count + (e - 1)] = row[j];
  }
  return true;
}

}  // namespace

void CompactNormalMatrix(const FloatMatrix& A, const FloatMatrix& W, FloatMatrix& T, int eq_count,
                         int r_used) {
  const Reader a(A);
  const Writer t(T);
  std::vector<double> wrow(static_cast<size_t>(eq_count) + 1);
  Reader(W).Row(1, 1, eq_count, &wrow[1]);
  std::vector<double> at;
  if (ColumnCopy(A, eq_count, r_used, at)) {
    // t(i, j) = sum over e of (A(e, i) W(1, e)) A(e, j), e ascending over the
    // equations that contain parameter i (the others add exact zeros).
    std::vector<int> rows_of_i;
    rows_of_i.reserve(static_cast<size_t>(eq_count));
    for (int i = 1; i <= r_used; ++i) {
      const double* col_i = at.data() + static_cast<size_t>(i - 1) * eq_count;
      rows_of_i.clear();
      for (int e = 1; e <= eq_count; ++e)
        if (col_i[e - 1] != 0.0) rows_of_i.push_back(e - 1);
      for (int j = i; j <= r_used; ++j) {
        const double* col_j = at.data() + static_cast<size_t>(j - 1) * eq_count;
        const Extended sum = WeightedDot(rows_of_i.data(), static_cast<int>(rows_of_i.size()),
                                         col_i, &wrow[1], col_j);
        t(i, j, sum);
        t(j, i, sum);
      }
    }
    return;
  }
  std::vector<Extended> c(static_cast<size_t>(eq_count) + 1);
  std::vector<Extended> acc(static_cast<size_t>(r_used) + 1);
  std::vector<double> arow(static_cast<size_t>(r_used) + 1);
  for (int i = 1; i <= r_used; ++i) {
    for (int e = 1; e <= eq_count; ++e) c[e] = Extended(a(e, i)) * wrow[e];
    for (int j = i; j <= r_used; ++j) acc[j] = 0.0L;
    // The same sums with A read row by row; an equation without parameter i
    // adds exact zeros and is skipped.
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

void CompactParameterStep(const FloatMatrix& A, const FloatMatrix& W, const FloatMatrix& N, const FloatVector& w,
                          FloatVector& da, int eq_count, int r_used) {
  const Reader a(A);
  const Reader n(N);
  std::vector<double> wrow(static_cast<size_t>(eq_count) + 1);
  Reader(W).Row(1, 1, eq_count, &wrow[1]);
  std::vector<double> wv(static_cast<size_t>(eq_count) + 1);
  for (int e = 1; e <= eq_count; ++e) wv[e] = LoadV(w, e);
  std::vector<double> nrow(static_cast<size_t>(r_used) + 1);
  SparseRows rows;
  const bool sparse = SparseCopy(A, eq_count, r_used, rows);
  std::vector<double> arow(sparse ? 0 : static_cast<size_t>(r_used) + 1);
  for (int s = 1; s <= r_used; ++s) {
    ProgressTick();
    n.Row(s, 1, r_used, &nrow[1]);
    // q_e := W(1, e) (row s of N A^T)_e, rounded as the scratch vector stores
    // it, and at once added into da_s = sum over e of q_e w_e (e ascending).
    Extended sum_da = 0.0L;
    for (int e = 1; e <= eq_count; ++e) {
      Extended dot = 0.0L;
      if (sparse) {
        for (int k = rows.start[e - 1]; k < rows.start[e]; ++k)
          dot += Extended(nrow[rows.index[k]]) * rows.value[k];
      } else {
        a.Row(e, 1, r_used, &arow[1]);
        for (int j = 1; j <= r_used; ++j) dot += Extended(nrow[j]) * arow[j];
      }
      const double q = float_fast::RoundToFloat(wrow[e] * dot);
      sum_da += Extended(q) * wv[e];
    }
    StoreV(da, s, sum_da);
  }
}

void CompactCoordinateCorrections(const FloatMatrix& A, const FloatMatrix& B, const FloatMatrix& S, const FloatMatrix& W,
                                  const FloatVector& w, const FloatVector& da, FloatVector& v,
                                  int eq_count, int d, int r_used) {
  ProgressTick();
  const Reader a(A);
  const Reader read_b(B);
  const Reader read_w(W);
  std::vector<double> dav(static_cast<size_t>(r_used) + 1);
  for (int j = 1; j <= r_used; ++j) dav[j] = LoadV(da, j);
  // The equations on all cores, each with rows of A and B of its thread.
  struct Scratch {
    std::vector<double> arow, b;
  };
  std::vector<Scratch> scratch(static_cast<size_t>(parallel::ThreadCount()));
  for (Scratch& t : scratch) {
    t.arow.resize(static_cast<size_t>(r_used) + 1);
    t.b.resize(static_cast<size_t>(d) + 1);
  }
  const bool plain = a.Plain() && read_b.Plain() && read_w.Plain();
  parallel::ForRows(eq_count, plain ? 2.0 * (r_used + d * d) : -1, [&](int slot, int e) {
    std::vector<double>& arow = scratch[static_cast<size_t>(slot)].arow;
    std::vector<double>& b = scratch[static_cast<size_t>(slot)].b;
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
  });
}

void CompactChiSquare(const FloatMatrix& W, const FloatMatrix& B, const FloatVector& v, Float& chi2,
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
