// The fast kernels leave out the work on exact zeros: InvertLU, MatVec and
// MatTVec of banded, block, dense and random sparse matrices, with zeros of
// both signs in the data and zeros that the elimination makes (values too
// small for Float), give the bits of the general way, which reads every
// element through the virtual Get and adds every term.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/kernels.h"
#include "matrix/inverse_check.h"
#include "matrix/matrix_test_util.h"
#include "matrix/sparse_matrices.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"

namespace {

using matrix_test::MakeSparse;
using matrix_test::TwoFunctionsMatrix;

using matrix_test::CopyInto;
using matrix_test::ExpectInverseAsTheGeneralWay;
using matrix_test::Indirect;
using matrix_test::SameBits;  // the stored bytes agree (a zero keeps its sign)

::testing::AssertionResult SameBits(const FloatVector& a, const FloatVector& b, int n) {
  for (int i = 1; i <= n; ++i) {
    if (std::memcmp(&a[static_cast<size_t>(i)], &b[static_cast<size_t>(i)], sizeof(Float)) != 0) {
      return ::testing::AssertionFailure() << "element " << i << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

// The same matrix with every zero +0.
std::unique_ptr<FloatMatrix> Unsigned(const FloatMatrix& m) {
  auto made = std::make_unique<FloatMatrix>(m.Rows(), m.Cols());
  FloatMatrix& out = *made;
  for (int i = 1; i <= m.Rows(); ++i)
    for (int j = 1; j <= m.Cols(); ++j) {
      const Extended v = m.StoredGet(i, j);
      *out.StoredElemPtr(i, j) = v == 0 ? 0.0L : v;
    }
  return made;
}

struct Case {
  std::string name;
  std::unique_ptr<FloatMatrix> m;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  std::mt19937 gen(2027);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // Banded, bandwidth 3, some diagonal elements negative (so that the
  // multipliers of zeros below them are -0).
  cases.push_back({"banded", MakeSparse(130, [&](int i, int j, double& v) {
                     if (std::abs(i - j) > 3) return false;
                     v = i == j ? (i % 4 == 0 ? -6.0 : 6.0) + u(gen) : u(gen);
                     return true;
                   })});
  // Blocks of 5 along the diagonal.
  cases.push_back({"block", MakeSparse(100, [&](int i, int j, double& v) {
                     if ((i - 1) / 5 != (j - 1) / 5) return false;
                     v = u(gen) + (i == j ? 3.0 : 0.0);
                     return true;
                   })});
  // Dense, with pivoting everywhere.
  cases.push_back({"dense", MakeSparse(70, [&](int, int, double& v) {
                     v = u(gen);
                     return true;
                   })});
  // Random sparse: one element in eight, a diagonal that keeps it regular,
  // pivots that change rows.
  cases.push_back({"random sparse", MakeSparse(120, [&](int i, int j, double& v) {
                     if (i != j && gen() % 8 != 0) return false;
                     v = u(gen) * (i == j ? 0.5 : 1.0);
                     return true;
                   })});
  // The equations of two functions through the same points (their
  // elimination makes values too small for Float).
  cases.push_back({"two functions", TwoFunctionsMatrix(120)});
  return cases;
}

class ZeroSkipping : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { parallel::SetThreadCount(GetParam()); }
  void TearDown() override { parallel::SetThreadCount(0); }
};

std::string ThreadsName(const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Threads"; }

TEST_P(ZeroSkipping, InverseHasTheBitsOfTheGeneralWay) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ExpectInverseAsTheGeneralWay(*c.m);
    SCOPED_TRACE("zeros +0 only");
    ExpectInverseAsTheGeneralWay(*Unsigned(*c.m));
  }
}

// The coupling blocks of "two functions" do reach values too small for
// Float: the inverse holds exact zeros where the matrix does not (the
// elimination's own zeros are skipped too).
TEST_P(ZeroSkipping, TheEliminationMakesZeros) {
  std::vector<Case> cases = Cases();
  const FloatMatrix& m = *cases.back().m;
  const int n = m.Rows();
  FloatMatrix a(n, n), b(n, n);
  CopyInto(m, a);
  int err = -1;
  InvertLU(a, b, n, err);
  ASSERT_EQ(err, 0);
  int made = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) made += b.Get(i, j) == 0 ? 1 : 0;
  // The inverse of such a matrix has no zeros in exact arithmetic; here the
  // elements far from the diagonal fall below the smallest Float.
  EXPECT_GT(made, n);
}

// A singular banded matrix (a column of zeros at step 40): the partial
// decomposition and the error word of the general way.
TEST_P(ZeroSkipping, SingularBandedMatrix) {
  std::vector<Case> cases = Cases();
  FloatMatrix m(130, 130);
  CopyInto(*cases[0].m, m);
  for (int i = 1; i <= 130; ++i) *m.StoredElemPtr(i, 40) = 0.0L;
  ExpectInverseAsTheGeneralWay(m);
}

TEST_P(ZeroSkipping, ProductsWithAVectorHaveTheBitsOfTheGeneralWay) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const FloatMatrix& m = *c.m;
    const int n = m.Rows();
    Indirect mi(n, n);
    CopyInto(m, mi);
    // A vector with zeros of both signs among its values.
    FloatVector v(static_cast<size_t>(n) + 1);
    for (int j = 1; j <= n; ++j) v[static_cast<size_t>(j)] = j % 5 == 0 ? (j % 2 ? -0.0L : 0.0L) : u(gen);
    FloatVector out(static_cast<size_t>(n) + 1), out_general(static_cast<size_t>(n) + 1);
    int err = -1;
    MatVec(m, v, out, n, n, err);
    MatVec(mi, v, out_general, n, n, err);
    EXPECT_TRUE(SameBits(out, out_general, n));
    MatTVec(m, v, out, n, n, err);
    MatTVec(mi, v, out_general, n, n, err);
    EXPECT_TRUE(SameBits(out, out_general, n));
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, ZeroSkipping, testing::Values(1, 3, 8), ThreadsName);

}  // namespace
