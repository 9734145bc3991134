#include "engine/adj_point_cov.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "matrix/float_fast.h"
#include "matrix/progress.h"
#include "platform/base/run_time_error.h"

// The compact forms share one way of computing every quantity (the row of M of
// a point, the coupling of two points, g, an element), so their diagonal
// blocks agree bit for bit. Sums are Extended; a value is rounded to Float
// where it is stored, and a coupling is rounded to Float before it is used (as
// the fast form stores it).

namespace {

using float_fast::Load;

inline Extended X(const Float& f) { return static_cast<Extended>(Load(f)); }

// T := N A^T W (r_used x eq_count): T(s, f) = W_f (sum over j of N(s, j) A(f, j)),
// each value rounded to Float and handed to put(s, f, value).
template <class Put>
void FormT(const FloatMatrix& a, const FloatMatrix& w, const FloatMatrix& n, int eq_count, int r_used, Put put) {
  const Float* wrow = w.RowPtr(1);
  for (int f = 1; f <= eq_count; ++f) {
    const Float* arow = a.RowPtr(f);
    const Extended wf = X(wrow[f - 1]);
    for (int s = 1; s <= r_used; ++s) {
      const Float* nrow = n.RowPtr(s);
      Extended sum = 0;
      for (int j = 0; j < r_used; ++j) sum += X(nrow[j]) * X(arow[j]);
      put(s, f, float_fast::RoundToFloat(wf * sum));
    }
  }
}

// T as doubles (each exactly its Float value), row s at (s - 1) * eq_count.
std::vector<double> FormTRows(const FloatMatrix& a, const FloatMatrix& w, const FloatMatrix& n, int eq_count, int r_used) {
  std::vector<double> t(static_cast<size_t>(r_used) * static_cast<size_t>(eq_count));
  FormT(a, w, n, eq_count, r_used, [&](int s, int f, double v) {
    t[static_cast<size_t>(s - 1) * static_cast<size_t>(eq_count) + static_cast<size_t>(f - 1)] = v;
  });
  return t;
}

inline Extended Value(const Float& f) { return X(f); }
inline Extended Value(double d) { return d; }

// Row p of M = A T - I: row[f] = (sum over s of A(p, s) T(s, f)) - [f = p],
// rounded to Float (kept as the double of the same value). trows[s] is row
// s + 1 of T, of Float or double values; ap is scratch.
template <class Elem>
void MRow(const FloatMatrix& a, const std::vector<const Elem*>& trows, int p, int eq_count, double* row,
          std::vector<Extended>& ap) {
  const size_t r = trows.size();
  ap.resize(r);
  const Float* arow = a.RowPtr(p);
  for (size_t s = 0; s < r; ++s) ap[s] = X(arow[s]);
  for (int f = 0; f < eq_count; ++f) {
    Extended sum = 0;
    for (size_t s = 0; s < r; ++s) sum += ap[s] * Value(trows[s][f]);
    if (f == p - 1) sum -= 1;
    row[f] = float_fast::RoundToFloat(sum);
  }
}

std::vector<const double*> RowsOf(const std::vector<double>& t, int r_used, int eq_count) {
  std::vector<const double*> rows(static_cast<size_t>(r_used));
  for (int s = 0; s < r_used; ++s) rows[static_cast<size_t>(s)] = t.data() + static_cast<size_t>(s) * static_cast<size_t>(eq_count);
  return rows;
}

// inv[f - 1] := 1 / W_f for f = 1..eq_count.
void InverseWeights(const Float* wrow, int eq_count, std::vector<Extended>& inv) {
  inv.resize(static_cast<size_t>(eq_count));
  for (int f = 0; f < eq_count; ++f) inv[static_cast<size_t>(f)] = 1 / X(wrow[f]);
}
std::vector<Extended> InverseWeights(const Float* wrow, int eq_count) {
  std::vector<Extended> inv;
  InverseWeights(wrow, eq_count, inv);
  return inv;
}

// F(p, q) = W_p M(p, q) + W_q M(q, p) + W_p W_q (sum over f of M(p, f) M(q, f) / W_f),
// from row p (rp) and row q (rq) of M and the inverse weights, rounded to Float.
Extended Coupling(const double* rp, const double* rq, const Float* wrow, const Extended* inv_w, int p, int q,
                  int eq_count) {
  Extended sum = 0;
  for (int f = 0; f < eq_count; ++f) sum += Extended(rp[f]) * rq[f] * inv_w[f];
  const Extended wp = X(wrow[p - 1]), wq = X(wrow[q - 1]);
  const Extended c = wp * Extended(rp[q - 1]) + wq * Extended(rq[p - 1]) + wp * wq * sum;
  return Extended(Float(c));
}

// g of coordinate ri of point p: sum over the columns t of block p of S(ri, t) B(1, t).
Extended G(const BlockDiagonalMatrix& s, const FloatMatrix& b, int k, int ri, int p) {
  const Float* srow = s.RowPtr(ri);
  const Float* brow = b.RowPtr(1);
  Extended sum = 0;
  for (int t = (p - 1) * k; t < p * k; ++t) sum += X(srow[t]) * X(brow[t]);
  return sum;
}

// An element of C: base + g_i g_j F, rounded to Float; a diagonal element in
// absolute value.
Float Element(Extended base, Extended gi, Extended gj, Extended coupling, bool diagonal) {
  const Float v = gi * gj * coupling + base;
  if (diagonal && v < 0) return -Extended(v);
  return v;
}

// Working memory of doubles; a shortage is a heap overflow.
class Work {
 public:
  explicit Work(size_t n) {
    try {
      v_.resize(n);
    } catch (const std::bad_alloc&) {
      throw RunTimeError(kHeapOverflow);
    }
  }
  double* data() { return v_.data(); }
  const double* data() const { return v_.data(); }
  double& operator[](size_t i) { return v_[i]; }
  double operator[](size_t i) const { return v_[i]; }
  void clear() { std::vector<double>().swap(v_); }

