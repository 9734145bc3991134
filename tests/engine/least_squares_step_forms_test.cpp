// The two storage forms of the least-squares step agree, and the general form's
// shortcuts (the zero columns of CoordJacobian, zero factors) give exactly
// the products of the kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/derivatives.h"
#include "engine/least_squares_internal.h"
#include "engine/least_squares_step.h"
#include "expr/eval_state.h"
#include "matrix/ext_matrix.h"
#include "matrix/float_matrix.h"
#include "matrix/kernels.h"
#include "matrix/parallel.h"
#include "matrix/matrix_test_util.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"

namespace {

Extended Roundoff() {
  return std::ldexp(1.0L, kFloatSize == 4 ? -24 : kFloatSize == 6 ? -40 : -53);
}

// Function 1, a straight line, passes points 1, 3, 5; function 2, a parabola
// with the same constant term, passes points 2, 4, 6.
Extended Line(EvalVector&, EvalVector&) { return AVector[1] + AVector[2] * XVector[1] - XVector[2]; }
Extended Parabola(EvalVector&, EvalVector&) {
  return AVector[1] + AVector[3] * XVector[1] * XVector[1] - XVector[2];
}

struct Fit {
  std::vector<Extended> a, adj, da, v;
  Extended chi2 = 0;
};

// A run of the two-function problem, iterated `iterations` times with fixed
// derivative steps, in either storage form. The equations are numbered
// function by function in the general form, by point in the compact form.
Fit Iterate(bool compact, int iterations) {
  constexpr int d = 2, m = 6, n = 12, r = 3, eq = 6;
  const double x[m] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
  const double y[m] = {2.07, 1.46, 3.93, 3.08, 6.04, 5.41};
  const double sx[m] = {0.05, 0.04, 0.06, 0.05, 0.03, 0.05};
  const double sy[m] = {0.1, 0.12, 0.08, 0.1, 0.15, 0.1};
  const double rho[m] = {0.3, 0.0, -0.2, 0.5, 0.0, 0.1};
  const std::vector<std::vector<int>> points = {{1, 3, 5}, {2, 4, 6}};
  const std::vector<std::vector<int>> params = {{1, 2}, {1, 3}};
  const UserFunction funcs[2] = {Line, Parabola};

  FloatMatrix A(eq, r), B(compact ? 1 : eq, n), W(compact ? 1 : eq, eq), N(r, r);
  std::unique_ptr<FloatMatrix> S;
  if (compact) {
    S = std::make_unique<BlockDiagonalMatrix>(d, n);
  } else {
    S = std::make_unique<FloatMatrix>(n, n);
  }
  for (int p = 1; p <= m; ++p) {
    const int c = (p - 1) * d;
    const double cov = rho[p - 1] * sx[p - 1] * sy[p - 1];
    *S->ElemPtr(c + 1, c + 1) = sx[p - 1] * sx[p - 1];
    *S->ElemPtr(c + 1, c + 2) = cov;
    *S->ElemPtr(c + 2, c + 1) = cov;
    *S->ElemPtr(c + 2, c + 2) = sy[p - 1] * sy[p - 1];
  }
  ExtMatrix psteps, csteps;
  psteps.Init(r, 4);
  csteps.Init(n, 4);
  auto set_row = [](Extended* row, Extended h) {
    row[0] = h;
    row[1] = 2 * h;
    row[2] = 3 * h;
    row[3] = 2 * h * h * h * h * h;
  };
  std::vector<Float> a = {0, 0.8L, 1.9L, 0.6L};
  for (int s = 1; s <= r; ++s) set_row(psteps.RowPtr(s), 0.001L * a[static_cast<size_t>(s)]);
  FloatVector obs = MakeFloatVector(n), adj = MakeFloatVector(n);
  for (int p = 1; p <= m; ++p) {
    obs[static_cast<size_t>(2 * p - 1)] = x[p - 1];
    obs[static_cast<size_t>(2 * p)] = y[p - 1];
    set_row(csteps.RowPtr(2 * p - 1), sx[p - 1] / 10);
    set_row(csteps.RowPtr(2 * p), sy[p - 1] / 10);
  }
  adj = obs;
  FloatVector w = MakeFloatVector(eq), da = MakeFloatVector(r), v = MakeFloatVector(n);
  Float chi2 = 0;
  for (int s = 1; s <= r; ++s) AVector[static_cast<size_t>(s)] = a[static_cast<size_t>(s)];

  for (int it = 1; it <= iterations; ++it) {
    int running = 0;
    for (int k = 0; k < 2; ++k) {
      for (const int p : points[static_cast<size_t>(k)]) {
        const int e = compact ? p : ++running;
        for (int c = 1; c <= d; ++c) XVector[static_cast<size_t>(c)] = adj[static_cast<size_t>((p - 1) * d + c)];
        for (int s = 1; s <= r; ++s) {
          bool uses = false;
          for (const int q : params[static_cast<size_t>(k)]) uses = uses || q == s;
          if (uses) {
            DerivByParameter(funcs[k], XVector, AVector, s, *A.ElemPtr(e, s), psteps.RowPtr(s));
          } else {
            *A.ElemPtr(e, s) = 0.0L;
          }
        }
        for (int c = 1; c <= d; ++c) {
          const int u = (p - 1) * d + c;
          DerivByCoordinate(funcs[k], XVector, AVector, c, *B.ElemPtr(compact ? 1 : e, u),
                            csteps.RowPtr(u));
        }
        w[static_cast<size_t>(e)] = funcs[k](XVector, AVector);
      }
    }
    FormMisclosure(B, v, w, eq, n, compact);
    EXPECT_TRUE(FormEquationWeights(B, *S, W, eq, n, compact));
    EXPECT_TRUE(FormInverseNormal(A, W, N, eq, r, compact));
    EXPECT_TRUE(CheckDiagonalNonNegative(N));
    SolveParameterStep(A, W, N, w, da, eq, r, compact);
    SolveCoordinateCorrections(A, B, *S, W, w, da, v, eq, n, r, compact);
    for (int s = 1; s <= r; ++s) {
      const size_t i = static_cast<size_t>(s);
      a[i] = a[i] + da[i];
      AVector[i] = a[i];
    }
    for (int u = 1; u <= n; ++u) {
      const size_t i = static_cast<size_t>(u);
      adj[i] = obs[i] + v[i];
    }
    ChiSquare(W, B, v, chi2, eq, n, compact);
  }
  Fit fit;
  for (int s = 1; s <= r; ++s) {
    fit.a.push_back(a[static_cast<size_t>(s)]);
    fit.da.push_back(da[static_cast<size_t>(s)]);
  }
  for (int u = 1; u <= n; ++u) {
    fit.adj.push_back(adj[static_cast<size_t>(u)]);
    fit.v.push_back(v[static_cast<size_t>(u)]);
  }
  fit.chi2 = chi2;
  return fit;
}

class StorageForms : public testing::Test {
 protected:
  void SetUp() override {
    ProgressDigit = 0;
    StopRequest = false;
    EvalError = false;
  }
};

TEST_F(StorageForms, CompactFormEqualsGeneralForm) {
  for (const int iterations : {1, 5}) {
    const Fit g = Iterate(false, iterations);
    const Fit c = Iterate(true, iterations);
    // Both forms round at different places; a few hundred roundings of Float
    // bound the difference (the problem is well conditioned).
    const Extended tol = 512 * Roundoff();
    const std::string at = " after " + std::to_string(iterations) + " iterations";
    for (size_t s = 0; s < g.a.size(); ++s) {
      EXPECT_LE(std::fabs(g.a[s] - c.a[s]), tol * std::fabs(g.a[s])) << "a" << s + 1 << at;
      // Near convergence the corrections are at the rounding level of a.
      EXPECT_LE(std::fabs(g.da[s] - c.da[s]), tol * std::fabs(g.a[s]))
          << "da" << s + 1 << at;
    }
    for (size_t u = 0; u < g.adj.size(); ++u) {
      EXPECT_LE(std::fabs(g.adj[u] - c.adj[u]), tol * std::fabs(g.adj[u])) << "x" << u + 1 << at;
      EXPECT_LE(std::fabs(g.v[u] - c.v[u]), tol * std::fabs(g.adj[u]))
          << "v" << u + 1 << at;
    }
    EXPECT_LE(std::fabs(g.chi2 - c.chi2), tol * g.chi2) << "chi2" << at;
    EXPECT_GT(g.chi2, 0.1L);  // a real fit, not a trivial one
  }
}

// The general form's products against the kernels they stand for:
// W = InvertLU(TripleProduct(B, S, B^T)) and N = InvertLU(TripleProduct(A^T, W, A)),
// equal in every stored bit, also when the operands are read through Get.
TEST_F(StorageForms, GeneralProductsEqualTheKernelsBitForBit) {
  constexpr int d = 3, points = 4, n = d * points, eq = 8, r = 3;
  std::mt19937 gen(20240611);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  FloatMatrix B(eq, n), S(n, n), A(eq, r);
  // Equation e belongs to point ((e-1) mod 4) + 1: d non-zeros per row.
  for (int e = 1; e <= eq; ++e) {
    const int p = (e - 1) % points + 1;
    for (int c = 1; c <= d; ++c) *B.ElemPtr(e, (p - 1) * d + c) = dist(gen);
    for (int s = 1; s <= r; ++s) *A.ElemPtr(e, s) = (e + s) % 3 == 0 ? 0.0 : dist(gen);
  }
  // S = M M^T + I, symmetric and positive definite.
  std::vector<double> M(static_cast<size_t>(n * n));
  for (double& z : M) z = dist(gen);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double t = i == j ? 1.0 : 0.0;
      for (int k = 0; k < n; ++k) t += M[static_cast<size_t>((i - 1) * n + k)] * M[static_cast<size_t>((j - 1) * n + k)];
      *S.ElemPtr(i, j) = t;
    }
  }
  int err = 0;
  FloatMatrix T1(eq, eq), Wref(eq, eq);
  TripleProduct(B, S, B, T1, eq, n, n, eq, false, false, true, false, err);
  InvertLU(T1, Wref, eq, err);
  ASSERT_EQ(err, 0);
  FloatMatrix T2(r, r), Nref(r, r);
  TripleProduct(A, Wref, A, T2, r, eq, eq, r, true, false, false, false, err);
  InvertLU(T2, Nref, r, err);
  ASSERT_EQ(err, 0);

  FloatMatrix W(eq, eq), N(r, r);
  ASSERT_TRUE(FormEquationWeights(B, S, W, eq, n, false));
  ASSERT_TRUE(FormInverseNormal(A, W, N, eq, r, false));
  EXPECT_TRUE(matrix_test::SameValues(W, Wref));
  EXPECT_TRUE(matrix_test::SameValues(N, Nref));

  // The same operands behind overriding Get and ElemPtr.
  matrix_test::Indirect Bi(eq, n), Si(n, n), Ai(eq, r), Wi(eq, eq), Ni(r, r);
  matrix_test::CopyInto(B, Bi);
  matrix_test::CopyInto(S, Si);
  matrix_test::CopyInto(A, Ai);
  ASSERT_TRUE(FormEquationWeights(Bi, Si, Wi, eq, n, false));
  ASSERT_TRUE(FormInverseNormal(Ai, Wi, Ni, eq, r, false));
  EXPECT_TRUE(matrix_test::SameValues(Wi, Wref));
  EXPECT_TRUE(matrix_test::SameValues(Ni, Nref));
}

