// One least-squares step against values computed independently, in both
// storage forms, and the cases that need the full length of the equation
// vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/least_squares_step.h"
#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/matrix_test_util.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"

namespace {

// Unit roundoff of the build's Float.
Extended Roundoff() {
  return std::ldexp(1.0L, kFloatSize == 4 ? -24 : kFloatSize == 6 ? -40 : -53);
}

struct Frac {
  long long num, den;
  Extended value() const { return static_cast<Extended>(num) / den; }
};

void ExpectClose(Extended got, Frac want, const std::string& what) {
  const Extended w = want.value();
  const Extended tol = 64 * Roundoff() * std::max<Extended>(std::fabs(w), 1);
  EXPECT_LE(std::fabs(got - w), tol) << what << ": got " << static_cast<double>(got)
                                     << ", want " << want.num << "/" << want.den;
}

// The straight line a1 + a2 x1 - x2 = 0 through four points with
// uncertainties in both coordinates (a correlation of 0.5 in point 2), at the
// initial values a = (1, 2). Every datum is a binary fraction, so the input is
// exact in every build. The expected step is the Gauss-Helmert step
//   w = -F, W = (B S B^T)^-1, N = (A^T W A)^-1, da = N A^T W w,
//   v = S B^T W (w - A da), chi^2 = (w - A da)^T W (w - A da) = v^T S^-1 v,
// computed once in exact rational arithmetic (Python fractions.Fraction,
// both chi^2 forms agreeing exactly).
const double kX[4] = {0, 1, 2, 3};
const double kY[4] = {1.125, 2.875, 5.25, 6.75};
const double kSx[4] = {0.25, 0.125, 0.25, 0.5};
const double kSy[4] = {0.5, 0.25, 0.5, 0.25};
const double kCovXY2 = 1.0 / 64;  // 0.5 * 0.125 * 0.25

struct Expected {
  Frac W[4][4];
  Frac N[2][2];
  Frac da[2];
  Frac v[8];
  Frac chi2;
};

// Point covariance blocks only.
const Expected kBlocks = {
    {{{2, 1}, {0, 1}, {0, 1}, {0, 1}},
     {{0, 1}, {16, 1}, {0, 1}, {0, 1}},
     {{0, 1}, {0, 1}, {2, 1}, {0, 1}},
     {{0, 1}, {0, 1}, {0, 1}, {16, 17}}},
    {{{69, 338}, {-97, 676}}, {{-97, 676}, {89, 676}}},
    {{-79, 1352}, {-31, 2704}},
    {{31, 676}, {-31, 338}, {-149, 10816}, {149, 5408}, {14, 169}, {-28, 169}, {-25, 338},
     {25, 2704}},
    {485, 1352}};

// The same with a covariance of 1/32 between y1 and y3 (an entire input
// covariance matrix).
const Expected kFull = {
    {{{512, 255}, {0, 1}, {-32, 255}, {0, 1}},
     {{0, 1}, {16, 1}, {0, 1}, {0, 1}},
     {{-32, 255}, {0, 1}, {512, 255}, {0, 1}},
     {{0, 1}, {0, 1}, {0, 1}, {16, 17}}},
    {{{4403, 22048}, {-765, 5512}}, {{-765, 5512}, {2805, 22048}}},
    {{-55, 848}, {-7, 848}},
    {{9, 212}, {-89, 848}, {-11, 848}, {11, 424}, {17, 212}, {-145, 848}, {-4, 53}, {1, 106}},
    {73, 212}};

class StraightLineStep : public testing::Test {
 protected:
  static constexpr int kEq = 4, kN = 8, kR = 2;

  void SetUp() override {
    ProgressDigit = 0;
    StopRequest = false;
  }

  // A, the function values and the derivatives at a = (1, 2).
  void FillA(FloatMatrix& A) {
    for (int e = 1; e <= kEq; ++e) {
      *A.ElemPtr(e, 1) = 1.0L;
      *A.ElemPtr(e, 2) = kX[e - 1];
    }
  }
  FloatVector FunctionValues() {
    FloatVector w = MakeFloatVector(kEq);
    for (int e = 1; e <= kEq; ++e) w[e] = 1 + 2 * static_cast<Extended>(kX[e - 1]) - kY[e - 1];
    return w;
  }

