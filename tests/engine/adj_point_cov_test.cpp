// The covariance of the adjusted points in its four forms, against an
// independent dense computation in long double:
//   C = S - S B^T W B S + S B^T W A N A^T W B S,
// W = (B S B^T)^-1, N = (A^T W A)^-1 (the Gauss-Helmert result).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/adj_point_cov.h"
#include "matrix/block_memory.h"
#include "matrix/float_matrix.h"
#include "platform/base/float_traits.h"

namespace {

using LMat = std::vector<std::vector<long double>>;

LMat Zeros(int r, int c) { return LMat(static_cast<size_t>(r), std::vector<long double>(static_cast<size_t>(c), 0)); }

// Gauss-Jordan inverse with partial pivoting, long double.
LMat Inverse(LMat a) {
  const int n = static_cast<int>(a.size());
  LMat inv = Zeros(n, n);
  for (int i = 0; i < n; ++i) inv[i][i] = 1;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
    std::swap(a[k], a[p]);
    std::swap(inv[k], inv[p]);
    const long double piv = a[k][k];
    for (int j = 0; j < n; ++j) {
      a[k][j] /= piv;
      inv[k][j] /= piv;
    }
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const long double f = a[i][k];
      for (int j = 0; j < n; ++j) {
        a[i][j] -= f * a[k][j];
        inv[i][j] -= f * inv[k][j];
      }
    }
  }
  return inv;
}

LMat Mul(const LMat& x, const LMat& y) {
  const size_t n1 = x.size(), n2 = y.size(), n3 = y[0].size();
  LMat r(n1, std::vector<long double>(n3, 0));
  for (size_t i = 0; i < n1; ++i)
    for (size_t k = 0; k < n2; ++k)
      for (size_t j = 0; j < n3; ++j) r[i][j] += x[i][k] * y[k][j];
  return r;
}

LMat T(const LMat& x) {
  LMat r(x[0].size(), std::vector<long double>(x.size()));
  for (size_t i = 0; i < x.size(); ++i)
    for (size_t j = 0; j < x[0].size(); ++j) r[j][i] = x[i][j];
  return r;
}

long double R(long double v) { return static_cast<Extended>(Float(v)); }  // as stored

// A problem: equations e with derivatives by the parameters A(e, .) and by the
// coordinates of their point, the point of each equation, and the input
// covariance S (n x n). Every value is rounded to Float first, so the
// reference works on exactly what the code gets.
struct Problem {
  int d = 2, m = 0, r = 0;
  std::vector<int> point;  // point of equation e (1-based points)
  LMat A;                  // E x r
  LMat b;                  // E x d: the derivatives of equation e by the coordinates of its point
  LMat S;                  // n x n
  int E() const { return static_cast<int>(point.size()); }
  int n() const { return m * d; }

  LMat FullB() const {
    LMat B = Zeros(E(), n());
    for (int e = 0; e < E(); ++e)
      for (int c = 0; c < d; ++c) B[e][(point[e] - 1) * d + c] = b[e][c];
    return B;
  }
  LMat W() const {
    const LMat B = FullB();
    return Inverse(Mul(Mul(B, S), T(B)));
  }
  LMat N() const { return Inverse(Mul(Mul(T(A), W()), A)); }
  LMat Reference() const {
    const LMat B = FullB(), w = W(), nn = N();
    const LMat H = Mul(S, T(B));   // S B^T
    const LMat G = Mul(H, w);      // S B^T W
    const LMat GA = Mul(G, A);     // S B^T W A
    LMat C = S;
    const LMat t2 = Mul(G, T(H));  // S B^T W B S
    const LMat t3 = Mul(Mul(GA, nn), T(GA));
    for (int i = 0; i < n(); ++i)
      for (int j = 0; j < n(); ++j) C[i][j] += t3[i][j] - t2[i][j];
    return C;
  }
};