// The working copies (column and row copies of A, the double copy of the
// elimination) give the numbers of the plain loops over the matrices, bit for
// bit. With the limit at 0 no copy is made.
class WithoutWorkingCopies {
 public:
  WithoutWorkingCopies() : saved_(lsq_detail::WorkDoublesLimit) { lsq_detail::WorkDoublesLimit = 0; }
  ~WithoutWorkingCopies() { lsq_detail::WorkDoublesLimit = saved_; }

 private:
  size_t saved_;
};

TEST_F(StorageForms, WorkingCopiesGiveTheNumbersOfThePlainLoops) {
  constexpr int eq = 40;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  // Rows of A within a cache line (read in place) and longer ones (copied by
  // columns), each against the loops over the matrices, read through Get.
  for (const int r : {6, 17}) {
    FloatMatrix A(eq, r), W(1, eq);
    for (int e = 1; e <= eq; ++e) {
      *W.ElemPtr(1, e) = 0.5 + (dist(gen) + 1) / 2;
      // Two groups of equations with parameters of their own and two shared.
      for (int s = 1; s <= r; ++s) {
        const bool own = s <= 2 ? true : (e % 2 == 0) == (s <= 4);
        *A.ElemPtr(e, s) = own ? dist(gen) : 0.0;
      }
    }
    matrix_test::Indirect Ai(eq, r);
    matrix_test::CopyInto(A, Ai);
    FloatVector w = MakeFloatVector(eq);
    for (int e = 1; e <= eq; ++e) w[static_cast<size_t>(e)] = dist(gen);

    auto solve = [&](const FloatMatrix& a, FloatMatrix& N, FloatVector& da) {
      ASSERT_TRUE(FormInverseNormal(a, W, N, eq, r, true));
      SolveParameterStep(a, W, N, w, da, eq, r, true);
    };
    FloatMatrix N1(r, r), N2(r, r), N3(r, r);
    FloatVector da1 = MakeFloatVector(r), da2 = MakeFloatVector(r), da3 = MakeFloatVector(r);
    solve(A, N1, da1);
    {
      WithoutWorkingCopies plain;
      solve(A, N2, da2);
      solve(Ai, N3, da3);
    }
    EXPECT_TRUE(matrix_test::SameValues(N1, N2)) << r;
    EXPECT_TRUE(matrix_test::SameValues(N1, N3)) << r;
    for (int s = 1; s <= r; ++s) {
      EXPECT_EQ(Extended(da1[static_cast<size_t>(s)]), Extended(da2[static_cast<size_t>(s)])) << r << " " << s;
      EXPECT_EQ(Extended(da1[static_cast<size_t>(s)]), Extended(da3[static_cast<size_t>(s)])) << r << " " << s;
    }
  }

  // The elimination with complete pivoting, on the copy and on the Float rows.
  constexpr int n = 30;
  FloatMatrix T1(n, n), T2(n, n);
  matrix_test::FillRandom(T1, gen);
  matrix_test::CopyInto(T1, T2);
  const Extended det1 = Determinant(n, T1);
  Extended det2;
  {
    WithoutWorkingCopies plain;
    det2 = Determinant(n, T2);
  }
  EXPECT_EQ(det1, det2);
  EXPECT_NE(det1, 0.0L);
  EXPECT_TRUE(matrix_test::SameValues(T1, T2));
}

