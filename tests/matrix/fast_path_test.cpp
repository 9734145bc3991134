// The kernels read plain stored matrices directly; the results must be the
// same bits as through the virtual Get and ElemPtr.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "matrix/float_fast.h"
#include "matrix/float_matrix.h"
#include "matrix/kernels.h"
#include "matrix/matrix_test_util.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"

namespace {

using matrix_test::CopyInto;
using matrix_test::Indirect;
using matrix_test::SameValues;

using matrix_test::FillMixed;

// Float(v) is the reference. Where it raises, RoundToFloat and Store must raise the same code;
// where it stores, both must give the same value and Store the same bytes.
TEST(FastPath, ConversionsMatchTheFloatType) {
  std::mt19937_64 gen(5);
  std::uniform_int_distribution<int> ex(-160, 160);
  std::uniform_int_distribution<uint64_t> bits;
  std::vector<Extended> values = {0.0L, -0.0L, 1.0L, -1.0L, Float::Max(), -Float::Max(),
                                  Float::MinNormal(), Float::MinNormal() / 2, 1e-300L,
                                  1.0L + std::ldexp(1.0L, -40), 1.0L + std::ldexp(3.0L, -41),
                                  1.0L + std::ldexp(1.0L, -24), 1.0L + std::ldexp(3.0L, -24),
                                  // at the ends of the range: rounding up to 2^-128, to 2^127
                                  std::ldexp(1.0L - std::ldexp(1.0L, -42), -128),
                                  std::ldexp(1.0L - std::ldexp(1.0L, -40), -128),
                                  std::ldexp(1.0L - std::ldexp(1.0L, -42), 127),
                                  Float::Max() + std::ldexp(1.0L, 126 - 40),
                                  std::ldexp(1.0L, -129), std::ldexp(1.0L, -130),
                                  std::ldexp(1.0L, -149), std::ldexp(1.0L, 1000),
                                  std::numeric_limits<Extended>::max(),
                                  std::numeric_limits<Extended>::infinity(),
                                  std::numeric_limits<Extended>::quiet_NaN(),
                                  std::numeric_limits<Extended>::denorm_min()};
  // Every binade, and numbers just either side of each power of two.
  for (int e = -1100; e <= 1100; ++e) {
    // 1 - 2^-64 and 1 + 2^-63 are the neighbours of 1 in a 64-bit mantissa. For a 40-bit mantissa,
    // 1 - 2^-41 is the tie between 1 - 2^-40 and 1, and 1 - 2^-42 lies above that tie, so it must
    // round up into the next binade.
    for (Extended f : {1.0L, 1.0L - std::ldexp(1.0L, -64), 1.0L + std::ldexp(1.0L, -63),
                       1.0L - std::ldexp(1.0L, -41), 1.0L - std::ldexp(1.0L, -42)}) {
      values.push_back(std::ldexp(f, e));
      values.push_back(-std::ldexp(f, e));
    }
  }
  for (int t = 0; t < 200000; ++t) {
    // Random 64-bit mantissas, including exact ties below the Float precision.
    uint64_t m = bits(gen) | (uint64_t{1} << 63);
    // Clears the low 24 bits and sets the highest of them, which leaves 40 bits and exactly half a
    // unit: a tie for a 40-bit mantissa.
    if (t % 4 == 0) m = (m & ~uint64_t{0xFFFFFF}) | 0x800000;
    if (t % 4 == 1) m = (m & ~uint64_t{0x1FFFFFFFFF}) | 0x1000000000;
    // The top bit of m is set, so m is in [2^63, 2^64) and v has a size from 2^e up to 2^(e+1) for
    // the drawn exponent e.
    Extended v = std::ldexp(static_cast<Extended>(m), ex(gen) - 63);
    values.push_back(t % 2 ? -v : v);
  }
  for (Extended v : values) {
    bool stored = true;
    Extended want = 0;
    try {
      want = Extended(Float(v));
    } catch (const RunTimeError& e) {
      stored = false;
      try {
        // Reaching the line after this call means that nothing was raised, which is the failure.
        // Store gets its own try block below, since this one is left at the first error.
        float_fast::RoundToFloat(v);
        ADD_FAILURE() << "no error for " << static_cast<double>(v);
      } catch (const RunTimeError& f) {
        EXPECT_EQ(f.Code(), e.Code());
      }
      try {
        Float fast;
        float_fast::Store(fast, v);
        ADD_FAILURE() << "no error for " << static_cast<double>(v);
      } catch (const RunTimeError& f) {
        EXPECT_EQ(f.Code(), e.Code());
      }
    }
    // A value that raised has no stored form to compare.
    if (!stored) continue;
    const double got = float_fast::RoundToFloat(v);
    ASSERT_EQ(static_cast<Extended>(got), want) << static_cast<double>(v);
    // The comparison above takes -0 and +0 as equal, so the sign is checked on its own.
    ASSERT_EQ(std::signbit(got), std::signbit(want)) << static_cast<double>(v);
    const Float f(want);
    ASSERT_EQ(static_cast<Extended>(float_fast::Load(f)), Extended(f));
    // The fast store packs the same bytes as a store.
    const Float direct(v);
    Float fast;
    float_fast::Store(fast, v);
    ASSERT_EQ(std::memcmp(&fast, &direct, sizeof(Float)), 0) << static_cast<double>(v);
    // Load followed by FromExact must give back the stored bytes: a loaded value is already exact,
    // so no rounding may change it.
    const Float back = float_fast::FromExact(float_fast::Load(direct));
    ASSERT_EQ(std::memcmp(&back, &direct, sizeof(Float)), 0) << static_cast<double>(v);
  }
}

// Each plain matrix has an Indirect twin with the same values, which makes the kernel take the
// virtual way. The 16 rounds cover every combination of the four flags of TripleProduct.
TEST(FastPath, ProductsAreBitIdenticalToTheVirtualWay) {
  std::mt19937 gen(99);
  // The four sizes all differ, so a mix-up of rows and columns cannot go unnoticed as it could
  // with square matrices.
  const int n1 = 13, n2 = 17, n3 = 9, n4 = 11;
  for (int flags = 0; flags < 16; ++flags) {
    const bool tx = flags & 1, ty = flags & 2, tz = flags & 4, rf = flags & 8;
    SCOPED_TRACE(flags);
    // A factor that is used transposed is created with its sizes swapped, so that the product is
    // still n1 by n4. With tx set, x is 17 by 13.
    FloatMatrix x(tx ? n2 : n1, tx ? n1 : n2), y(ty ? n3 : n2, ty ? n2 : n3),
        z(tz ? n4 : n3, tz ? n3 : n4), r(n1, n4);
    Indirect xi(x.Rows(), x.Cols()), yi(y.Rows(), y.Cols()), zi(z.Rows(), z.Cols()),
        ri(n1, n4);
    FillMixed(x, gen);
    FillMixed(y, gen);
    FillMixed(z, gen);
    CopyInto(x, xi);
    CopyInto(y, yi);
    CopyInto(z, zi);
    // Starting from 9 shows that the kernel itself writes the 0.
    int e1 = 9, e2 = 9;
    TripleProduct(x, y, z, r, n1, n2, n3, n4, tx, ty, tz, rf, e1);
    TripleProduct(xi, yi, zi, ri, n1, n2, n3, n4, tx, ty, tz, rf, e2);
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(e2, 0);
    EXPECT_TRUE(SameValues(r, ri));
  }
  FloatMatrix x(n1, n2), y(n2, n3), r(n1, n3);
  Indirect xi(n1, n2), yi(n2, n3), ri(n1, n3);
  FillMixed(x, gen);
  FillMixed(y, gen);
  CopyInto(x, xi);
  CopyInto(y, yi);
  int err;
  MatMul(x, y, r, n1, n2, n3, err);
  MatMul(xi, yi, ri, n1, n2, n3, err);
  EXPECT_TRUE(SameValues(r, ri));
  FloatVector v = MakeFloatVector(n2), w = MakeFloatVector(n1), o1 = MakeFloatVector(n2),
              o2 = MakeFloatVector(n2);
  // Most of these quotients have no exact binary form, and the power of two, from 2^0 to 2^6,
  // varies their size, so a different order of summing can show in the last bit.
  for (int j = 1; j <= n2; ++j) v[j] = std::ldexp(1.0L / (j + 2), j % 7);
  for (int j = 1; j <= n1; ++j) w[j] = std::ldexp(1.0L / (j + 5), -(j % 5));
  FloatVector m1 = MakeFloatVector(n1), m2 = MakeFloatVector(n1);
  MatVec(x, v, m1, n1, n2, err);
  MatVec(xi, v, m2, n1, n2, err);
  for (int i = 1; i <= n1; ++i) EXPECT_EQ(Extended(m1[i]), Extended(m2[i]));
  // The transposed product takes the length of the result first: x is n1 by n2, w has n1 elements
  // and the result n2.
  MatTVec(x, w, o1, n2, n1, err);
  MatTVec(xi, w, o2, n2, n1, err);
  for (int i = 1; i <= n2; ++i) EXPECT_EQ(Extended(o1[i]), Extended(o2[i]));
}

TEST(FastPath, InverseIsBitIdenticalToTheVirtualWay) {
  std::mt19937 gen(7);
  for (int n : {2, 3, 10, 37}) {
    SCOPED_TRACE(n);
    FloatMatrix a(n, n), b(n, n);
    Indirect ai(n, n), bi(n, n);
    FillMixed(a, gen);
    // The copy has to come before the calls, because InvertLU works in A and overwrites it.
    CopyInto(a, ai);
    int e1 = 9, e2 = 9;
    InvertLU(a, b, n, e1);
    InvertLU(ai, bi, n, e2);
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(e2, 0);
    EXPECT_TRUE(SameValues(b, bi));
    EXPECT_TRUE(SameValues(a, ai));  // A is left holding the same work
  }
  // A singular one leaves the same partial decomposition.
  FloatMatrix a(3, 3), b(3, 3);
  Indirect ai(3, 3), bi(3, 3);
  // Listed row by row: k = 5 goes to row 2, column 3, and holds 5. Column 2 is twice column 1, so
  // the matrix is singular.
  const Extended v[9] = {1, 2, 3, 2, 4, 5, 3, 6, 9};
  for (int k = 0; k < 9; ++k) *a.StoredElemPtr(k / 3 + 1, k % 3 + 1) = v[k];
  CopyInto(a, ai);
  int e1 = 9, e2 = 9;
  InvertLU(a, b, 3, e1);
  InvertLU(ai, bi, 3, e2);
  EXPECT_EQ(e1, 2);
  EXPECT_EQ(e2, 2);
  // Only A is compared: with error 2 there is no inverse to expect in B.
  EXPECT_TRUE(SameValues(a, ai));
}

}  // namespace