// A quadratic y = a1 + a2 x + a3 x^2 through m points, one equation per
// point, with correlated coordinates within each point.
Problem QuadraticProblem(int m) {
  Problem p;
  p.d = 2;
  p.m = m;
  p.r = 3;
  p.S = Zeros(2 * m, 2 * m);
  const long double a2 = 0.7L, a3 = -0.05L;
  for (int i = 1; i <= m; ++i) {
    const long double x = 0.3L + 1.1L * i + 0.05L * (i % 3);
    p.point.push_back(i);
    p.A.push_back({1, R(x), R(x * x)});
    p.b.push_back({R(a2 + 2 * a3 * x), -1});
    const long double sx = 0.02L + 0.01L * (i % 4), sy = 0.05L + 0.015L * (i % 3);
    const long double rho = 0.3L - 0.1L * (i % 5);
    p.S[2 * i - 2][2 * i - 2] = R(sx * sx);
    p.S[2 * i - 1][2 * i - 1] = R(sy * sy);
    p.S[2 * i - 2][2 * i - 1] = p.S[2 * i - 1][2 * i - 2] = R(rho * sx * sy);
  }
  return p;
}

// The general storage form at its fullest: correlations between points, and
// points shared by two functions (a line and a circle-like curve).
Problem GeneralProblem() {
  Problem p;
  p.d = 2;
  p.m = 5;
  p.r = 3;
  const long double xs[] = {0.5L, 1.3L, 2.2L, 2.9L, 4.1L};
  for (int i = 1; i <= 5; ++i) {  // function 1 (a1 + a2 x - y) through every point
    p.point.push_back(i);
    p.A.push_back({1, R(xs[i - 1]), 0});
    p.b.push_back({R(0.8L), -1});
  }
  for (int i : {2, 4}) {  // function 2 (a1 + a3 x^2 - y) through points 2 and 4
    p.point.push_back(i);
    p.A.push_back({1, 0, R(xs[i - 1] * xs[i - 1])});
    p.b.push_back({R(2 * 0.1L * xs[i - 1]), -1});
  }
  const int n = 10;
  p.S = Zeros(n, n);
  for (int i = 0; i < n; ++i) {
    const long double si = 0.03L + 0.01L * (i % 4);
    for (int j = 0; j < n; ++j) {
      const long double sj = 0.03L + 0.01L * (j % 4);
      const long double rho = i == j ? 1 : 0.4L * std::pow(0.5L, std::abs(i - j));
      p.S[i][j] = R(rho * si * sj);
    }
  }
  return p;
}

