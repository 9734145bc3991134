// The matrix and vector kernels against hand-computed values and independent
// Extended computations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "matrix/block_memory.h"
#include "matrix/float_matrix.h"
#include "matrix/kernels.h"
#include "matrix/matrix_test_util.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"

namespace {

using matrix_test::CopyInto;

// Tolerance for results that pass through a few hundred roundings to Float.
const Extended kTol = 100 * kFloat.type_precision;

// Fills the matrix row by row through StoredElemPtr, counting from 1 like the kernels do. Nothing
// checks the list against the size of m, so the caller has to give no more rows and values than m
// stores.
void Set(FloatMatrix& m, std::initializer_list<std::initializer_list<Extended>> rows) {
  int i = 1;
  for (const auto& row : rows) {
    int j = 1;
    for (Extended v : row) *m.StoredElemPtr(i, j++) = v;
    ++i;
  }
}

// Elements are used from 1, so the vector gets one slot more than the list has values: Vec({1,
// 2.5, -3}) has four slots, the numbers stand in 1..3 and slot 0 is not set here.
FloatVector Vec(std::initializer_list<Extended> values) {
  FloatVector v(values.size() + 1);
  int i = 1;
  for (Extended x : values) v[i++] = x;
  return v;
}

TEST(VectorKernels, SumAndDifference) {
  FloatVector a = Vec({1, 2.5, -3}), b = Vec({4, 0.25, -3}), c = MakeFloatVector(3);
  // 9 is not a result expected from any kernel, so the 0 checked below can only have been written
  // by VecAdd.
  int err = 9;
  VecAdd(a, b, c, 3, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Extended(c[1]), 5);
  EXPECT_EQ(Extended(c[2]), 2.75L);
  EXPECT_EQ(Extended(c[3]), -6);
  VecSub(a, b, c, 3, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Extended(c[1]), -3);
  EXPECT_EQ(Extended(c[2]), 2.25L);
  EXPECT_EQ(Extended(c[3]), 0);
}

TEST(VectorKernels, MatrixTimesVectorAndTransposed) {
  FloatMatrix m(3, 2);
  Set(m, {{1, 2}, {3, 4}, {5, 6}});
  FloatVector v = Vec({1, 1}), out = MakeFloatVector(3);
  int err = 9;
  // The counts are the rows and then the columns of m. With a vector of ones each result is the
  // sum of a row: 1+2, 3+4 and 5+6.
  MatVec(m, v, out, 3, 2, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Extended(out[1]), 3);
  EXPECT_EQ(Extended(out[2]), 7);
  EXPECT_EQ(Extended(out[3]), 11);
  FloatVector w = Vec({1, 2, 3}), t = MakeFloatVector(2);
  // The counts are those of the transposed matrix: first the length of the result, 2, then the 3
  // elements summed for each of them.
  MatTVec(m, w, t, 2, 3, err);  // [1+6+15, 2+8+18]
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Extended(t[1]), 22);
  EXPECT_EQ(Extended(t[2]), 28);
}

// 1 + 2^-60 - 1 is 2^-60 in the 64-bit mantissa of Extended and 0 in any
// shorter one: the sums are Extended and rounded only when stored.
TEST(VectorKernels, SumsAreExtended) {
  // A power of two has a single significant bit, so tiny itself is stored exactly in m and in out.
  // Only the running sum 1 + 2^-60 needs 61 bits, and a sum kept in Float between the terms would
  // give 0 in a build with a shorter mantissa.
  const Extended tiny = std::ldexp(1.0L, -60);
  FloatMatrix m(1, 3);
  Set(m, {{1, tiny, -1}});
  FloatVector v = Vec({1, 1, 1}), out = MakeFloatVector(1);
  int err = 9;
  MatVec(m, v, out, 1, 3, err);
  EXPECT_EQ(Extended(out[1]), tiny);
  FloatMatrix mt(3, 1);
  // The same three terms stand in a column here, because the transposed product sums down the
  // columns of the stored matrix.
  Set(mt, {{1}, {tiny}, {-1}});
  MatTVec(mt, v, out, 1, 3, err);
  EXPECT_EQ(Extended(out[1]), tiny);
  FloatMatrix y(3, 1), r(1, 1);
  // A column of ones turns the matrix product into the same sum once more.
  Set(y, {{1}, {1}, {1}});
  MatMul(m, y, r, 1, 3, 1, err);
  EXPECT_EQ(Extended(r.Get(1, 1)), tiny);
}