  void Check(FloatMatrix& W, bool compact, FloatMatrix& N, const FloatVector& da,
             const FloatVector& v, Float chi2, const Expected& x) {
    for (int i = 1; i <= kEq; ++i) {
      if (compact) {
        ExpectClose(W.Get(1, i), x.W[i - 1][i - 1], "W(1," + std::to_string(i) + ")");
      } else {
        for (int j = 1; j <= kEq; ++j)
          ExpectClose(W.Get(i, j), x.W[i - 1][j - 1], "W(" + std::to_string(i) + "," + std::to_string(j) + ")");
      }
    }
    for (int i = 1; i <= kR; ++i)
      for (int j = 1; j <= kR; ++j)
        ExpectClose(N.Get(i, j), x.N[i - 1][j - 1], "N(" + std::to_string(i) + "," + std::to_string(j) + ")");
    for (int s = 1; s <= kR; ++s) ExpectClose(da[s], x.da[s - 1], "da" + std::to_string(s));
    for (int u = 1; u <= kN; ++u) ExpectClose(v[u], x.v[u - 1], "v" + std::to_string(u));
    ExpectClose(chi2, x.chi2, "chi2");
  }
};

TEST_F(StraightLineStep, CompactFormGivesTheGaussHelmertStep) {
  FloatMatrix A(kEq, kR), B(1, kN), W(1, kEq), N(kR, kR);
  BlockDiagonalMatrix S(2, kN);
  FillA(A);
  for (int p = 1; p <= kEq; ++p) {
    *B.ElemPtr(1, 2 * p - 1) = 2.0L;  // dF/dx1 = a2
    *B.ElemPtr(1, 2 * p) = -1.0L;     // dF/dx2
    *S.StoredElemPtr(1, 2 * p - 1) = kSx[p - 1] * kSx[p - 1];
    *S.StoredElemPtr(2, 2 * p) = kSy[p - 1] * kSy[p - 1];
  }
  *S.StoredElemPtr(1, 4) = kCovXY2;  // upper triangle of block 2
  *S.StoredElemPtr(2, 3) = kCovXY2;
  FloatVector w = FunctionValues(), da = MakeFloatVector(kR), v = MakeFloatVector(kN);
  Float chi2 = 0;

  FormMisclosure(B, v, w, kEq, kN, true);
  ASSERT_TRUE(FormEquationWeights(B, S, W, kEq, kN, true));
  ASSERT_TRUE(FormInverseNormal(A, W, N, kEq, kR, true));
  SolveParameterStep(A, W, N, w, da, kEq, kR, true);
  SolveCoordinateCorrections(A, B, S, W, w, da, v, kEq, kN, kR, true);
  ChiSquare(W, B, v, chi2, kEq, kN, true);
  Check(W, true, N, da, v, chi2, kBlocks);
  EXPECT_EQ(Extended(w[1]), 0.125L);  // w = B v - F with v = 0
}

class GeneralStraightLine : public StraightLineStep, public testing::WithParamInterface<bool> {};

TEST_P(GeneralStraightLine, GeneralFormGivesTheGaussHelmertStep) {
  const bool full = GetParam();
  FloatMatrix A(kEq, kR), B(kEq, kN), W(kEq, kEq), N(kR, kR), S(kN, kN);
  FillA(A);
  for (int e = 1; e <= kEq; ++e) {
    *B.ElemPtr(e, 2 * e - 1) = 2.0L;
    *B.ElemPtr(e, 2 * e) = -1.0L;
    *S.ElemPtr(2 * e - 1, 2 * e - 1) = kSx[e - 1] * kSx[e - 1];
    *S.ElemPtr(2 * e, 2 * e) = kSy[e - 1] * kSy[e - 1];
  }
  *S.ElemPtr(3, 4) = kCovXY2;
  *S.ElemPtr(4, 3) = kCovXY2;
  if (full) {
    *S.ElemPtr(2, 6) = 1.0L / 32;
    *S.ElemPtr(6, 2) = 1.0L / 32;
  }
  FloatVector w = FunctionValues(), da = MakeFloatVector(kR), v = MakeFloatVector(kN);
  Float chi2 = 0;

  FormMisclosure(B, v, w, kEq, kN, false);
  ASSERT_TRUE(FormEquationWeights(B, S, W, kEq, kN, false));
  ASSERT_TRUE(FormInverseNormal(A, W, N, kEq, kR, false));
  SolveParameterStep(A, W, N, w, da, kEq, kR, false);
  SolveCoordinateCorrections(A, B, S, W, w, da, v, kEq, kN, kR, false);
  ChiSquare(W, B, v, chi2, kEq, kN, false);
  Check(W, false, N, da, v, chi2, full ? kFull : kBlocks);
}

INSTANTIATE_TEST_SUITE_P(Covariance, GeneralStraightLine, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("EntireMatrix") : std::string("PointBlocks");
                         });