 private:
  std::vector<double> v_;
};

// out[k] := sum over t < n of x[t] rows[k][t], t in order, for k < count;
// rows[k] starts at ys + k * stride. Four sums proceed side by side, each
// still added in the order of t.
void DotRows(const double* x, const double* ys, size_t stride, size_t count, size_t n, Extended* out) {
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const double* y0 = ys + k * stride;
    const double* y1 = y0 + stride;
    const double* y2 = y1 + stride;
    const double* y3 = y2 + stride;
    Extended s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (size_t t = 0; t < n; ++t) {
      const Extended xt = x[t];
      s0 += xt * y0[t];
      s1 += xt * y1[t];
      s2 += xt * y2[t];
      s3 += xt * y3[t];
    }
    out[k] = s0;
    out[k + 1] = s1;
    out[k + 2] = s2;
    out[k + 3] = s3;
  }
  for (; k < count; ++k) {
    const double* y = ys + k * stride;
    Extended s = 0;
    for (size_t t = 0; t < n; ++t) s += Extended(x[t]) * y[t];
    out[k] = s;
  }
}

// The nonzero positions of each row of an r x n row-major array.
std::vector<std::vector<size_t>> NonzerosByRow(const double* m, size_t rows, size_t n) {
  std::vector<std::vector<size_t>> nz(rows);
  for (size_t i = 0; i < rows; ++i)
    for (size_t t = 0; t < n; ++t)
      if (m[i * n + t] != 0) nz[i].push_back(t);
  return nz;
}

// A row is worth the list of its nonzeros when it has fewer than a quarter.
bool Sparse(const std::vector<size_t>& nz, size_t n) { return nz.size() * 4 < n; }

// As DotRows, for rows first .. first + count - 1 of a row-major array whose
// nonzeros by row are nz: a sparse row sums over its nonzeros only (the zeros
// add nothing), runs of dense rows go four at a time.
void DotRowsSkippingZeros(const double* x, const double* ys, size_t stride, size_t first, size_t count,
                          size_t n, const std::vector<std::vector<size_t>>& nz, Extended* out) {
  size_t k = 0;
  while (k < count) {
    const size_t row = first + k;
    if (Sparse(nz[row], n)) {
      const double* y = ys + row * stride;
      Extended sum = 0;
      for (size_t t : nz[row]) sum += Extended(x[t]) * y[t];
      out[k++] = sum;
      continue;
    }
    size_t run = 1;
    while (k + run < count && !Sparse(nz[row + run], n)) ++run;
    DotRows(x, ys + row * stride, stride, run, n, out + k);
    k += run;
  }
}

struct IndexOf {
  int r;  // coordinate within the point, 1..k
  int p;  // point
  IndexOf(int i, int k) : r(i % k == 0 ? k : i % k), p((i + k - 1) / k) {}
};

}  // namespace

// --- FastAdjPointCov ---------------------------------------------------------