// The chi^2 sum that the compact corrections' loop forms along the way is the
// one ChiSquare forms afterwards, bit for bit, on one thread and on several.
TEST_F(StorageForms, CorrectionsLoopFormsTheChiSquareOfItsCorrections) {
  constexpr int d = 2, eq = 3000, n = d * eq, r = 2;
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  FloatMatrix A(eq, r), B(1, n), W(1, eq);
  BlockDiagonalMatrix S(d, n);
  FloatVector w = MakeFloatVector(eq), da = MakeFloatVector(r);
  for (int e = 1; e <= eq; ++e) {
    for (int s = 1; s <= r; ++s) *A.ElemPtr(e, s) = dist(gen);
    for (int c = 1; c <= d; ++c) *B.ElemPtr(1, (e - 1) * d + c) = dist(gen);
    *S.StoredElemPtr(1, (e - 1) * d + 1) = 1 + dist(gen) / 2;
    *S.StoredElemPtr(1, (e - 1) * d + 2) = dist(gen) / 4;
    *S.StoredElemPtr(2, (e - 1) * d + 1) = dist(gen) / 4;
    *S.StoredElemPtr(2, (e - 1) * d + 2) = 1 + dist(gen) / 2;
    *W.ElemPtr(1, e) = 0.5 + (dist(gen) + 1) / 2;
    w[static_cast<size_t>(e)] = dist(gen);
  }
  for (int s = 1; s <= r; ++s) da[static_cast<size_t>(s)] = dist(gen) / 8;
  for (const int threads : {1, 3, 8}) {
    parallel::SetThreadCount(threads);
    FloatVector v = MakeFloatVector(n);
    Extended sum = -1;
    EXPECT_TRUE(SolveCoordinateCorrections(A, B, S, W, w, da, v, eq, n, r, true, &sum));
    Float chi2 = 0;
    ChiSquare(W, B, v, chi2, eq, n, true);
    EXPECT_EQ(Extended(Float(sum)), Extended(chi2)) << threads << " threads";
    EXPECT_GT(Extended(chi2), 0.0L);
  }
  parallel::SetThreadCount(0);
}

