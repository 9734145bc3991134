// The checks of the least-squares step: the determinant by complete pivoting,
// the singularity verdict (also where the pivot product leaves the extended
// range), a singular inversion inside the step, and the negative variance.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/least_squares_step.h"
#include "matrix/float_matrix.h"
#include "matrix/progress.h"
#include "platform/base/exit_handler.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"
#include "platform/headless/headless.h"
#include "stages/screen_reports.h"
#include "support/test_names.h"

namespace {

const char kUnsuitable[] = "Unsuitably formulated problem.";
const char kDivergent[] = "Error!!!   Iteration divergent.";

FloatMatrix* Fill(FloatMatrix& m, const std::vector<std::vector<double>>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j)
      *m.ElemPtr(static_cast<int>(i + 1), static_cast<int>(j + 1)) = rows[i][j];
  return &m;
}

class StepChecks : public testing::Test {
 protected:
  void SetUp() override {
    ProgressDigit = 0;
    StopRequest = false;
  }
  // Answers the box (its one option "Press") once `text` is on the screen.
  void ExpectBox(const std::string& text) {
    session.KeyWhen([this, text] { return session.ScreenContains(text); }, '\r');
  }
  // The box was shown and answered, after the falling tones, with the exit
  // code back at 0.
  void ExpectBoxWasShown() {
    EXPECT_TRUE(session.ScriptDone()) << "no box was shown";
    ASSERT_FALSE(session.Tones().empty());
    EXPECT_EQ(session.Tones().front().hz, 600);
    EXPECT_EQ(ExitCode, 0);
  }
  ScreenReports screen_reports;
  headless::Session session;
};

TEST_F(StepChecks, DeterminantTakesTheLargestElementAsPivot) {
  FloatMatrix T(2, 2);
  Fill(T, {{0, 2}, {3, 4}});
  EXPECT_EQ(Determinant(2, T), -6.0L);
  // Rows and columns exchanged once each: the pivot 4 stands at (1, 1).
  EXPECT_EQ(Extended(T.Get(1, 1)), 4.0L);
  EXPECT_EQ(Extended(T.Get(1, 2)), 3.0L);
  EXPECT_EQ(Extended(T.Get(2, 1)), 2.0L);  // column k below the pivot is kept
  EXPECT_EQ(Extended(T.Get(2, 2)), -1.5L);
}

struct DetCase {
  const char* what;
  std::vector<std::vector<double>> m;
  Extended det;
};
void PrintTo(const DetCase& c, std::ostream* os) { *os << c.what; }


class DeterminantTable : public StepChecks, public testing::WithParamInterface<DetCase> {};

TEST_P(DeterminantTable, ExactValue) {
  const DetCase& c = GetParam();
  const int n = static_cast<int>(c.m.size());
  FloatMatrix T(n, n);
  Fill(T, c.m);
  // Within a few roundings of Float (the multipliers need not be exact).
  const Extended u = std::ldexp(1.0L, kFloatSize == 4 ? -24 : kFloatSize == 6 ? -40 : -53);
  EXPECT_LE(std::fabs(Determinant(n, T) - c.det), 16 * u * std::fabs(c.det)) << c.what;
}

// Values by cofactor expansion; the singular ones must come out exactly 0.
INSTANTIATE_TEST_SUITE_P(
    Matrices, DeterminantTable,
    testing::Values(
        DetCase{"tridiagonal", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, 4},
        DetCase{"odd permutation", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, -1},
        DetCase{"even permutation", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 1},
        DetCase{"rank one", {{1, 2}, {2, 4}}, 0},
        DetCase{"row of zeros", {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}, 0},
        DetCase{"all zero", {{0, 0}, {0, 0}}, 0},
        DetCase{"upper triangle", {{2, 8, 1}, {0, 4, 3}, {0, 0, -0.5}}, -4}),
    test_names::ByWhat());

TEST_F(StepChecks, RowOfZerosIsReportedAsUnsuitable) {
  FloatMatrix M(3, 3);
  Fill(M, {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}});
  ExpectBox(kUnsuitable);
  EXPECT_FALSE(CheckNonSingular(M));
  ExpectBoxWasShown();
  EXPECT_EQ(Extended(M.Get(3, 3)), 6.0L);  // M itself is not touched
}

TEST_F(StepChecks, OneByOneIsSingularExactlyWhenZero) {
  FloatMatrix M(1, 1);
  *M.ElemPtr(1, 1) = -1E-30L;
  EXPECT_TRUE(CheckNonSingular(M));  // no box: the script is empty
  *M.ElemPtr(1, 1) = 0.0L;
  ExpectBox(kUnsuitable);
  EXPECT_FALSE(CheckNonSingular(M));
  ExpectBoxWasShown();
}