// The run objects of a problem in the compact form.
struct Compact {
  std::unique_ptr<FloatMatrix> A, B, W, N;
  std::unique_ptr<BlockDiagonalMatrix> S;
};
Compact MakeCompact(const Problem& p, Extended weight_factor = 1) {
  Compact c;
  const int E = p.E(), n = p.n(), d = p.d;
  const LMat w = p.W(), nn = p.N();
  c.A = std::make_unique<FloatMatrix>(E, p.r);
  c.B = std::make_unique<FloatMatrix>(1, n);
  c.W = std::make_unique<FloatMatrix>(1, E);
  c.N = std::make_unique<FloatMatrix>(p.r, p.r);
  c.S = std::make_unique<BlockDiagonalMatrix>(d, n);
  for (int e = 1; e <= E; ++e) {
    for (int s = 1; s <= p.r; ++s) *c.A->ElemPtr(e, s) = p.A[e - 1][s - 1];
    for (int k = 1; k <= d; ++k) *c.B->ElemPtr(1, (e - 1) * d + k) = p.b[e - 1][k - 1];
    *c.W->ElemPtr(1, e) = w[e - 1][e - 1] * weight_factor;
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if ((i - 1) / d == (j - 1) / d) *c.S->ElemPtr(i, j) = p.S[i - 1][j - 1];
  for (int i = 1; i <= p.r; ++i)
    for (int j = 1; j <= p.r; ++j) *c.N->ElemPtr(i, j) = nn[i - 1][j - 1] / weight_factor;
  return c;
}

struct General {
  std::unique_ptr<FloatMatrix> A, B, W, N, S;
};
General MakeGeneral(const Problem& p) {
  General g;
  const int E = p.E(), n = p.n();
  const LMat B = p.FullB(), w = p.W(), nn = p.N();
  g.A = std::make_unique<FloatMatrix>(E, p.r);
  g.B = std::make_unique<FloatMatrix>(E, n);
  g.W = std::make_unique<FloatMatrix>(E, E);
  g.N = std::make_unique<FloatMatrix>(p.r, p.r);
  g.S = std::make_unique<FloatMatrix>(n, n);
  for (int e = 1; e <= E; ++e) {
    for (int s = 1; s <= p.r; ++s) *g.A->ElemPtr(e, s) = p.A[e - 1][s - 1];
    for (int j = 1; j <= n; ++j) *g.B->ElemPtr(e, j) = B[e - 1][j - 1];
    for (int f = 1; f <= E; ++f) *g.W->ElemPtr(e, f) = w[e - 1][f - 1];
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) *g.S->ElemPtr(i, j) = p.S[i - 1][j - 1];
  for (int i = 1; i <= p.r; ++i)
    for (int j = 1; j <= p.r; ++j) *g.N->ElemPtr(i, j) = nn[i - 1][j - 1];
  return g;
}

// Relative tolerance of one element against the scale of the matrix.
long double Tol() { return 200 * kFloat.type_precision; }

long double Scale(const LMat& c) {
  long double s = 0;
  for (const auto& row : c)
    for (long double v : row) s = std::max(s, std::fabs(v));
  return s;
}

void ExpectNearMatrix(FloatMatrix& got, const LMat& want, bool only_blocks, int d, const char* what) {
  const long double tol = Tol() * Scale(want);
  const int n = static_cast<int>(want.size());
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (only_blocks && (i - 1) / d != (j - 1) / d) continue;
      EXPECT_NEAR(static_cast<double>(Extended(got.Get(i, j))), static_cast<double>(want[i - 1][j - 1]),
                  static_cast<double>(tol))
          << what << " (" << i << ", " << j << ")";
    }
}

TEST(AdjPointCov, CompactFormsAgreeWithTheDenseComputation) {
  const Problem p = QuadraticProblem(7);
  const LMat want = p.Reference();

  Compact c = MakeCompact(p);
  std::unique_ptr<BlockDiagonalMatrix> blocks;
  CovAdjustedPointBlocks(*c.A, *c.B, *c.S, *c.W, *c.N, blocks, p.E(), p.n(), p.r);
  ExpectNearMatrix(*blocks, want, true, p.d, "blocks");

  Compact cs = MakeCompact(p);
  std::unique_ptr<FloatMatrix> slow;
  BuildSlowAdjPointCov(cs.A, cs.B, *cs.S, cs.W, *cs.N, slow, p.E(), p.n(), p.r);
  ExpectNearMatrix(*slow, want, false, p.d, "slow");

  std::unique_ptr<FloatMatrix> fast;
  BuildFastAdjPointCov(c.A, c.B, *c.S, c.W, *c.N, fast, p.E(), p.n(), p.r);
  ExpectNearMatrix(*fast, want, false, p.d, "fast");

  // Within the diagonal blocks the three compact forms are the same numbers.
  for (int i = 1; i <= p.n(); ++i)
    for (int j = 1; j <= p.n(); ++j) {
      if ((i - 1) / p.d != (j - 1) / p.d) continue;
      EXPECT_EQ(Extended(fast->Get(i, j)), Extended(blocks->Get(i, j))) << i << ", " << j;
      EXPECT_EQ(Extended(slow->Get(i, j)), Extended(blocks->Get(i, j))) << i << ", " << j;
    }
}