FastAdjPointCov::FastAdjPointCov(int eq_count, int block_size, std::unique_ptr<FloatMatrix> b,
                                 const BlockDiagonalMatrix* s)
    : FloatMatrix(eq_count, eq_count), block_size_(block_size), b_(std::move(b)), s_(s) {}

Float FastAdjPointCov::Get(int i, int j) const {
  const int k = block_size_;
  const IndexOf ii(i, k), jj(j, k);
  const Extended gi = G(*s_, *b_, k, ii.r, ii.p);
  const Extended gj = G(*s_, *b_, k, jj.r, jj.p);
  const Extended base = ii.p == jj.p ? X(s_->RowPtr(ii.r)[j - 1]) : 0.0L;
  return Element(base, gi, gj, X(RowPtr(ii.p)[jj.p - 1]), i == j);
}

// --- SlowAdjPointCov ---------------------------------------------------------

SlowAdjPointCov::SlowAdjPointCov(int r_used, int eq_count, int block_size,
                                 std::unique_ptr<FloatMatrix> a, std::unique_ptr<FloatMatrix> b,
                                 std::unique_ptr<FloatMatrix> w, const BlockDiagonalMatrix* s)
    : FloatMatrix(r_used, eq_count),
      block_size_(block_size),
      a_(std::move(a)),
      b_(std::move(b)),
      w_(std::move(w)),
      s_(s),
      row_e_(eq_count),
      row_f_(eq_count) {}

void SlowAdjPointCov::ComputeRow(int p, RowBuffer& row) const {
  std::vector<const Float*> trows(static_cast<size_t>(Rows()));
  for (int s = 1; s <= Rows(); ++s) trows[static_cast<size_t>(s - 1)] = RowPtr(s);
  MRow(*a_, trows, p, Cols(), row.data(), acc_);
  ++rows_computed_;
}

Float SlowAdjPointCov::Get(int i, int j) const {
  ProgressTick();
  const int k = block_size_;
  const IndexOf ii(i, k), jj(j, k);
  const int p = ii.p, q = jj.p;
  const Float* wrow = w_->RowPtr(1);
  const Extended wp = X(wrow[p - 1]), wq = X(wrow[q - 1]);
  const bool new_e = p != cached_e_, new_f = q != cached_f_;
  if (new_e) ComputeRow(p, row_e_);
  if (new_f) ComputeRow(q, row_f_);
  if (new_e || new_f || wp != cached_wp_ || wq != cached_wq_) {
    // The weights are read anew: a rescaling may have changed them in place.
    InverseWeights(wrow, Cols(), inv_w_);
    cached_coupling_ = Coupling(row_e_.data(), row_f_.data(), wrow, inv_w_.data(), p, q, Cols());
    cached_wp_ = wp;
    cached_wq_ = wq;
    ++couplings_computed_;
  }
  cached_e_ = p;
  cached_f_ = q;
  const Extended gi = G(*s_, *b_, k, ii.r, p);
  const Extended gj = G(*s_, *b_, k, jj.r, q);
  const Extended base = p == q ? X(s_->RowPtr(ii.r)[j - 1]) : 0.0L;
  return Element(base, gi, gj, cached_coupling_, i == j);
}

// --- Builds ------------------------------------------------------------------