// A well-posed system whose pivot product is far below (or above) the
// extended range: 1E-30 (1E30) times a diagonally dominant matrix of order
// 200 has a determinant near 1E-6000 (1E6000). The elimination meets no zero
// pivot, so it is not singular.
TEST_F(StepChecks, TinyOrHugeDeterminantOfAWellPosedSystemIsNotSingular) {
  for (const Extended scale : {1E-30L, 1E30L}) {
    const int n = 200;
    FloatMatrix M(n, n);
    for (int i = 1; i <= n; ++i) {
      *M.ElemPtr(i, i) = scale;
      if (i > 1) *M.ElemPtr(i, i - 1) = -0.25L * scale;
      if (i < n) *M.ElemPtr(i, i + 1) = -0.25L * scale;
    }
    EXPECT_TRUE(CheckNonSingular(M)) << static_cast<double>(scale);
  }
  EXPECT_TRUE(session.Tones().empty());
}

// A matrix that records which elements were read through Get.
class SpyMatrix : public FloatMatrix {
 public:
  using FloatMatrix::FloatMatrix;
  Float Get(int i, int j) const override {
    reads.emplace_back(i, j);
    return FloatMatrix::Get(i, j);
  }
  mutable std::vector<std::pair<int, int>> reads;
};

TEST_F(StepChecks, NegativeDiagonalStopsAtTheFirstOne) {
  SpyMatrix M(3, 3);
  Fill(M, {{1, 0, 0}, {0, -1E-30, 0}, {0, 0, 2}});
  ExpectBox(kDivergent);
  EXPECT_FALSE(CheckDiagonalNonNegative(M));
  ExpectBoxWasShown();
  EXPECT_EQ(M.reads, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
}

TEST_F(StepChecks, DiagonalOfZerosPasses) {
  FloatMatrix M(3, 3);
  Fill(M, {{0, 5, 0}, {-5, 0, 0}, {0, 0, 0}});
  EXPECT_TRUE(CheckDiagonalNonNegative(M));
  EXPECT_TRUE(session.Tones().empty());
}

// Two equations of a common point that are the same function: B S B^T is
// singular. The inversion's error is reported at once, and W is not changed.
TEST_F(StepChecks, SingularEquationWeightsAreReported) {
  FloatMatrix B(2, 2), S(2, 2), W(2, 2);
  Fill(B, {{1, -1}, {1, -1}});
  Fill(S, {{0.25, 0}, {0, 0.5}});
  Fill(W, {{7, 7}, {7, 7}});
  ExpectBox(kUnsuitable);
  EXPECT_FALSE(FormEquationWeights(B, S, W, 2, 2, false));
  ExpectBoxWasShown();
  EXPECT_EQ(Extended(W.Get(1, 1)), 7.0L);
}

// A parameter that no equation depends on: A^T W A has a zero row, in both
// forms, and N keeps what it held before.
TEST_F(StepChecks, SingularNormalMatrixIsReportedInBothForms) {
  for (const bool compact : {false, true}) {
    session.ClearTones();
    FloatMatrix A(3, 2), N(2, 2);
    Fill(A, {{1, 0}, {2, 0}, {3, 0}});
    FloatMatrix W(compact ? 1 : 3, 3);
    if (compact) {
      Fill(W, {{1, 2, 4}});
    } else {
      Fill(W, {{1, 0, 0}, {0, 2, 0}, {0, 0, 4}});
    }
    Fill(N, {{9, 9}, {9, 9}});
    ExpectBox(kUnsuitable);
    EXPECT_FALSE(FormInverseNormal(A, W, N, 3, 2, compact)) << compact;
    ExpectBoxWasShown();
    EXPECT_EQ(Extended(N.Get(2, 2)), 9.0L);
  }
}

// Point 2 of two has exact coordinates (its covariance block is 0), so its
// equation has b S b^T = 0 and no weight: the run is told the problem is
// unsuitable, in both forms, instead of failing with a division by zero.
TEST_F(StepChecks, EquationOfExactCoordinatesIsReportedInBothForms) {
  for (const bool compact : {false, true}) {
    session.ClearTones();
    FloatMatrix B(compact ? 1 : 2, 4), W(compact ? 1 : 2, 2);
    if (compact) {
      Fill(B, {{1, 2, 3, 4}});
    } else {
      Fill(B, {{1, 2, 0, 0}, {0, 0, 3, 4}});
    }
    BlockDiagonalMatrix blocks(2, 4);
    FloatMatrix full(4, 4);
    for (int j = 1; j <= 2; ++j) {
      *blocks.StoredElemPtr(j, j) = 1.0L;
      *full.ElemPtr(j, j) = 1.0L;
    }
    ExpectBox(kUnsuitable);
    EXPECT_FALSE(FormEquationWeights(B, compact ? static_cast<FloatMatrix&>(blocks) : full, W, 2, 4, compact))
        << compact;
    ExpectBoxWasShown();
  }
}

// One parameter that no equation depends on: the 1 x 1 normal matrix is 0,
// the same report (not a division by zero).
TEST_F(StepChecks, SingleParameterWithoutEquationIsReported) {
  FloatMatrix A(2, 1), W(1, 2), N(1, 1);
  Fill(W, {{1, 1}});
  Fill(N, {{3}});
  ExpectBox(kUnsuitable);
  EXPECT_FALSE(FormInverseNormal(A, W, N, 2, 1, true));
  ExpectBoxWasShown();
  EXPECT_EQ(Extended(N.Get(1, 1)), 3.0L);
}

}  // namespace