TEST(MatMul, HandComputedProduct) {
  FloatMatrix x(2, 3), y(3, 2), r(2, 2);
  Set(x, {{1, 2, 3}, {4, 5, 6}});
  Set(y, {{7, 8}, {9, 10}, {11, 12}});
  int err = 9;
  // The counts are the rows of X, the side both factors share and the columns of Y. The first
  // element is 1*7 + 2*9 + 3*11 = 58, the last 4*8 + 5*10 + 6*12 = 154.
  MatMul(x, y, r, 2, 3, 2, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Extended(r.Get(1, 1)), 58);
  EXPECT_EQ(Extended(r.Get(1, 2)), 64);
  EXPECT_EQ(Extended(r.Get(2, 1)), 139);
  EXPECT_EQ(Extended(r.Get(2, 2)), 154);
}

TEST(TripleProduct, HandComputedWithTransposes) {
  // A^T W A with A = [[1, 2], [3, 4]], W = diag(1, 2):
  // A^T W = [[1, 6], [2, 8]], times A = [[19, 26], [26, 36]].
  FloatMatrix a(2, 2), w(2, 2), r(2, 2);
  Set(a, {{1, 2}, {3, 4}});
  Set(w, {{1, 0}, {0, 2}});
  // The product is exact in either order, so both have to give the same integers. Starting from
  // the other end, W A = [[1, 2], [6, 8]], and A^T times that gives 1*1 + 3*6 = 19 for the first
  // element.
  for (bool right_first : {false, true}) {
    int err = 9;
    // The same matrix is passed as X and as Z; only the first transposition flag is set, so it is
    // read transposed on the left and as stored on the right. The result has to be a matrix of its
    // own.
    TripleProduct(a, w, a, r, 2, 2, 2, 2, true, false, false, right_first, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Extended(r.Get(1, 1)), 19);
    EXPECT_EQ(Extended(r.Get(1, 2)), 26);
    EXPECT_EQ(Extended(r.Get(2, 1)), 26);
    EXPECT_EQ(Extended(r.Get(2, 2)), 36);
  }
}

// R = op(X) op(Y) op(Z) for every transposition, in both orders, against a sum
// formed directly in Extended (no intermediate rounding).
TEST(TripleProduct, BothOrdersAgreeForAllTranspositions) {
  std::mt19937 gen(11);
  // Four different sizes, so that an exchanged count or index shows up as a wrong shape or sum
  // instead of passing unnoticed as it could with square matrices.
  const int n1 = 5, n2 = 7, n3 = 4, n4 = 6;
  for (int flags = 0; flags < 8; ++flags) {
    // Each bit of the counter is one transposition: 5 is binary 101, which transposes X and Z but
    // not Y.
    const bool tx = flags & 1, ty = flags & 2, tz = flags & 4;
    SCOPED_TRACE(testing::Message() << "tx " << tx << " ty " << ty << " tz " << tz);
    // The counts passed to the kernel describe op(X), op(Y) and op(Z), so a transposed operand is
    // stored with its sides exchanged: with tx set, x is 7 x 5 while op(X) is still 5 x 7.
    FloatMatrix x(tx ? n2 : n1, tx ? n1 : n2), y(ty ? n3 : n2, ty ? n2 : n3),
        z(tz ? n4 : n3, tz ? n3 : n4), left(n1, n4), right(n1, n4);
    matrix_test::FillRandom(x, gen);
    matrix_test::FillRandom(y, gen);
    matrix_test::FillRandom(z, gen);
    // Reads an element of op(m) from the stored matrix, by exchanging the indices when m counts as
    // transposed.
    auto op = [](FloatMatrix& m, bool t, int i, int j) -> Extended {
      return t ? m.StoredGet(j, i) : m.StoredGet(i, j);
    };
    int err = 9;
    TripleProduct(x, y, z, left, n1, n2, n3, n4, tx, ty, tz, false, err);
    EXPECT_EQ(err, 0);
    err = 9;
    TripleProduct(x, y, z, right, n1, n2, n3, n4, tx, ty, tz, true, err);
    EXPECT_EQ(err, 0);
    for (int i = 1; i <= n1; ++i)
      for (int l = 1; l <= n4; ++l) {
        Extended exact = 0;
        for (int j = 1; j <= n2; ++j)
          for (int k = 1; k <= n3; ++k) exact += op(x, tx, i, j) * op(y, ty, j, k) * op(z, tz, k, l);
        // Each order may round a different intermediate product to Float, so the results are held
        // to the direct sum within kTol and not to each other exactly.
        EXPECT_NEAR(Extended(left.Get(i, l)), exact, kTol) << i << "," << l;
        EXPECT_NEAR(Extended(right.Get(i, l)), exact, kTol) << i << "," << l;
      }
  }
}

