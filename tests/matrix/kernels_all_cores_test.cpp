// The kernels on all cores give the bits of the general way (every element
// read through the virtual Get, one row or step after the other), also when
// the matrix is singular part way, and raise the first fault in order after
// the same progress ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/kernels.h"
#include "matrix/inverse_check.h"
#include "matrix/matrix_test_util.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"

namespace {

using matrix_test::Call;
using matrix_test::CopyInto;
using matrix_test::ExpectInverseAsTheGeneralWay;
using matrix_test::Make;
using matrix_test::FillMixed;
using matrix_test::Indirect;
using matrix_test::SameBits;

class AllCores : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { parallel::SetThreadCount(GetParam()); }
  void TearDown() override { parallel::SetThreadCount(0); }
};

std::string ThreadsName(const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Threads"; }

TEST_P(AllCores, InverseOverSeveralPanels) {
  std::mt19937 gen(11);
  for (int n : {2, 3, 23, 24, 25, 47, 48, 49, 100, 130}) {
    SCOPED_TRACE(n);
    FloatMatrix m(n, n);
    FillMixed(m, gen);
    ExpectInverseAsTheGeneralWay(m);
  }
}

// A column of zeros makes step k find no pivot: the partial decomposition is
// the general way's, at a panel's start, inside one, at its end and at the
// last step.
TEST_P(AllCores, SingularAtEveryPlaceOfAPanel) {
  std::mt19937 gen(12);
  const int n = 60;
  for (int k : {1, 2, 23, 24, 25, 30, 48, 49, 59, 60}) {
    SCOPED_TRACE(k);
    FloatMatrix m(n, n);
    FillMixed(m, gen);
    for (int i = 1; i <= n; ++i) *m.StoredElemPtr(i, k) = 0;
    ExpectInverseAsTheGeneralWay(m);
    FloatMatrix a(n, n), b(n, n);
    CopyInto(m, a);
    int err = 0;
    InvertLU(a, b, n, err);
    EXPECT_EQ(err, 2);
  }
}

// Values out of the range of Float in the decomposition: the lower right
// block of rows and columns 41..90 is near the largest Float (and the block
// left of it zero), so the updates of step 41 overflow. The ticks stop at
// that step (one per step).
TEST_P(AllCores, FaultInTheDecomposition) {
  std::mt19937 gen(13);
  const int n = 90;
  FloatMatrix m(n, n);
  FillMixed(m, gen, 0);
  for (int i = 41; i <= n; ++i) {
    for (int j = 1; j <= 40; ++j) *m.StoredElemPtr(i, j) = 0;
    for (int j = 41; j <= n; ++j) *m.StoredElemPtr(i, j) = (m.StoredGet(i, j) < 0 ? -0.9L : 0.9L) * Float::Max();
  }
  const Call c = ExpectInverseAsTheGeneralWay(m);
  EXPECT_EQ(c.fault, kFloatOverflow);
  EXPECT_GE(c.ticks, 40u);
  EXPECT_LE(c.ticks, 42u);
}

// An upper triangle of 1 on the diagonal and -g above it: the inverse of U
// grows like (1 + g)^(j - i), beyond Float from about column 60 on, after the
// ticks of the decomposition (81) and of the inverse of L (80).
TEST_P(AllCores, FaultInTheInverseOfU) {
  const int n = 90;
  const Extended g = std::exp(std::log(static_cast<Extended>(Float::Max())) / 59) - 1;
  FloatMatrix m(n, n);
  for (int i = 1; i <= n; ++i) {
    *m.StoredElemPtr(i, i) = 1;
    for (int j = i + 1; j <= n; ++j) *m.StoredElemPtr(i, j) = -g;
  }
  const Call c = ExpectInverseAsTheGeneralWay(m);
  EXPECT_EQ(c.fault, kFloatOverflow);
  EXPECT_GT(c.ticks, 161u + 40u);
  EXPECT_LT(c.ticks, 161u + 70u);
}

TEST_P(AllCores, ProductsAsTheGeneralWay) {
  std::mt19937 gen(14);
  const int n1 = 70, n2 = 90, n3 = 60, n4 = 80;
  for (int flags = 0; flags < 16; ++flags) {
    const bool tx = flags & 1, ty = flags & 2, tz = flags & 4, rf = flags & 8;
    SCOPED_TRACE(flags);
    FloatMatrix x(tx ? n2 : n1, tx ? n1 : n2), y(ty ? n3 : n2, ty ? n2 : n3), z(tz ? n4 : n3, tz ? n3 : n4),
        r(n1, n4);
    Indirect xi(x.Rows(), x.Cols()), yi(y.Rows(), y.Cols()), zi(z.Rows(), z.Cols()), ri(n1, n4);
    FillMixed(x, gen);
    FillMixed(y, gen);
    FillMixed(z, gen);
    CopyInto(x, xi);
    CopyInto(y, yi);
    CopyInto(z, zi);
    const Call want = Make([&](int& err) { TripleProduct(xi, yi, zi, ri, n1, n2, n3, n4, tx, ty, tz, rf, err); });
    EXPECT_EQ(Make([&](int& err) { TripleProduct(x, y, z, r, n1, n2, n3, n4, tx, ty, tz, rf, err); }), want);
    EXPECT_TRUE(SameBits(r, ri));
  }
  FloatMatrix x(n1, n2), y(n2, n3), r(n1, n3);
  Indirect xi(n1, n2), yi(n2, n3), ri(n1, n3);
  FillMixed(x, gen);
  FillMixed(y, gen);
  CopyInto(x, xi);
  CopyInto(y, yi);
  const Call want = Make([&](int& err) { MatMul(xi, yi, ri, n1, n2, n3, err); });
  EXPECT_EQ(Make([&](int& err) { MatMul(x, y, r, n1, n2, n3, err); }), want);
  EXPECT_TRUE(SameBits(r, ri));
  FloatVector v = MakeFloatVector(n2), w = MakeFloatVector(n1);
  for (int j = 1; j <= n2; ++j) v[j] = std::ldexp(1.0L / (j + 2), j % 7);
  for (int j = 1; j <= n1; ++j) w[j] = std::ldexp(1.0L / (j + 5), -(j % 5));
  FloatVector m1 = MakeFloatVector(n1), m2 = MakeFloatVector(n1), t1 = MakeFloatVector(n2), t2 = MakeFloatVector(n2);
  int err = 0;
  MatVec(x, v, m1, n1, n2, err);
  MatVec(xi, v, m2, n1, n2, err);
  EXPECT_EQ(std::memcmp(m1.data(), m2.data(), m1.size() * sizeof(Float)), 0);
  MatTVec(x, w, t1, n2, n1, err);
  MatTVec(xi, w, t2, n2, n1, err);
  EXPECT_EQ(std::memcmp(t1.data(), t2.data(), t1.size() * sizeof(Float)), 0);
}

// Row 37 of X is so large that its intermediate row overflows; rows after it
// overflow too.
TEST_P(AllCores, FaultOfAProductRowAfterItsTicks) {
  std::mt19937 gen(15);
  const int n = 120;
  FloatMatrix x(n, n), y(n, n), z(n, n), r(n, n);
  Indirect xi(n, n), yi(n, n), zi(n, n), ri(n, n);
  FillMixed(x, gen);
  FillMixed(y, gen, 0);
  FillMixed(z, gen);
  for (int i = 37; i <= n; i += 20)
    for (int j = 1; j <= n; ++j) *x.StoredElemPtr(i, j) = Float::Max() * 0.5L;
  for (int j = 1; j <= n; ++j) *y.StoredElemPtr(j, 1) = 1;
  CopyInto(x, xi);
  CopyInto(y, yi);
  CopyInto(z, zi);
  const Call want = Make([&](int& err) { TripleProduct(xi, yi, zi, ri, n, n, n, n, false, false, false, false, err); });
  EXPECT_EQ(want.fault, kFloatOverflow);
  EXPECT_EQ(want.ticks, 37u);
  EXPECT_EQ(Make([&](int& err) { TripleProduct(x, y, z, r, n, n, n, n, false, false, false, false, err); }), want);
}

// The sum and difference of 6000-element vectors, also into one of the
// operands: the bits of Float(a[i] +- b[i]). When two elements overflow, the
// first raises with the elements before it written and the others as they
// were.
TEST_P(AllCores, VectorSumsStopAtTheFirstOverflow) {
  constexpr int n = 6000;
  std::mt19937 gen(12);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  FloatVector a = MakeFloatVector(n), b = MakeFloatVector(n);
  for (size_t i = 1; i <= n; ++i) {
    a[i] = std::ldexp(dist(gen), 4);
    b[i] = dist(gen);
  }
  const auto same = [](Float x, Float y) { return std::memcmp(&x, &y, sizeof(Float)) == 0; };
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add ? "VecAdd" : "VecSub");
    const auto op = [add](const FloatVector& x, const FloatVector& y, FloatVector& z) {
      return Make([&](int& err) { add ? VecAdd(x, y, z, n, err) : VecSub(x, y, z, n, err); });
    };
    const auto value = [add](Float x, Float y) {
      return Float(add ? Extended(x) + Extended(y) : Extended(x) - Extended(y));
    };
    FloatVector c = MakeFloatVector(n);
    EXPECT_EQ(op(a, b, c), (Call{0, 0, 0}));
    for (size_t i = 1; i <= n; ++i) ASSERT_TRUE(same(c[i], value(a[i], b[i]))) << i;

    FloatVector x = a, y = b;
    for (size_t i : {2500, 4100}) {
      x[i] = Float::Max() * 0.75L;
      y[i] = add ? Float::Max() * 0.75L : -Float::Max() * 0.75L;
    }
    for (const bool into_x : {false, true}) {
      FloatVector x_copy = x, z(n + 1, Float(3.0L));
      FloatVector& out = into_x ? x_copy : z;
      const FloatVector before = out;
      EXPECT_EQ(op(x_copy, y, out), (Call{-1, kFloatOverflow, 0}));
      for (size_t i = 1; i <= n; ++i) ASSERT_TRUE(same(out[i], i < 2500 ? value(x[i], y[i]) : before[i])) << i;
    }
  }
}

