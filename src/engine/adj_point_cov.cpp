#include "engine/adj_point_cov.h"

#include <cmath>
#include <vector>

#include "matrix/block_memory.h"
#include "matrix/float_fast.h"
#include "matrix/kernels.h"
#include "matrix/progress.h"

// The compact forms share one way of computing every quantity (the row of M of
// a point, the coupling of two points, g, an element), so their diagonal
// blocks agree bit for bit. Sums are Extended; a value is rounded to Float
// where it is stored, and a coupling is rounded to Float before it is used (as
// the fast form stores it).

namespace {

using float_fast::Load;

inline Extended X(const Float& f) { return static_cast<Extended>(Load(f)); }

// T := N A^T W (r_used x eq_count): T(s, f) = W_f (sum over j of N(s, j) A(f, j)).
void FormT(FloatMatrix& a, FloatMatrix& w, FloatMatrix& n, FloatMatrix& t, int eq_count,
           int r_used) {
  const Float* wrow = w.RowPtr(1);
  for (int f = 1; f <= eq_count; ++f) {
    const Float* arow = a.RowPtr(f);
    const Extended wf = X(wrow[f - 1]);
    for (int s = 1; s <= r_used; ++s) {
      const Float* nrow = n.RowPtr(s);
      Extended sum = 0;
      for (int j = 0; j < r_used; ++j) sum += X(nrow[j]) * X(arow[j]);
      *t.StoredElemPtr(s, f) = wf * sum;
    }
  }
}

// Row p of M = A T - I: row[f] = (sum over s of A(p, s) T(s, f)) - [f = p].
// acc is scratch of eq_count values.
void MRow(FloatMatrix& a, const FloatMatrix& t, int p, int eq_count, int r_used, Float* row,
          std::vector<Extended>& acc) {
  acc.assign(static_cast<size_t>(eq_count), 0.0L);
  const Float* arow = a.RowPtr(p);
  for (int s = 1; s <= r_used; ++s) {  // each sum still runs over s in order
    const Extended aps = X(arow[s - 1]);
    const Float* trow = t.RowPtr(s);
    for (int f = 0; f < eq_count; ++f) acc[static_cast<size_t>(f)] += aps * X(trow[f]);
  }
  acc[static_cast<size_t>(p - 1)] -= 1;
  for (int f = 0; f < eq_count; ++f) row[f] = acc[static_cast<size_t>(f)];
}

// F(p, q) = W_p M(p, q) + W_q M(q, p) + W_p W_q (sum over f of M(p, f) M(q, f) / W_f),
// from row p (rp) and row q (rq) of M, rounded to Float.
Extended Coupling(const Float* rp, const Float* rq, const Float* wrow, int p, int q, int eq_count) {
  Extended sum = 0;
  for (int f = 0; f < eq_count; ++f) sum += X(rp[f]) * X(rq[f]) / X(wrow[f]);
  const Extended wp = X(wrow[p - 1]), wq = X(wrow[q - 1]);
  const Extended c = wp * X(rp[q - 1]) + wq * X(rq[p - 1]) + wp * wq * sum;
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

struct IndexOf {
  int r;  // coordinate within the point, 1..k
  int p;  // point
  IndexOf(int i, int k) : r(i % k == 0 ? k : i % k), p((i + k - 1) / k) {}
};

}  // namespace

FloatRowBuffer::FloatRowBuffer(int n)
    : bytes_(static_cast<size_t>(n) * sizeof(Float)), p_(static_cast<Float*>(block_memory::Take(bytes_))) {}
FloatRowBuffer::~FloatRowBuffer() { block_memory::Release(p_, bytes_); }

// --- FastAdjPointCov ---------------------------------------------------------

FastAdjPointCov::FastAdjPointCov(int eq_count, int block_size, std::unique_ptr<FloatMatrix> b,
                                 BlockDiagonalMatrix* s)
    : FloatMatrix(eq_count, eq_count), block_size_(block_size), b_(std::move(b)), s_(s) {}

Float FastAdjPointCov::Get(int i, int j) {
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
                                 std::unique_ptr<FloatMatrix> w, BlockDiagonalMatrix* s)
    : FloatMatrix(r_used, eq_count),
      block_size_(block_size),
      a_(std::move(a)),
      b_(std::move(b)),
      w_(std::move(w)),
      s_(s),
      row_e_(eq_count),
      row_f_(eq_count) {}

void SlowAdjPointCov::ComputeRow(int p, FloatRowBuffer& row) {
  MRow(*a_, *this, p, Cols(), Rows(), row.data(), acc_);
  ++rows_computed_;
}

Float SlowAdjPointCov::Get(int i, int j) {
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
    cached_coupling_ = Coupling(row_e_.data(), row_f_.data(), wrow, p, q, Cols());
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

void CovAdjustedPointsFull(std::unique_ptr<FloatMatrix>& a, std::unique_ptr<FloatMatrix>& b,
                           FloatMatrix& s, std::unique_ptr<FloatMatrix>& w, FloatMatrix& n,
                           std::unique_ptr<FloatMatrix>& c, int eq_count, int n_used, int r_used) {
  int err = 0;
  const int e = eq_count;
  // M = A N A^T W - I.
  auto t1 = std::make_unique<FloatMatrix>(e, r_used);
  auto t2 = std::make_unique<FloatMatrix>(e, e);
  MatMul(*a, n, *t1, e, r_used, r_used, err);
  TripleProduct(*t1, *a, *w, *t2, e, r_used, e, e, false, true, false, true, err);
  for (int i = 1; i <= e; ++i) *t2->StoredElemPtr(i, i) = t2->StoredGet(i, i) - 1;
  t1.reset();
  a.reset();
  // S B^T W.
  t1 = std::make_unique<FloatMatrix>(n_used, e);
  TripleProduct(s, *b, *w, *t1, n_used, n_used, e, e, false, true, false, false, err);
  w.reset();
  // M B.
  auto t3 = std::make_unique<FloatMatrix>(e, n_used);
  MatMul(*t2, *b, *t3, e, e, n_used, err);
  t2.reset();
  b.reset();
  // K = I + S B^T W M B.
  t2 = std::make_unique<FloatMatrix>(n_used, n_used);
  MatMul(*t1, *t3, *t2, n_used, e, n_used, err);
  t3.reset();
  t1.reset();
  for (int i = 1; i <= n_used; ++i) *t2->StoredElemPtr(i, i) = t2->StoredGet(i, i) + 1;
  // C = K S K^T.
  auto result = std::make_unique<FloatMatrix>(n_used, n_used);
  TripleProduct(*t2, s, *t2, *result, n_used, n_used, n_used, n_used, false, false, true, false, err);
  t2.reset();
  for (int i = 1; i <= n_used; ++i) {
    const Float v = result->StoredGet(i, i);
    if (v < 0) *result->StoredElemPtr(i, i) = -Extended(v);
  }
  c = std::move(result);
}

void CovAdjustedPointBlocks(FloatMatrix& a, FloatMatrix& b, BlockDiagonalMatrix& s, FloatMatrix& w,
                            FloatMatrix& n, std::unique_ptr<BlockDiagonalMatrix>& blocks,
                            int eq_count, int n_used, int r_used) {
  const int k = n_used / eq_count;
  FloatRowBuffer m(eq_count);
  FloatMatrix t(r_used, eq_count);
  FormT(a, w, n, t, eq_count, r_used);
  auto out = std::make_unique<BlockDiagonalMatrix>(k, n_used);
  std::vector<Extended> acc;
  std::vector<Extended> g(static_cast<size_t>(k) + 1);
  const Float* wrow = w.RowPtr(1);
  for (int p = 1; p <= eq_count; ++p) {
    ProgressTick();
    MRow(a, t, p, eq_count, r_used, m.data(), acc);
    const Extended cp = Coupling(m.data(), m.data(), wrow, p, p, eq_count);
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
                          BlockDiagonalMatrix& s, std::unique_ptr<FloatMatrix>& w, FloatMatrix& n,
                          std::unique_ptr<FloatMatrix>& target, int eq_count, int n_used,
                          int r_used) {
  const int e = eq_count, r = r_used;
  const int k = n_used / eq_count;
  auto obj = std::make_unique<FastAdjPointCov>(e, k, std::move(b), &s);
  const Float* wrow = w->RowPtr(1);

  // The couplings of a point with itself, from its row of M, exactly as the
  // blocks and the on-demand form compute them.
  {
    FloatMatrix t(r, e);
    FormT(*a, *w, n, t, e, r);
    FloatRowBuffer m(e);
    std::vector<Extended> acc;
    for (int p = 1; p <= e; ++p) {
      ProgressTick();
      MRow(*a, t, p, e, r, m.data(), acc);
      *obj->StoredElemPtr(p, p) = Coupling(m.data(), m.data(), wrow, p, p, e);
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
                          BlockDiagonalMatrix& s, std::unique_ptr<FloatMatrix>& w, FloatMatrix& n,
                          std::unique_ptr<FloatMatrix>& target, int eq_count, int n_used,
                          int r_used) {
  const int k = n_used / eq_count;
  FloatMatrix& a_ref = *a;
  FloatMatrix& w_ref = *w;
  auto obj = std::make_unique<SlowAdjPointCov>(r_used, eq_count, k, std::move(a), std::move(b),
                                               std::move(w), &s);
  FormT(a_ref, w_ref, n, *obj, eq_count, r_used);
  target = std::move(obj);
}