TEST(InvertLU, ExchangesRowsOfAPermutation) {
  FloatMatrix a(2, 2), b(2, 2);
  // The first pivot is 0, so the elimination cannot start without a row exchange. The matrix is
  // its own inverse, which makes the expected result the input itself.
  Set(a, {{0, 1}, {1, 0}});
  int err = 9;
  InvertLU(a, b, 2, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Extended(b.Get(1, 1)), 0);
  EXPECT_EQ(Extended(b.Get(1, 2)), 1);
  EXPECT_EQ(Extended(b.Get(2, 1)), 1);
  EXPECT_EQ(Extended(b.Get(2, 2)), 0);
}

TEST(InvertLU, HandComputedInverse) {
  // [[2,1,0],[1,2,1],[0,1,2]]^-1 = 1/4 [[3,-2,1],[-2,4,-2],[1,-2,3]] (det 4).
  FloatMatrix a(3, 3), b(3, 3);
  Set(a, {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}});
  int err = 9;
  InvertLU(a, b, 3, err);
  EXPECT_EQ(err, 0);
  // The entries are the integers above divided by the determinant 4. As a check, row 1 of A times
  // column 1 gives 2*0.75 + 1*(-0.5) + 0*0.25 = 1.
  const Extended want[3][3] = {{0.75, -0.5, 0.25}, {-0.5, 1, -0.5}, {0.25, -0.5, 0.75}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(Extended(b.Get(i, j)), want[i - 1][j - 1], kTol);
  // With pivoting: [[1,2],[3,4]]^-1 = [[-2,1],[1.5,-0.5]].
  FloatMatrix c(2, 2), d(2, 2);
  Set(c, {{1, 2}, {3, 4}});
  InvertLU(c, d, 2, err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(Extended(d.Get(1, 1)), -2, kTol);
  EXPECT_NEAR(Extended(d.Get(1, 2)), 1, kTol);
  EXPECT_NEAR(Extended(d.Get(2, 1)), 1.5, kTol);
  EXPECT_NEAR(Extended(d.Get(2, 2)), -0.5, kTol);
}

TEST(InvertLU, OneByOne) {
  FloatMatrix a(1, 1), b(1, 1);
  *a.ElemPtr(1, 1) = 4;
  int err = 77;
  InvertLU(a, b, 1, err);
  EXPECT_EQ(Extended(b.Get(1, 1)), 0.25L);
  EXPECT_EQ(err, 77);  // a 1 x 1 success leaves the error word as it was
  // A zero element is singular (no division by zero); B stays as it was.
  *a.ElemPtr(1, 1) = 0;
  // Unlike the success before it, the failure does write the error word: 77 becomes 2, while b
  // keeps the 0.25 of the first call.
  InvertLU(a, b, 1, err);
  EXPECT_EQ(err, 2);
  EXPECT_EQ(Extended(b.Get(1, 1)), 0.25L);
}

TEST(InvertLU, SingularMatricesLeaveTheResultAlone) {
  struct Case {
    int n;
    // The elements row by row, n * n of them: element (i, j) is a[(i - 1) * n + (j - 1)], so (2,
    // 3) of a 3 x 3 matrix is a[5].
    std::vector<Extended> a;
  };
  const Case cases[] = {
      {2, {2, 2, 2, 2}},                  // the last pivot becomes exactly 0
      {3, {1, 2, 3, 2, 4, 5, 3, 6, 9}},   // column 2 is zero on and below the diagonal at step 2
      {3, {0, 1, 2, 0, 3, 4, 0, 5, 6}},   // a zero first column
      {4, std::vector<Extended>(16, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // Each case runs on plain matrices and on Indirect ones, since the two take different ways
    // through the kernel and both have to detect the singularity before B is touched.
    for (bool general : {false, true}) {
      matrix_test::Indirect ai(c.n, c.n), bi(c.n, c.n);
      FloatMatrix ap(c.n, c.n), bp(c.n, c.n);
      // Both arms are FloatMatrix lvalues, so the reference binds to the chosen matrix itself, and
      // virtual calls through it still reach the overrides of Indirect.
      FloatMatrix& a = general ? static_cast<FloatMatrix&>(ai) : ap;
      FloatMatrix& b = general ? static_cast<FloatMatrix&>(bi) : bp;
      for (int i = 1; i <= c.n; ++i)
        for (int j = 1; j <= c.n; ++j) {
          *a.StoredElemPtr(i, j) = c.a[(i - 1) * c.n + (j - 1)];
          *b.StoredElemPtr(i, j) = 7;
        }
      int err = 9;
      InvertLU(a, b, c.n, err);
      EXPECT_EQ(err, 2);
      // B was filled with 7 before the call, so one element written before the error was found
      // would show here.
      for (int i = 1; i <= c.n; ++i)
        for (int j = 1; j <= c.n; ++j) EXPECT_EQ(Extended(b.StoredGet(i, j)), 7);
    }
  }
}

// A random diagonally dominant 50 x 50 matrix: A times the computed inverse is
// the unit matrix within the build's precision (product formed in Extended).
TEST(InvertLU, RandomWellConditionedInverse) {
  const int n = 50;
  std::mt19937 gen(2024);
  FloatMatrix a(n, n), work(n, n), inv(n, n);
  matrix_test::FillRandom(a, gen);
  // Adds 20 on odd rows and takes 20 off on even ones, so the diagonal entries get a magnitude
  // between 19 and 21 and both signs.
  for (int i = 1; i <= n; ++i) *a.StoredElemPtr(i, i) = a.StoredGet(i, i) + (i % 2 ? 20 : -20);
  // Shuffle the rows so that the pivoting has work to do.
  for (int i = 1; i < n; i += 3)
    for (int j = 1; j <= n; ++j) std::swap(*a.StoredElemPtr(i, j), *a.StoredElemPtr(i + 1, j));
  // The inversion works on a copy, so that a still holds the matrix to multiply by, whatever
  // InvertLU does to its input.
  CopyInto(a, work);
  int err = 9;
  InvertLU(work, inv, n, err);
  // Ends the test on failure, because the product below means nothing without a computed inverse.
  ASSERT_EQ(err, 0);
  // Collects the largest deviation from the unit matrix over all elements, so one bound covers the
  // whole product and a failure is reported once, not 2500 times.
  Extended worst = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      Extended s = 0;
      for (int k = 1; k <= n; ++k) s += Extended(a.StoredGet(i, k)) * Extended(inv.StoredGet(k, j));
      worst = std::max(worst, std::fabs(s - (i == j ? 1.0L : 0.0L)));
    }
  EXPECT_LT(worst, 10 * kFloat.type_precision);
}

// Every count outside 1..MaxCoords: error 1, nothing written.
TEST(Kernels, SizeErrorsTouchNothing) {
  FloatMatrix x(2, 2), y(2, 2), z(2, 2), r(2, 2);
  Set(r, {{5, 5}, {5, 5}});
  FloatVector a = Vec({1, 2}), b = Vec({3, 4}), c = Vec({5, 5});
  // Both possible results, the vector c and the matrix r, hold 5 everywhere. One check after all
  // the calls for a bad count is enough, as nothing restores them in between.
  auto untouched = [&] {
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(Extended(c[i]), 5);
      for (int j = 1; j <= 2; ++j) EXPECT_EQ(Extended(r.Get(i, j)), 5);
    }
  };
  // Zero and a negative count lie below the range, MaxCoords + 1 is the first value above it.
  for (int bad : {0, -1, MaxCoords + 1}) {
    SCOPED_TRACE(bad);
    int err;
    // The error word goes back to 9 before each call, so the 1 cannot be left over from the call
    // before.
    err = 9; VecAdd(a, b, c, bad, err); EXPECT_EQ(err, 1);
    err = 9; VecSub(a, b, c, bad, err); EXPECT_EQ(err, 1);
    err = 9; MatVec(x, a, c, bad, 2, err); EXPECT_EQ(err, 1);
    err = 9; MatVec(x, a, c, 2, bad, err); EXPECT_EQ(err, 1);
    err = 9; MatTVec(x, a, c, bad, 2, err); EXPECT_EQ(err, 1);
    err = 9; MatTVec(x, a, c, 2, bad, err); EXPECT_EQ(err, 1);
    // Puts the bad count in one place at a time, the others staying valid: pos 1 gives the counts
    // 2, bad, 2. Each count thus has to be checked by itself.
    for (int pos = 0; pos < 3; ++pos) {
      int s[3] = {2, 2, 2};
      s[pos] = bad;
      err = 9; MatMul(x, y, r, s[0], s[1], s[2], err); EXPECT_EQ(err, 1);
    }
    for (int pos = 0; pos < 4; ++pos) {
      int s[4] = {2, 2, 2, 2};
      s[pos] = bad;
      // The check of the counts must not depend on the order in which the product is formed.
      for (bool rf : {false, true}) {
        err = 9;
        TripleProduct(x, y, z, r, s[0], s[1], s[2], s[3], false, false, false, rf, err);
        EXPECT_EQ(err, 1);
      }
    }
    err = 9; InvertLU(x, r, bad, err); EXPECT_EQ(err, 1);
    untouched();
  }
}

TEST(Kernels, ReadZeroAndBlockMatricesThroughTheirOwnGet) {
  // Blocks [[2,1],[1,3]] and [[4,0],[0,5]] kept as a strip of two rows.
  BlockDiagonalMatrix s(2, 4);
  // Set writes the strip as it is stored, so columns 3 and 4 of the list are the second block. The
  // product below uses only the first block: 2*1 + 1*2 = 4 and 1*1 + 3*2 = 7.
  Set(s, {{2, 1, 4, 0}, {1, 3, 0, 5}});
  int err = 9;
  FloatVector v = Vec({1, 2}), out = MakeFloatVector(2);
  MatVec(s, v, out, 2, 2, err);  // the first block times (1, 2)
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Extended(out[1]), 4);
  EXPECT_EQ(Extended(out[2]), 7);
  ZeroMatrix zero(3, 3);
  FloatMatrix y(3, 3), res(3, 3);
  Set(y, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // The nines make sure that the zeros found afterwards were written by MatMul.
  Set(res, {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
  MatMul(zero, y, res, 3, 3, 3, err);
  EXPECT_EQ(err, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(Extended(res.Get(i, j)), 0);
}

}  // namespace

namespace {

// The progress digit turns once per row or column of a product and on the
// steps of an inversion: 25 x 25 gives 18 + 17 + 23 + 25 = 83 ticks (tick limit
// 18: decomposition steps 1..18, inverse of L for 1..17, inverse of U for 3..25,
// one per row of the product).
TEST(Kernels, ProgressTicksPerRowColumnAndStep) {
  std::mt19937 gen(3);
  for (bool general : {false, true}) {
    SCOPED_TRACE(general);
    auto make = [&](int r, int c) -> std::unique_ptr<FloatMatrix> {
      if (general) return std::make_unique<matrix_test::Indirect>(r, c);
      return std::make_unique<FloatMatrix>(r, c);
    };
    // The digit runs through 0..9, so the difference is taken modulo 10: from 8 to 1 it is 3
    // ticks. Counts of ten and more show only their last digit.
    auto ticks = [](auto&& run) {
      const int before = ProgressDigit;
      run();
      return (ProgressDigit - before + 10) % 10;
    };
    auto x = make(7, 5), y = make(5, 4), z = make(4, 3), r = make(7, 4), r3 = make(7, 3);
    int err;
    EXPECT_EQ(ticks([&] { MatMul(*x, *y, *r, 7, 5, 4, err); }), 7);
    // The result is 7 x 3. This order ticks once for each of its 7 rows, the other one once for
    // each of its 3 columns.
    EXPECT_EQ(ticks([&] { TripleProduct(*x, *y, *z, *r3, 7, 5, 4, 3, false, false, false, false, err); }), 7);
    EXPECT_EQ(ticks([&] { TripleProduct(*x, *y, *z, *r3, 7, 5, 4, 3, false, false, false, true, err); }), 3);
    FloatVector v = MakeFloatVector(7), o = MakeFloatVector(7);
    // A product with a vector ticks once per call, whatever its counts are.
    EXPECT_EQ(ticks([&] { MatVec(*x, v, o, 7, 5, err); }), 1);
    EXPECT_EQ(ticks([&] { MatTVec(*x, v, o, 5, 7, err); }), 1);
    auto a = make(25, 25), b = make(25, 25);
    matrix_test::FillRandom(*a, gen);
    // The other 24 entries of a row are at most 1 in magnitude and add up to 24 at most, less than
    // 30. The matrix is therefore invertible for any random fill, and the inversion runs through
    // all its steps.
    for (int i = 1; i <= 25; ++i) *a->StoredElemPtr(i, i) = 30;
    // 83 ticks turn the digit eight times round and 3 further.
    EXPECT_EQ(ticks([&] { InvertLU(*a, *b, 25, err); }), 3);
    EXPECT_EQ(err, 0);
  }
}

}  // namespace

namespace {

// A shortage of memory for a kernel's own buffer is error 203, raised before
// any element of the result is written.
TEST(Kernels, ShortageOfBufferMemoryWritesNothing) {
  for (bool general : {false, true}) {
    SCOPED_TRACE(general);
    auto make = [&](int r, int c) -> std::unique_ptr<FloatMatrix> {
      if (general) return std::make_unique<matrix_test::Indirect>(r, c);
      return std::make_unique<FloatMatrix>(r, c);
    };
    auto x = make(4, 4), r = make(4, 4);
    for (int i = 1; i <= 4; ++i) {
      *x->StoredElemPtr(i, i) = 2;
      for (int j = 1; j <= 4; ++j) *r->StoredElemPtr(i, j) = 9;
    }
    auto untouched = [&] {
      for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(Extended(r->StoredGet(i, j)), 9);
    };
    // Taken once x and r exist, so a limit of exactly this amount leaves no byte for a buffer of
    // the kernel.
    const auto in_use = block_memory::GetStats().bytes_in_use;
    int err = 5;
    {
      // Lives only in this inner block: the limit is lifted before the results are examined.
      matrix_test::MemoryLimit limit(in_use);
      try {
        InvertLU(*x, *r, 4, err);
        // Reached only if the kernel returned normally. It records the failure without leaving the
        // test, so the remaining checks still run.
        ADD_FAILURE() << "no error raised";
      } catch (const RunTimeError& e) {
        EXPECT_EQ(e.Code(), 203);
      }
      if (general) {  // the triple product takes its buffer on the general way
        try {
          TripleProduct(*x, *x, *x, *r, 4, 4, 4, 4, false, false, false, false, err);
          ADD_FAILURE() << "no error raised";
        } catch (const RunTimeError& e) {
          EXPECT_EQ(e.Code(), 203);
        }
      }
    }
    untouched();
    // The failed calls must also have given back whatever they had taken before the error.
    EXPECT_EQ(block_memory::GetStats().bytes_in_use, in_use);
  }
}

}  // namespace