// The sum with the change it makes: the bits and the error of d := c, then
// VecAdd and VecSub, also when an addition (the first fault in order) or only
// a change overflows.
TEST_P(AllCores, SumKeepingItsChangeAsInTurn) {
  constexpr int n = 6000;
  std::mt19937 gen(13);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  FloatVector a = MakeFloatVector(n), b = MakeFloatVector(n), c0 = MakeFloatVector(n);
  for (size_t i = 1; i <= n; ++i) {
    a[i] = std::ldexp(dist(gen), 4);
    b[i] = dist(gen);
    c0[i] = std::ldexp(dist(gen), 3);
  }
  const auto same = [](const FloatVector& x, const FloatVector& y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(Float)) == 0;
  };
  // none; an addition overflows at 4100 and a change at 2500; only a change.
  for (const int fault : {0, 1, 2}) {
    SCOPED_TRACE(fault);
    FloatVector x = a, c = c0;
    if (fault == 1) x[4100] = b[4100] = Float::Max() * 0.75L;
    if (fault >= 1) {
      x[2500] = Float::Max() * 0.75L;
      c[2500] = -Float::Max() * 0.75L;
    }
    FloatVector want_c = c, want_d = MakeFloatVector(n);
    const Call want = Make([&](int& err) {
      want_d = want_c;
      VecAdd(x, b, want_c, n, err);
      VecSub(want_c, want_d, want_d, n, err);
    });
    EXPECT_EQ(want.fault, fault == 0 ? 0 : kFloatOverflow);
    FloatVector d = MakeFloatVector(n);
    EXPECT_EQ(Make([&](int& err) { VecAddKeepChange(x, b, c, d, n, err); }), want);
    EXPECT_TRUE(same(c, want_c));
    EXPECT_TRUE(same(d, want_d));
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, AllCores, testing::Values(1, 3, 8), ThreadsName);

}  // namespace