// The stored form. With H = S B^T (nUsed x EqCount) and Z = W M (EqCount x
// EqCount), K = I + H Z B, and since S is symmetric (B S = H^T)
//   C = K S K^T = S + H Y H^T,  Y = Z + Z^T + Z V Z^T,  V = B S B^T.
// That is the same matrix as the product K S K^T, formed without the
// nUsed^3 products: B has d nonzeros a row, Z = (W A) N (A^T W) - W is formed
// from rUsed columns, and zeros of H (S without correlations between points)
// are skipped. Intermediates are kept as doubles (every Float is one exactly),
// sums in Extended.
void CovAdjustedPointsFull(std::unique_ptr<FloatMatrix>& a, std::unique_ptr<FloatMatrix>& b,
                           const FloatMatrix& s, std::unique_ptr<FloatMatrix>& w, const FloatMatrix& n,
                           std::unique_ptr<FloatMatrix>& c, int eq_count, int n_used, int r_used) {
  const size_t e_n = static_cast<size_t>(eq_count), nn = static_cast<size_t>(n_used),
               r = static_cast<size_t>(r_used);
  Work h(nn * e_n);  // H, row i at i * e_n
  {
    // The nonzeros of each row of B.
    std::vector<std::vector<std::pair<size_t, double>>> nz(e_n);
    for (size_t e = 0; e < e_n; ++e) {
      const Float* brow = b->RowPtr(static_cast<int>(e) + 1);
      for (size_t j = 0; j < nn; ++j)
        if (brow[j] != 0) nz[e].emplace_back(j, Load(brow[j]));
    }
    b.reset();
    for (size_t i = 0; i < nn; ++i) {
      ProgressTick();
      const Float* srow = s.RowPtr(static_cast<int>(i) + 1);
      double* hrow = h.data() + i * e_n;
      for (size_t e = 0; e < e_n; ++e) {
        Extended sum = 0;
        for (const auto& [j, v] : nz[e]) sum += X(srow[j]) * Extended(v);
        hrow[e] = static_cast<double>(sum);
      }
    }
    // V = B H into y, which later holds Y.
    Work y(e_n * e_n);
    std::vector<Extended> acc(e_n);
    for (size_t e = 0; e < e_n; ++e) {
      std::fill(acc.begin(), acc.end(), 0.0L);
      for (const auto& [j, v] : nz[e]) {
        const double* hrow = h.data() + j * e_n;
        for (size_t f = 0; f < e_n; ++f) acc[f] += Extended(v) * hrow[f];
      }
      for (size_t f = 0; f < e_n; ++f) y[e * e_n + f] = static_cast<double>(acc[f]);
    }
    nz.clear();
    // Z = (W A) N (A^T W) - W.
    Work wd(e_n * e_n), ad(e_n * r);
    for (size_t e = 0; e < e_n; ++e) {
      const Float* wrow = w->RowPtr(static_cast<int>(e) + 1);
      for (size_t f = 0; f < e_n; ++f) wd[e * e_n + f] = Load(wrow[f]);
      const Float* arow = a->RowPtr(static_cast<int>(e) + 1);
      for (size_t t = 0; t < r; ++t) ad[e * r + t] = Load(arow[t]);
    }
    w.reset();
    a.reset();
    std::vector<Extended> g1n(e_n * r), g2(r * e_n, 0.0L);
    {
      std::vector<Extended> g1(r);
      for (size_t e = 0; e < e_n; ++e) {
        std::fill(g1.begin(), g1.end(), 0.0L);
        for (size_t f = 0; f < e_n; ++f) {
          const Extended wef = wd[e * e_n + f];
          for (size_t t = 0; t < r; ++t) g1[t] += wef * ad[f * r + t];
        }
        for (size_t t = 0; t < r; ++t) {
          Extended sum = 0;
          for (size_t q = 0; q < r; ++q) sum += g1[q] * X(n.RowPtr(static_cast<int>(q) + 1)[t]);
          g1n[e * r + t] = sum;
        }
      }
      for (size_t e = 0; e < e_n; ++e)
        for (size_t t = 0; t < r; ++t) {
          const Extended aet = ad[e * r + t];
          for (size_t f = 0; f < e_n; ++f) g2[t * e_n + f] += aet * wd[e * e_n + f];
        }
    }
    Work z(e_n * e_n);
    for (size_t e = 0; e < e_n; ++e)
      for (size_t f = 0; f < e_n; ++f) {
        Extended sum = 0;
        for (size_t t = 0; t < r; ++t) sum += g1n[e * r + t] * g2[t * e_n + f];
        z[e * e_n + f] = static_cast<double>(sum - wd[e * e_n + f]);
      }
    wd.clear();
    // Z V, from the rows of V^T (V may be sparse: S without correlations
    // between points).
    Work vt(e_n * e_n);
    for (size_t f = 0; f < e_n; ++f)
      for (size_t g = 0; g < e_n; ++g) vt[g * e_n + f] = y[f * e_n + g];
    const auto vt_nz = NonzerosByRow(vt.data(), e_n, e_n);
    Work zv(e_n * e_n);
    for (size_t e = 0; e < e_n; ++e) {
      ProgressTick();
      const double* zrow = z.data() + e * e_n;
      DotRowsSkippingZeros(zrow, vt.data(), e_n, 0, e_n, e_n, vt_nz, acc.data());
      for (size_t g = 0; g < e_n; ++g) zv[e * e_n + g] = static_cast<double>(acc[g]);
    }
    vt.clear();
    // Y = Z + Z^T + (Z V) Z^T, symmetric: the upper triangle, mirrored.
    for (size_t e = 0; e < e_n; ++e) {
      ProgressTick();
      const size_t count = e_n - e;
      DotRows(zv.data() + e * e_n, z.data() + e * e_n, e_n, count, e_n, acc.data());
      for (size_t k = 0; k < count; ++k) {
        const size_t f = e + k;
        const Extended sum = Extended(z[e * e_n + f]) + z[f * e_n + e] + acc[k];
        y[e * e_n + f] = y[f * e_n + e] = static_cast<double>(sum);
      }
    }
    zv.clear();
    z.clear();
    // H Y: Y is symmetric, so its rows are its columns.
    const auto h_nz = NonzerosByRow(h.data(), nn, e_n);
    Work hy(nn * e_n);
    for (size_t i = 0; i < nn; ++i) {
      ProgressTick();
      const double* hrow = h.data() + i * e_n;
      if (Sparse(h_nz[i], e_n)) {
        for (size_t f = 0; f < e_n; ++f) {
          const double* yrow = y.data() + f * e_n;
          Extended sum = 0;
          for (size_t t : h_nz[i]) sum += Extended(hrow[t]) * yrow[t];
          acc[f] = sum;
        }
      } else {
        DotRows(hrow, y.data(), e_n, e_n, e_n, acc.data());
      }
      for (size_t f = 0; f < e_n; ++f) hy[i * e_n + f] = static_cast<double>(acc[f]);
    }
    y.clear();
    // C = S + (H Y) H^T, symmetric: the upper triangle, mirrored.
    auto result = std::make_unique<FloatMatrix>(n_used, n_used);
    std::vector<Extended> row(nn);
    for (size_t i = 0; i < nn; ++i) {
      ProgressTick();
      const double* hyi = hy.data() + i * e_n;
      const Float* srow = s.RowPtr(static_cast<int>(i) + 1);
      const size_t count = nn - i;
      DotRowsSkippingZeros(hyi, h.data(), e_n, i, count, e_n, h_nz, row.data());
      for (size_t kk = 0; kk < count; ++kk) {
        const size_t j = i + kk;
        Float v = X(srow[j]) + row[kk];
        if (kk == 0 && v < 0) v = -Extended(v);
        *result->StoredElemPtr(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = v;
        *result->StoredElemPtr(static_cast<int>(j) + 1, static_cast<int>(i) + 1) = v;
      }
    }
    c = std::move(result);
  }
}

void CovAdjustedPointBlocks(const FloatMatrix& a, const FloatMatrix& b, const BlockDiagonalMatrix& s, const FloatMatrix& w,
                            const FloatMatrix& n, std::unique_ptr<BlockDiagonalMatrix>& blocks,
                            int eq_count, int n_used, int r_used) {
  const int k = n_used / eq_count;
  RowBuffer m(eq_count);
  const std::vector<double> t = FormTRows(a, w, n, eq_count, r_used);
  const std::vector<const double*> trows = RowsOf(t, r_used, eq_count);
  auto out = std::make_unique<BlockDiagonalMatrix>(k, n_used);
  std::vector<Extended> acc;
  std::vector<Extended> g(static_cast<size_t>(k) + 1);
  const Float* wrow = w.RowPtr(1);
  const std::vector<Extended> inv_w = InverseWeights(wrow, eq_count);
  for (int p = 1; p <= eq_count; ++p) {
    ProgressTick();
    MRow(a, trows, p, eq_count, m.data(), acc);
    const Extended cp = Coupling(m.data(), m.data(), wrow, inv_w.data(), p, p, eq_count);
    for (int i = 1; i <= k; ++i) g[static_cast<size_t>(i)] = G(s, b, k, i, p);
    const int base_col = (p - 1) * k;
    for (int i = 1; i <= k; ++i) {
      for (int j = i; j <= k; ++j) {
        const Extended base = X(s.RowPtr(i)[base_col + j - 1]);
        *out->StoredElemPtr(i, base_col + j) =
            Element(base, g[static_cast<size_t>(i)], g[static_cast<size_t>(j)], cp, i == j);
      }
    }
    for (int i = 2; i <= k; ++i)
      for (int j = 1; j < i; ++j) *out->StoredElemPtr(i, base_col + j) = out->StoredGet(j, base_col + i);
  }
  blocks = std::move(out);
}

void BuildFastAdjPointCov(std::unique_ptr<FloatMatrix>& a, std::unique_ptr<FloatMatrix>& b,
                          const BlockDiagonalMatrix& s, std::unique_ptr<FloatMatrix>& w, const FloatMatrix& n,
                          std::unique_ptr<FloatMatrix>& target, int eq_count, int n_used,
                          int r_used) {
  const int e = eq_count, r = r_used;
  const int k = n_used / eq_count;
  auto obj = std::make_unique<FastAdjPointCov>(e, k, std::move(b), &s);
  const Float* wrow = w->RowPtr(1);

  // The couplings of a point with itself, from its row of M, exactly as the
  // blocks and the on-demand form compute them.
  {
    const std::vector<double> t = FormTRows(*a, *w, n, e, r);
    const std::vector<const double*> trows = RowsOf(t, r, e);
    RowBuffer m(e);
    std::vector<Extended> acc;
    const std::vector<Extended> inv_w = InverseWeights(wrow, e);
    for (int p = 1; p <= e; ++p) {
      ProgressTick();
      MRow(*a, trows, p, e, m.data(), acc);
      *obj->StoredElemPtr(p, p) = Coupling(m.data(), m.data(), wrow, inv_w.data(), p, p, e);
    }
  }

  // The couplings of two points: with P = A N A^T, M = P W - I, the sum over f
  // collapses to F(p, q) = W_p W_q (P W P^T)(p, q) for p != q, and
  // P W P^T = U Q U^T with U = A N and Q = A^T W A (r x r). That costs
  // EqCount^2 rUsed products instead of EqCount^3.
  std::vector<Extended> q(static_cast<size_t>(r) * r);
  for (int s1 = 1; s1 <= r; ++s1) {
    for (int s2 = s1; s2 <= r; ++s2) {
      Extended sum = 0;
      for (int f = 1; f <= e; ++f) {
        const Float* arow = a->RowPtr(f);
        sum += X(arow[s1 - 1]) * X(wrow[f - 1]) * X(arow[s2 - 1]);
      }
      q[static_cast<size_t>((s1 - 1) * r + (s2 - 1))] = sum;
      q[static_cast<size_t>((s2 - 1) * r + (s1 - 1))] = sum;
    }
  }
  std::vector<Extended> u(static_cast<size_t>(e) * r), v(static_cast<size_t>(e) * r);
  for (int p = 1; p <= e; ++p) {
    const Float* arow = a->RowPtr(p);
    Extended* up = &u[static_cast<size_t>(p - 1) * r];
    for (int t = 1; t <= r; ++t) {
      Extended sum = 0;
      for (int s1 = 1; s1 <= r; ++s1) sum += X(arow[s1 - 1]) * X(n.RowPtr(s1)[t - 1]);
      up[t - 1] = sum;
    }
    Extended* vp = &v[static_cast<size_t>(p - 1) * r];
    for (int t = 0; t < r; ++t) {
      Extended sum = 0;
      for (int s1 = 0; s1 < r; ++s1) sum += up[s1] * q[static_cast<size_t>(s1 * r + t)];
      vp[t] = sum;
    }
  }
  for (int p = 1; p <= e; ++p) {
    ProgressTick();
    const Extended* vp = &v[static_cast<size_t>(p - 1) * r];
    const Extended wp = X(wrow[p - 1]);
    for (int qq = p + 1; qq <= e; ++qq) {
      const Extended* uq = &u[static_cast<size_t>(qq - 1) * r];
      Extended x = 0;
      for (int t = 0; t < r; ++t) x += vp[t] * uq[t];
      const Float f = wp * X(wrow[qq - 1]) * x;
      *obj->StoredElemPtr(p, qq) = f;
      *obj->StoredElemPtr(qq, p) = f;
    }
  }
  w.reset();
  a.reset();
  target = std::move(obj);
}

void BuildSlowAdjPointCov(std::unique_ptr<FloatMatrix>& a, std::unique_ptr<FloatMatrix>& b,
                          const BlockDiagonalMatrix& s, std::unique_ptr<FloatMatrix>& w, const FloatMatrix& n,
                          std::unique_ptr<FloatMatrix>& target, int eq_count, int n_used,
                          int r_used) {
  const int k = n_used / eq_count;
  FloatMatrix& a_ref = *a;
  FloatMatrix& w_ref = *w;
  auto obj = std::make_unique<SlowAdjPointCov>(r_used, eq_count, k, std::move(a), std::move(b),
                                               std::move(w), &s);
  SlowAdjPointCov& t = *obj;
  FormT(a_ref, w_ref, n, eq_count, r_used, [&t](int s, int f, double v) { *t.StoredElemPtr(s, f) = v; });
  target = std::move(obj);
}
