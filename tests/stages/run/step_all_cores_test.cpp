// The general form's step on all cores: B S B^T, A^T W A, their inverses and
// the elimination of the singularity check give the bits of the same work
// done one row after the other (operands behind overriding Get and ElemPtr,
// the Float rows of the elimination), and a fault of the elimination is the
// one the row-by-row way meets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "engine/least_squares_internal.h"
#include "engine/least_squares_step.h"
#include "matrix/float_matrix.h"
#include "matrix/matrix_test_util.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"
#include "platform/headless/headless.h"
#include "stages/screen_reports.h"

namespace {

using matrix_test::CopyInto;
using matrix_test::Indirect;

using matrix_test::SameBits;

class StepAllCores : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { parallel::SetThreadCount(GetParam()); }
  void TearDown() override {
    parallel::SetThreadCount(0);
    lsq_detail::WorkDoublesLimit = saved_limit_;
  }
  ScreenReports screen_reports_;
  headless::Session session_;
  size_t saved_limit_ = lsq_detail::WorkDoublesLimit;
};

std::string ThreadsName(const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Threads"; }

// Two functions through the same 90 points of 3 coordinates (180 equations),
// neighbouring points correlated.
TEST_P(StepAllCores, WeightsAndInverseNormalAsTheGeneralWay) {
  constexpr int d = 3, m = 90, n = d * m, eq = 2 * m, r = 4;
  std::mt19937 gen(31);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  FloatMatrix B(eq, n), S(n, n), A(eq, r);
  for (int e = 1; e <= eq; ++e) {
    const int p = (e - 1) % m + 1;
    for (int c = 1; c <= d; ++c) *B.ElemPtr(e, (p - 1) * d + c) = (e <= m) == (c != 3) ? dist(gen) : 0.0;
    for (int s = 1; s <= r; ++s) *A.ElemPtr(e, s) = (e <= m) == (s <= 2) ? dist(gen) : 0.0;
  }
  for (int i = 1; i <= n; ++i) {
    *S.ElemPtr(i, i) = 0.01 * (1.5 + dist(gen));
    if (i + d <= n) *S.ElemPtr(i, i + d) = *S.ElemPtr(i + d, i) = 0.001 * dist(gen);
  }
  FloatMatrix W(eq, eq), N(r, r);
  ASSERT_TRUE(FormEquationWeights(B, S, W, eq, n, false));
  ASSERT_TRUE(FormInverseNormal(A, W, N, eq, r, false));

  Indirect Bi(eq, n), Si(n, n), Ai(eq, r), Wi(eq, eq), Ni(r, r);
  CopyInto(B, Bi);
  CopyInto(S, Si);
  CopyInto(A, Ai);
  ASSERT_TRUE(FormEquationWeights(Bi, Si, Wi, eq, n, false));
  ASSERT_TRUE(FormInverseNormal(Ai, Wi, Ni, eq, r, false));
  EXPECT_TRUE(SameBits(W, Wi));
  EXPECT_TRUE(SameBits(N, Ni));
  EXPECT_TRUE(CheckNonSingular(W));
}

// The elimination of the singularity check on the double copy (all cores)
// and on the Float rows (one row after the other).
TEST_P(StepAllCores, EliminationAsOnTheFloatRows) {
  std::mt19937 gen(32);
  for (int n : {40, 150}) {
    FloatMatrix T1(n, n), T2(n, n);
    matrix_test::FillRandom(T1, gen);
    CopyInto(T1, T2);
    const Extended det1 = Determinant(n, T1);
    lsq_detail::WorkDoublesLimit = 0;
    const Extended det2 = Determinant(n, T2);
    lsq_detail::WorkDoublesLimit = saved_limit_;
    EXPECT_EQ(det1, det2) << n;
    EXPECT_TRUE(SameBits(T1, T2)) << n;
  }
  // Two equal rows: the last pivot is exactly 0.
  const int n = 120;
  FloatMatrix T(n, n);
  matrix_test::FillRandom(T, gen, 1.0, 2.0);
  for (int j = 1; j <= n; ++j) *T.ElemPtr(n, j) = T.Get(7, j);
  session_.Enter();  // the answer to the box
  EXPECT_FALSE(CheckNonSingular(T));
  EXPECT_TRUE(session_.ScriptDone());  // the box was shown and answered
}

// Values near the largest Float: the updates overflow in some rows; the
// fault is the one met row by row.
TEST_P(StepAllCores, FaultOfTheEliminationAsOnTheFloatRows) {
  std::mt19937 gen(33);
  const int n = 120;
  FloatMatrix T1(n, n), T2(n, n);
  matrix_test::FillRandom(T1, gen);
  for (int i = 60; i <= n; i += 7)
    for (int j = 1; j <= n; ++j) *T1.ElemPtr(i, j) = T1.Get(i, j) * (Float::Max() * 0.9L);
  CopyInto(T1, T2);
  auto code = [&](FloatMatrix& t) {
    try {
      Determinant(n, t);
    } catch (const RunTimeError& e) {
      return e.Code();
    }
    return 0;
  };
  const int got = code(T1);
  lsq_detail::WorkDoublesLimit = 0;
  const int want = code(T2);
  EXPECT_NE(want, 0);
  EXPECT_EQ(got, want);
}

// The compact weights of 3000 equations: an equation whose coordinates are
// all exact ends them (false), one whose weight overflows raises; either way
// W holds the weights before it and the old values from it on, as the
// equations one by one leave it.
TEST_P(StepAllCores, CompactWeightsEndAtTheFirstFailingEquation) {
  constexpr int d = 2, eq = 3000, n = d * eq;
  std::mt19937 gen(34);
  std::uniform_real_distribution<double> dist(0.5, 1.5);
  FloatMatrix B(1, n);
  BlockDiagonalMatrix S(d, n);
  for (int u = 1; u <= n; ++u) {
    *B.ElemPtr(1, u) = dist(gen);
    *S.ElemPtr(u, u) = 0.01 * dist(gen);
  }
  FloatMatrix all(1, eq);
  ASSERT_TRUE(lsq_detail::CompactEquationWeights(B, S, all, eq, d));
  const auto run = [&](FloatMatrix& w) {
    for (int e = 1; e <= eq; ++e) *w.ElemPtr(1, e) = 7;
    try {
      return lsq_detail::CompactEquationWeights(B, S, w, eq, d) ? 1 : 0;
    } catch (const RunTimeError& e) {
      return e.Code();
    }
  };
  const auto expect_cut_at = [&](const FloatMatrix& w, int cut) {
    for (int e = 1; e <= eq; ++e) {
      const Float want = e < cut ? all.Get(1, e) : Float(7.0L);
      ASSERT_EQ(std::memcmp(&w.RowPtr(1)[e - 1], &want, sizeof(Float)), 0) << e;
    }
  };
  for (int u : {2 * 2600 - 1, 2 * 2600, 2 * 1700 - 1, 2 * 1700}) *B.ElemPtr(1, u) = 0;
  FloatMatrix w(1, eq);
  EXPECT_EQ(run(w), 0);
  expect_cut_at(w, 1700);
  // b S b^T of about the cube of the smallest normal Float: its inverse is
  // far beyond the largest.
  for (int u : {2 * 1200 - 1, 2 * 1200}) {
    *S.ElemPtr(u, u) = Float::MinNormal() * 4;
    *B.ElemPtr(1, u) = Float::MinNormal() * 4;
  }
  EXPECT_EQ(run(w), kFloatOverflow);
  expect_cut_at(w, 1200);
}

// The compact parameter step whose q of one equation overflows: the same
// fault after the same ticks as on one thread.
TEST_P(StepAllCores, CompactParameterStepFaultAsOnOneThread) {
  constexpr int eq = 3000, r = 3;
  std::mt19937 gen(35);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  FloatMatrix A(eq, r), W(1, eq), N(r, r);
  FloatVector w = MakeFloatVector(eq), da = MakeFloatVector(r);
  for (int e = 1; e <= eq; ++e) {
    for (int s = 1; s <= r; ++s) *A.ElemPtr(e, s) = dist(gen);
    *W.ElemPtr(1, e) = 1 + dist(gen) * 0.5;
    w[static_cast<size_t>(e)] = dist(gen);
  }
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= r; ++j) *N.ElemPtr(i, j) = i == j ? 2.0 : 0.1 * dist(gen);
  *W.ElemPtr(1, 2222) = Float::Max() * 0.9L;
  for (int s = 1; s <= r; ++s) *A.ElemPtr(2222, s) = 1e6L;
  const auto run = [&] {
    const uint64_t before = ProgressTickCount;
    int code = 0;
    try {
      lsq_detail::CompactParameterStep(A, W, N, w, da, eq, r);
    } catch (const RunTimeError& e) {
      code = e.Code();
    }
    return std::make_pair(code, ProgressTickCount - before);
  };
  parallel::SetThreadCount(1);
  const auto want = run();
  parallel::SetThreadCount(GetParam());
  EXPECT_EQ(want.first, kFloatOverflow);
  EXPECT_EQ(run(), want);
}

INSTANTIATE_TEST_SUITE_P(Threads, StepAllCores, testing::Values(1, 3, 8), ThreadsName);

}  // namespace