// The misclosures and weights in one loop against the two loops in turn:
// the same bits when all goes well, and when an equation in the middle has
// only exact coordinates or a misclosure beyond Float's range, the same
// answer, the same error and the same W and w.
TEST_F(StorageForms, MisclosuresAndWeightsInOneLoopEndAsTheTwoLoops) {
  constexpr int d = 2, eq = 3000, n = d * eq;
  enum class Fault { kNone, kExactEquation, kOverflow };
  for (const Fault fault : {Fault::kNone, Fault::kExactEquation, Fault::kOverflow}) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    FloatMatrix B(1, n), W1(1, eq), W2(1, eq);
    BlockDiagonalMatrix S(d, n);
    FloatVector v = MakeFloatVector(n), w1 = MakeFloatVector(eq);
    for (int e = 1; e <= eq; ++e) {
      const int base = (e - 1) * d;
      for (int c = 1; c <= d; ++c) {
        *B.ElemPtr(1, base + c) = dist(gen);
        *S.StoredElemPtr(c, base + c) = 1 + dist(gen) / 2;
        v[static_cast<size_t>(base + c)] = dist(gen) / 16;
      }
      *W1.ElemPtr(1, e) = 7;  // what a failure must leave or put back
      w1[static_cast<size_t>(e)] = dist(gen);
    }
    if (fault == Fault::kExactEquation) {
      for (const int e : {1700, 2400}) {
        for (int c = 1; c <= d; ++c) *S.StoredElemPtr(c, (e - 1) * d + c) = 0.0L;
      }
    }
    if (fault == Fault::kOverflow) {
      *B.ElemPtr(1, 2101 * d) = 4.0L;
      v[static_cast<size_t>(2101 * d)] = static_cast<Extended>(kFloat.max_value) / 2;
    }
    matrix_test::CopyInto(W1, W2);
    FloatVector w2 = w1;
    bool ok_together = false, ok_in_turn = false;
    int code_together = 0, code_in_turn = 0;
    parallel::SetThreadCount(8);
    try {
      ok_together = lsq_detail::CompactMisclosureAndWeights(B, v, w1, S, W1, eq, d);
    } catch (const RunTimeError& e) {
      code_together = e.Code();
    }
    parallel::SetThreadCount(1);
    try {
      lsq_detail::CompactMisclosure(B, v, w2, eq, d);
      ok_in_turn = lsq_detail::CompactEquationWeights(B, S, W2, eq, d);
    } catch (const RunTimeError& e) {
      code_in_turn = e.Code();
    }
    parallel::SetThreadCount(0);
    const int f = static_cast<int>(fault);
    EXPECT_EQ(ok_together, fault != Fault::kExactEquation && fault != Fault::kOverflow) << f;
    EXPECT_EQ(ok_together, ok_in_turn) << f;
    EXPECT_EQ(code_together, fault == Fault::kOverflow ? kFloatOverflow : 0) << f;
    EXPECT_EQ(code_together, code_in_turn) << f;
    EXPECT_TRUE(matrix_test::SameValues(W1, W2)) << f;
    for (int e = 1; e <= eq; ++e) {
      // Beyond a misclosure out of range the loop on all cores may or may not
      // have come; before it every misclosure is formed.
      if (fault == Fault::kOverflow && e >= 2101) break;
      ASSERT_EQ(Extended(w1[static_cast<size_t>(e)]), Extended(w2[static_cast<size_t>(e)])) << f << " " << e;
    }
  }
}

}  // namespace