TEST(AdjPointCov, StoredFormOfTheCompactProblemAgreesWithTheCompactForms) {
  const Problem p = QuadraticProblem(6);
  const LMat want = p.Reference();
  General g = MakeGeneral(p);
  std::unique_ptr<FloatMatrix> stored;
  CovAdjustedPointsFull(g.A, g.B, *g.S, g.W, *g.N, stored, p.E(), p.n(), p.r);
  EXPECT_FALSE(g.A || g.B || g.W) << "A, B and W are destroyed";
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Rows(), p.n());
  ExpectNearMatrix(*stored, want, false, p.d, "stored");

  Compact c = MakeCompact(p);
  std::unique_ptr<FloatMatrix> fast;
  BuildFastAdjPointCov(c.A, c.B, *c.S, c.W, *c.N, fast, p.E(), p.n(), p.r);
  const long double tol = Tol() * Scale(want);
  for (int i = 1; i <= p.n(); ++i)
    for (int j = 1; j <= p.n(); ++j)
      EXPECT_NEAR(static_cast<double>(Extended(stored->Get(i, j))), static_cast<double>(Extended(fast->Get(i, j))),
                  static_cast<double>(tol));
}

TEST(AdjPointCov, StoredFormWithCommonPointsAndCorrelatedPointsAgreesWithTheDenseComputation) {
  const Problem p = GeneralProblem();
  ASSERT_GT(p.E(), p.m);
  const LMat want = p.Reference();
  General g = MakeGeneral(p);
  std::unique_ptr<FloatMatrix> stored;
  CovAdjustedPointsFull(g.A, g.B, *g.S, g.W, *g.N, stored, p.E(), p.n(), p.r);
  ExpectNearMatrix(*stored, want, false, p.d, "stored");
  for (int i = 1; i <= p.n(); ++i) EXPECT_GE(stored->Get(i, i), 0);
}

TEST(AdjPointCov, FastGetOneFourCouplesPointsOneAndTwo) {
  const Problem p = QuadraticProblem(4);
  const LMat want = p.Reference();
  Compact c = MakeCompact(p);
  // g of coordinate 1 of point 1 and of coordinate 2 of point 2, by hand.
  const Extended g11 = c.S->StoredGet(1, 1) * c.B->StoredGet(1, 1) + c.S->StoredGet(1, 2) * c.B->StoredGet(1, 2);
  const Extended g22 = c.S->StoredGet(2, 3) * c.B->StoredGet(1, 3) + c.S->StoredGet(2, 4) * c.B->StoredGet(1, 4);
  std::unique_ptr<FloatMatrix> fast;
  BuildFastAdjPointCov(c.A, c.B, *c.S, c.W, *c.N, fast, p.E(), p.n(), p.r);
  const Extended coupling = fast->StoredGet(1, 2);
  EXPECT_EQ(Extended(fast->Get(1, 4)), Extended(Float(g11 * g22 * coupling)));  // base 0
  EXPECT_NEAR(static_cast<double>(Extended(fast->Get(1, 4))), static_cast<double>(want[0][3]),
              static_cast<double>(Tol() * Scale(want)));
  EXPECT_NE(want[0][3], 0.0L);
  EXPECT_EQ(Extended(fast->Get(1, 4)), Extended(fast->Get(4, 1)));
}