// Points exactly on the function at the exact parameters: every misclosure
// is 0, and so are the corrections and chi^2, in both forms.
TEST_F(StraightLineStep, PointsOnTheFunctionGiveChiSquareZero) {
  for (const bool compact : {true, false}) {
    FloatMatrix A(kEq, kR), B(compact ? 1 : kEq, kN), W(compact ? 1 : kEq, kEq), N(kR, kR);
    std::unique_ptr<FloatMatrix> S;
    if (compact) {
      S = std::make_unique<BlockDiagonalMatrix>(2, kN);
    } else {
      S = std::make_unique<FloatMatrix>(kN, kN);
    }
    FillA(A);
    for (int p = 1; p <= kEq; ++p) {
      *B.ElemPtr(compact ? 1 : p, 2 * p - 1) = 2.0L;
      *B.ElemPtr(compact ? 1 : p, 2 * p) = -1.0L;
      *S->StoredElemPtr(compact ? 1 : 2 * p - 1, 2 * p - 1) = kSx[p - 1] * kSx[p - 1];
      *S->StoredElemPtr(compact ? 2 : 2 * p, 2 * p) = kSy[p - 1] * kSy[p - 1];
    }
    FloatVector w = MakeFloatVector(kEq);  // F = 1 + 2x - y = 0 at y = 1 + 2x
    FloatVector da = MakeFloatVector(kR), v = MakeFloatVector(kN);
    Float chi2 = 1;
    FormMisclosure(B, v, w, kEq, kN, compact);
    ASSERT_TRUE(FormEquationWeights(B, *S, W, kEq, kN, compact));
    ASSERT_TRUE(FormInverseNormal(A, W, N, kEq, kR, compact));
    SolveParameterStep(A, W, N, w, da, kEq, kR, compact);
    SolveCoordinateCorrections(A, B, *S, W, w, da, v, kEq, kN, kR, compact);
    ChiSquare(W, B, v, chi2, kEq, kN, compact);
    EXPECT_EQ(Extended(chi2), 0.0L) << (compact ? "compact" : "general");
    for (int s = 1; s <= kR; ++s) EXPECT_EQ(Extended(da[s]), 0.0L);
    for (int u = 1; u <= kN; ++u) EXPECT_EQ(Extended(v[u]), 0.0L);
  }
}

// Three functions through the same two points of a plane: EqCount = 6 is
// 1.5 times nUsed = 4, and the residual w - A da has all six entries. Small
// integers keep every intermediate exact in every build; by hand:
//   r = w - A da = (1, 0, 2, -1, 1, 0)       (A da = (1, 1, 0, 2, 1, 1))
//   q = W r      = (2, 0, 2, -1, 2, 0)       (W = diag(2, 1, 1, 1, 2, 1))
//   u = B^T q    = (4, 4, 1, -3)
//   v = S u      = (12, 16, -1, -5)
TEST(CommonPointCorrections, ResidualCoversEveryEquation) {
  constexpr int kEq = 6, kN = 4, kR = 2;
  FloatMatrix A(kEq, kR), B(kEq, kN), S(kN, kN), W(kEq, kEq);
  const int a[kEq][kR] = {{1, 0}, {0, 1}, {0, 0}, {1, 1}, {1, 0}, {0, 1}};
  // Functions 1..3 at point 1 (columns 1, 2), then at point 2 (columns 3, 4).
  const int b[kEq][kN] = {{1, 1, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0},
                          {0, 0, 1, 1}, {0, 0, 1, -1}, {0, 0, 0, 1}};
  const int s[kN][kN] = {{2, 1, 0, 0}, {1, 3, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 2}};
  const int wd[kEq] = {2, 1, 1, 1, 2, 1};
  for (int i = 1; i <= kEq; ++i) {
    for (int j = 1; j <= kR; ++j) *A.ElemPtr(i, j) = a[i - 1][j - 1];
    for (int j = 1; j <= kN; ++j) *B.ElemPtr(i, j) = b[i - 1][j - 1];
    *W.ElemPtr(i, i) = wd[i - 1];
  }
  for (int i = 1; i <= kN; ++i)
    for (int j = 1; j <= kN; ++j) *S.ElemPtr(i, j) = s[i - 1][j - 1];
  FloatVector w = MakeFloatVector(kEq), da = MakeFloatVector(kR), v = MakeFloatVector(kN);
  const int wv[kEq] = {2, 1, 2, 1, 2, 1};
  for (int e = 1; e <= kEq; ++e) w[e] = wv[e - 1];
  da[1] = 1;
  da[2] = 1;
  SolveCoordinateCorrections(A, B, S, W, w, da, v, kEq, kN, kR, false);
  EXPECT_EQ(Extended(v[1]), 12.0L);
  EXPECT_EQ(Extended(v[2]), 16.0L);
  EXPECT_EQ(Extended(v[3]), -1.0L);
  EXPECT_EQ(Extended(v[4]), -5.0L);
}

}  // namespace
