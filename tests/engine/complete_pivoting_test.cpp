// The elimination with complete pivoting of Determinant (and of
// CheckNonSingular) keeps each row's first largest element and passes over
// the rows whose multiplier is an exact zero: against a plain elimination
// that searches the whole block and updates every element as written, the
// same determinant and the same bits of the eliminated matrix, for banded,
// block, dense and singular matrices, with zeros of both signs, on one
// thread and on several, with and without the double working copy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/least_squares_internal.h"
#include "engine/least_squares_step.h"
#include "matrix/float_matrix.h"
#include "matrix/matrix_test_util.h"
#include "matrix/sparse_matrices.h"
#include "matrix/parallel.h"
#include "platform/base/float_traits.h"

namespace {

using matrix_test::MakeSparse;
using matrix_test::TwoFunctionsMatrix;

// The elimination as its steps are written: every step searches rows k..n,
// columns k..n in row order for the first strictly largest |T(i, j)|, and
// every element right of column k in rows k+1..n is updated and stored.
Extended PlainDeterminant(int n, FloatMatrix& T) {
  const auto at = [&](int i, int j) { return Extended(T.StoredGet(i, j)); };
  int sign = 1;
  for (int k = 1; k <= n - 1; ++k) {
    Extended best = std::fabs(at(k, k));
    int p = k, q = k;
    for (int i = k; i <= n; ++i)
      for (int j = k; j <= n; ++j)
        if (std::fabs(at(i, j)) > best) {
          best = std::fabs(at(i, j));
          p = i;
          q = j;
        }
    if (best == 0) return 0.0L;
    if (p != k) {
      sign = -sign;
      for (int j = k; j <= n; ++j) std::swap(*T.StoredElemPtr(k, j), *T.StoredElemPtr(p, j));
    }
    if (q != k) {
      sign = -sign;
      for (int i = k; i <= n; ++i) std::swap(*T.StoredElemPtr(i, k), *T.StoredElemPtr(i, q));
    }
    for (int i = k + 1; i <= n; ++i) {
      const Extended f = at(i, k) / at(k, k);
      for (int j = k + 1; j <= n; ++j) *T.StoredElemPtr(i, j) = Float(at(i, j) - f * at(k, j));
    }
  }
  if (at(n, n) == 0) return 0.0L;
  Extended det = sign;
  for (int i = 1; i <= n; ++i) det *= at(i, i);
  return det;
}

struct Case {
  std::string name;
  std::unique_ptr<FloatMatrix> m;
  bool singular;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  std::mt19937 gen(2031);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // Banded: most rows of a step have a multiplier of 0 (of either sign,
  // with negative pivots).
  cases.push_back({"banded", MakeSparse(90, [&](int i, int j, double& v) {
                     if (std::abs(i - j) > 2) return false;
                     v = i == j ? (i % 3 == 0 ? -5.0 : 5.0) + u(gen) : u(gen);
                     return true;
                   }), false});
  // Blocks of 6 whose largest elements lie off the diagonal, so that rows
  // and columns are exchanged within them.
  cases.push_back({"block", MakeSparse(60, [&](int i, int j, double& v) {
                     if ((i - 1) / 6 != (j - 1) / 6) return false;
                     v = u(gen) * ((i + j) % 5 == 0 ? 4.0 : 1.0);
                     return true;
                   }), false});
  cases.push_back({"dense", MakeSparse(45, [&](int, int, double& v) {
                     v = u(gen);
                     return true;
                   }), false});
  // Two functions through the same points (the elimination makes values too
  // small for Float: zeros it makes itself).
  cases.push_back({"two functions", TwoFunctionsMatrix(50), false});
  // Singular: a row of zeros within a band, and a row twice in a dense
  // matrix (the last pivot is then exactly 0).
  cases.push_back({"zero row", MakeSparse(40, [&](int i, int j, double& v) {
                     if (i == 23 || std::abs(i - j) > 1) return false;
                     v = i == j ? 3.0 : u(gen);
                     return true;
                   }), true});
  std::vector<double> row(31);
  for (double& x : row) x = std::ldexp(1.0, static_cast<int>(gen() % 5));
  cases.push_back({"row twice", MakeSparse(30, [&](int i, int j, double& v) {
                     v = i == 7 || i == 19 ? row[static_cast<size_t>(j)] : std::ldexp(1.0, static_cast<int>(gen() % 5)) * (i == j ? 3 : 1);
                     return true;
                   }), true});
  return cases;
}

class CompletePivoting : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { parallel::SetThreadCount(GetParam()); }
  void TearDown() override { parallel::SetThreadCount(0); }
};

std::string ThreadsName(const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Threads"; }

void ExpectAsThePlainElimination(const FloatMatrix& m, bool singular) {
  const int n = m.Rows();
  FloatMatrix plain(n, n), fast(n, n), rows(n, n);
  matrix_test::CopyInto(m, plain);
  matrix_test::CopyInto(m, fast);
  matrix_test::CopyInto(m, rows);
  const Extended det_plain = PlainDeterminant(n, plain);
  EXPECT_EQ(det_plain == 0, singular);
  EXPECT_EQ(Determinant(n, fast), det_plain);
  EXPECT_TRUE(matrix_test::SameBits(fast, plain));
  {
    // Without the double copy: on the Float rows themselves.
    const size_t saved = lsq_detail::WorkDoublesLimit;
    lsq_detail::WorkDoublesLimit = 0;
    EXPECT_EQ(Determinant(n, rows), det_plain);
    lsq_detail::WorkDoublesLimit = saved;
  }
  EXPECT_TRUE(matrix_test::SameBits(rows, plain));
  if (!singular) {
    EXPECT_TRUE(CheckNonSingular(m));  // a singular one would show its box
  }
}

TEST_P(CompletePivoting, GivesTheBitsOfThePlainElimination) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ExpectAsThePlainElimination(*c.m, c.singular);
  }
}

// The banded case with every zero +0 and with every zero -0.
TEST_P(CompletePivoting, ZerosOfOneSign) {
  std::vector<Case> cases = Cases();
  const FloatMatrix& m = *cases[0].m;
  for (const double zero : {0.0, -0.0}) {
    SCOPED_TRACE(std::signbit(zero) ? "-0" : "+0");
    FloatMatrix z(m.Rows(), m.Cols());
    for (int i = 1; i <= m.Rows(); ++i)
      for (int j = 1; j <= m.Cols(); ++j) {
        const Extended v = m.StoredGet(i, j);
        *z.StoredElemPtr(i, j) = v == 0 ? static_cast<Extended>(zero) : v;
      }
    ExpectAsThePlainElimination(z, false);
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, CompletePivoting, testing::Values(1, 3, 8), ThreadsName);

}  // namespace