// The fast form takes B and releases A and W; the slow form keeps A, B and W
// as its own and returns them with its rows when it is released.
TEST(AdjPointCov, FormsTakeOverTheJacobiansAndWeightsTheyKeep) {
  const Problem p = QuadraticProblem(3);
  Compact c = MakeCompact(p);
  FloatMatrix* b = c.B.get();
  std::unique_ptr<FloatMatrix> fast;
  BuildFastAdjPointCov(c.A, c.B, *c.S, c.W, *c.N, fast, p.E(), p.n(), p.r);
  EXPECT_FALSE(c.A || c.B || c.W);
  auto* f = dynamic_cast<FastAdjPointCov*>(fast.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(&f->CoordJacobian(), b);
  EXPECT_EQ(f->Rows(), p.E());
  EXPECT_EQ(f->Cols(), p.E());

  Compact s = MakeCompact(p);
  FloatMatrix* a = s.A.get();
  FloatMatrix* w = s.W.get();
  const block_memory::Stats before = block_memory::GetStats();
  {
    std::unique_ptr<FloatMatrix> slow;
    BuildSlowAdjPointCov(s.A, s.B, *s.S, s.W, *s.N, slow, p.E(), p.n(), p.r);
    EXPECT_FALSE(s.A || s.B || s.W);
    auto* sl = dynamic_cast<SlowAdjPointCov*>(slow.get());
    ASSERT_NE(sl, nullptr);
    EXPECT_EQ(&sl->ParamJacobian(), a);
    EXPECT_EQ(&sl->WeightMatrix(), w);
    EXPECT_EQ(sl->Rows(), p.r);
    EXPECT_EQ(sl->Cols(), p.E());
    EXPECT_EQ(sl->CachedE(), 0);
    EXPECT_EQ(sl->CachedF(), 0);
  }
  // Releasing the slow form returns its rows, A, B and W: less in use than before.
  const block_memory::Stats after = block_memory::GetStats();
  EXPECT_LT(after.bytes_in_use, before.bytes_in_use);
  EXPECT_TRUE(s.S && s.N) << "S and N stay";
}

TEST(AdjPointCov, SlowFormComputesOnlyWhatItsCachesLack) {
  const Problem p = QuadraticProblem(5);
  Compact c = MakeCompact(p);
  std::unique_ptr<FloatMatrix> obj;
  BuildSlowAdjPointCov(c.A, c.B, *c.S, c.W, *c.N, obj, p.E(), p.n(), p.r);
  auto& slow = dynamic_cast<SlowAdjPointCov&>(*obj);
  const Float first = slow.Get(3, 7);  // point 2, point 4
  EXPECT_EQ(slow.RowsComputed(), 2);
  EXPECT_EQ(slow.CouplingsComputed(), 1);
  EXPECT_EQ(Extended(slow.Get(3, 7)), Extended(first));
  slow.Get(4, 8);  // the same two points
  EXPECT_EQ(slow.RowsComputed(), 2);
  EXPECT_EQ(slow.CouplingsComputed(), 1);
  // Row 3 read through: a new row of M only when j enters a new point.
  const long rows = slow.RowsComputed();
  for (int j = 1; j <= p.n(); ++j) slow.Get(3, j);
  EXPECT_EQ(slow.RowsComputed() - rows, p.m);
  EXPECT_EQ(slow.CachedE(), 2);
  EXPECT_EQ(slow.CachedF(), p.m);
}

TEST(AdjPointCov, SlowFormFollowsWeightsRescaledInPlace) {
  // A rescaling multiplies S by F and divides W by F in place; the element
  // read last must then come out F times larger, not from a stale coupling.
  const Problem p = QuadraticProblem(4);
  Compact c = MakeCompact(p);
  BlockDiagonalMatrix& s = *c.S;
  std::unique_ptr<FloatMatrix> obj;
  BuildSlowAdjPointCov(c.A, c.B, s, c.W, *c.N, obj, p.E(), p.n(), p.r);
  auto& slow = dynamic_cast<SlowAdjPointCov&>(*obj);
  const Extended before = slow.Get(5, 8);
  const Extended f = 4;  // exact in every build
  for (int e = 1; e <= p.E(); ++e) *slow.WeightMatrix().StoredElemPtr(1, e) = slow.WeightMatrix().StoredGet(1, e) / f;
  for (int i = 1; i <= p.d; ++i)
    for (int j = 1; j <= p.n(); ++j) *s.StoredElemPtr(i, j) = s.StoredGet(i, j) * f;
  EXPECT_NEAR(static_cast<double>(Extended(slow.Get(5, 8))), static_cast<double>(f * before),
              static_cast<double>(std::fabs(before) * Tol()));
}

TEST(AdjPointCov, SlowFormToldOfChangedWeightsFormsItsCouplingAnew) {
  // The coupling of points 3 and 4 sums over the weights of all points: a
  // change of another point's weight alone leaves the two weights the cache
  // compares as they were, so the form must be told.
  const Problem p = QuadraticProblem(5);
  Compact c1 = MakeCompact(p), c2 = MakeCompact(p);
  std::unique_ptr<FloatMatrix> told, fresh;
  BuildSlowAdjPointCov(c1.A, c1.B, *c1.S, c1.W, *c1.N, told, p.E(), p.n(), p.r);
  BuildSlowAdjPointCov(c2.A, c2.B, *c2.S, c2.W, *c2.N, fresh, p.E(), p.n(), p.r);
  auto& slow = dynamic_cast<SlowAdjPointCov&>(*told);
  auto& other = dynamic_cast<SlowAdjPointCov&>(*fresh);
  const Extended before = slow.Get(5, 8);
  for (SlowAdjPointCov* f : {&slow, &other}) {
    *f->WeightMatrix().StoredElemPtr(1, 1) = f->WeightMatrix().StoredGet(1, 1) * 2;
  }
  slow.WeightsChanged();
  const Extended after = slow.Get(5, 8);
  EXPECT_EQ(after, Extended(other.Get(5, 8)));
  EXPECT_NE(after, before) << "the fixture must change the coupling";
}

TEST(AdjPointCov, EveryFormAnswersTheAbsoluteValueOfANegativeDiagonal) {
  // Weights ten times too large (and N to match) make S_p - W_p g g^T (1 - h)
  // negative.
  const Problem p = QuadraticProblem(5);
  Compact c = MakeCompact(p, 10);
  std::unique_ptr<BlockDiagonalMatrix> blocks;
  CovAdjustedPointBlocks(*c.A, *c.B, *c.S, *c.W, *c.N, blocks, p.E(), p.n(), p.r);
  // The value without the rule, from the fast couplings and S by hand.
  Compact c2 = MakeCompact(p, 10);
  std::unique_ptr<FloatMatrix> fast;
  const Extended g = c2.S->StoredGet(2, 3) * c2.B->StoredGet(1, 3) + c2.S->StoredGet(2, 4) * c2.B->StoredGet(1, 4);
  const Extended s44 = c2.S->StoredGet(2, 4);
  BuildFastAdjPointCov(c2.A, c2.B, *c2.S, c2.W, *c2.N, fast, p.E(), p.n(), p.r);
  const Extended raw = s44 + g * g * fast->StoredGet(2, 2);
  ASSERT_LT(raw, 0) << "the fixture must produce a negative variance";
  Compact c3 = MakeCompact(p, 10);
  std::unique_ptr<FloatMatrix> slow;
  BuildSlowAdjPointCov(c3.A, c3.B, *c3.S, c3.W, *c3.N, slow, p.E(), p.n(), p.r);
  for (int i = 1; i <= p.n(); ++i) {
    EXPECT_GE(blocks->Get(i, i), 0);
    EXPECT_EQ(Extended(fast->Get(i, i)), Extended(blocks->Get(i, i)));
    EXPECT_EQ(Extended(slow->Get(i, i)), Extended(blocks->Get(i, i)));
  }
  EXPECT_NEAR(static_cast<double>(Extended(fast->Get(4, 4))), static_cast<double>(-raw),
              static_cast<double>(std::fabs(raw) * Tol()));
}

TEST(AdjPointCov, FastFormOfThousandsOfPointsAgreesWithTheSlowForm) {
  const int m = 2000;
  const Problem p = [&] {
    Problem q;
    q.d = 2;
    q.m = m;
    q.r = 3;
    q.S = {};
    for (int i = 1; i <= m; ++i) {
      const long double x = 0.001L * i;
      q.point.push_back(i);
      q.A.push_back({1, R(x), R(x * x)});
      q.b.push_back({R(0.7L - 0.1L * x), -1});
    }
    return q;
  }();
  // The run objects by hand (the dense reference would be too large here).
  Compact c;
  c.A = std::make_unique<FloatMatrix>(m, 3);
  c.B = std::make_unique<FloatMatrix>(1, 2 * m);
  c.W = std::make_unique<FloatMatrix>(1, m);
  c.N = std::make_unique<FloatMatrix>(3, 3);
  c.S = std::make_unique<BlockDiagonalMatrix>(2, 2 * m);
  LMat q = Zeros(3, 3);
  for (int e = 1; e <= m; ++e) {
    const long double sx = 0.01L, sy = 0.02L + 0.001L * (e % 7);
    *c.S->ElemPtr(2 * e - 1, 2 * e - 1) = sx * sx;
    *c.S->ElemPtr(2 * e, 2 * e) = sy * sy;
    for (int s = 1; s <= 3; ++s) *c.A->ElemPtr(e, s) = p.A[e - 1][s - 1];
    *c.B->ElemPtr(1, 2 * e - 1) = p.b[e - 1][0];
    *c.B->ElemPtr(1, 2 * e) = -1;
    const long double b0 = Extended(c.B->StoredGet(1, 2 * e - 1));
    const long double w = 1 / (b0 * b0 * Extended(c.S->StoredGet(1, 2 * e - 1)) + Extended(c.S->StoredGet(2, 2 * e)));
    *c.W->ElemPtr(1, e) = w;
    for (int s = 0; s < 3; ++s)
      for (int t = 0; t < 3; ++t) q[s][t] += Extended(c.A->StoredGet(e, s + 1)) * Extended(c.W->StoredGet(1, e)) * Extended(c.A->StoredGet(e, t + 1));
  }
  const LMat nn = Inverse(q);
  for (int s = 1; s <= 3; ++s)
    for (int t = 1; t <= 3; ++t) *c.N->ElemPtr(s, t) = nn[s - 1][t - 1];
  FloatMatrix a_copy(m, 3), w_copy(1, m);
  for (int e = 1; e <= m; ++e) {
    for (int s = 1; s <= 3; ++s) *a_copy.ElemPtr(e, s) = c.A->StoredGet(e, s);
    *w_copy.ElemPtr(1, e) = c.W->StoredGet(1, e);
  }
  auto b_copy = std::make_unique<FloatMatrix>(1, 2 * m);
  for (int j = 1; j <= 2 * m; ++j) *b_copy->ElemPtr(1, j) = c.B->StoredGet(1, j);

  std::unique_ptr<FloatMatrix> fast;
  BuildFastAdjPointCov(c.A, c.B, *c.S, c.W, *c.N, fast, m, 2 * m, 3);

  auto a2 = std::make_unique<FloatMatrix>(m, 3);
  auto w2 = std::make_unique<FloatMatrix>(1, m);
  for (int e = 1; e <= m; ++e) {
    for (int s = 1; s <= 3; ++s) *a2->ElemPtr(e, s) = a_copy.StoredGet(e, s);
    *w2->ElemPtr(1, e) = w_copy.StoredGet(1, e);
  }
  std::unique_ptr<FloatMatrix> slow;
  BuildSlowAdjPointCov(a2, b_copy, *c.S, w2, *c.N, slow, m, 2 * m, 3);
  long double scale = 0;
  for (int i = 1; i <= 2 * m; i += 97) scale = std::max(scale, std::fabs(Extended(slow->Get(i, i))));
  for (int i = 1; i <= 2 * m; i += 401)
    for (int j = 1; j <= 2 * m; j += 333)
      EXPECT_NEAR(static_cast<double>(Extended(fast->Get(i, j))), static_cast<double>(Extended(slow->Get(i, j))),
                  static_cast<double>(scale * Tol() * 10))
          << i << ", " << j;
}

}  // namespace

namespace {

// The stored form of 600 points (S without correlations between
// points) agrees with the fast form of the same problem (their times:
// bench/cov_bench.cpp).
TEST(AdjPointCov, StoredFormOfHundredsOfPointsAgreesWithTheFastForm) {
  const int m = 600, n = 2 * m, r = 3;
  Compact c;
  General g;
  c.A = std::make_unique<FloatMatrix>(m, r);
  c.B = std::make_unique<FloatMatrix>(1, n);
  c.W = std::make_unique<FloatMatrix>(1, m);
  c.N = std::make_unique<FloatMatrix>(r, r);
  c.S = std::make_unique<BlockDiagonalMatrix>(2, n);
  g.A = std::make_unique<FloatMatrix>(m, r);
  g.B = std::make_unique<FloatMatrix>(m, n);
  g.W = std::make_unique<FloatMatrix>(m, m);
  g.N = std::make_unique<FloatMatrix>(r, r);
  g.S = std::make_unique<FloatMatrix>(n, n);
  LMat q = Zeros(r, r);
  for (int e = 1; e <= m; ++e) {
    const long double x = 0.002L * e;
    const long double a[3] = {1, x, x * x};
    const long double b0 = 0.7L - 0.2L * x, sx2 = 1e-4L, sy2 = 4e-4L * (1 + e % 5);
    for (FloatMatrix* A : {c.A.get(), g.A.get()})
      for (int s = 1; s <= r; ++s) *A->ElemPtr(e, s) = a[s - 1];
    *c.B->ElemPtr(1, 2 * e - 1) = b0;
    *c.B->ElemPtr(1, 2 * e) = -1;
    *g.B->ElemPtr(e, 2 * e - 1) = b0;
    *g.B->ElemPtr(e, 2 * e) = -1;
    *c.S->ElemPtr(2 * e - 1, 2 * e - 1) = sx2;
    *c.S->ElemPtr(2 * e, 2 * e) = sy2;
    *c.S->ElemPtr(2 * e - 1, 2 * e) = *c.S->ElemPtr(2 * e, 2 * e - 1) = 2e-5L;
    for (int i = 2 * e - 1; i <= 2 * e; ++i)
      for (int j = 2 * e - 1; j <= 2 * e; ++j) *g.S->ElemPtr(i, j) = c.S->Get(i, j);
    const long double bb = Extended(c.B->StoredGet(1, 2 * e - 1));
    const long double w = 1 / (bb * bb * Extended(c.S->Get(2 * e - 1, 2 * e - 1)) - 2 * bb * Extended(c.S->Get(2 * e - 1, 2 * e)) +
                               Extended(c.S->Get(2 * e, 2 * e)));
    *c.W->ElemPtr(1, e) = w;
    *g.W->ElemPtr(e, e) = w;
    for (int s = 0; s < r; ++s)
      for (int t = 0; t < r; ++t)
        q[s][t] += Extended(c.A->StoredGet(e, s + 1)) * Extended(c.W->StoredGet(1, e)) * Extended(c.A->StoredGet(e, t + 1));
  }
  const LMat nn = Inverse(q);
  for (int s = 1; s <= r; ++s)
    for (int t = 1; t <= r; ++t) *c.N->ElemPtr(s, t) = *g.N->ElemPtr(s, t) = nn[s - 1][t - 1];

  std::unique_ptr<FloatMatrix> stored;
  CovAdjustedPointsFull(g.A, g.B, *g.S, g.W, *g.N, stored, m, n, r);
  std::unique_ptr<FloatMatrix> fast;
  BuildFastAdjPointCov(c.A, c.B, *c.S, c.W, *c.N, fast, m, n, r);
  long double scale = 0;
  for (int i = 1; i <= n; i += 7) scale = std::max(scale, std::fabs(Extended(fast->Get(i, i))));
  for (int i = 1; i <= n; i += 131)
    for (int j = 1; j <= n; j += 97)
      EXPECT_NEAR(static_cast<double>(Extended(stored->Get(i, j))), static_cast<double>(Extended(fast->Get(i, j))),
                  static_cast<double>(scale * Tol() * 10))
          << i << ", " << j;
}

}  // namespace
