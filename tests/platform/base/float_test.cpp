// The stored type: rounding, range and the store checks of each build.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/float.h"
#include "platform/base/float_traits.h"

namespace {

// The size has to be exact, without padding: a 6-byte Float must not grow to 8.
TEST(Float, SizeMatchesBuild) { EXPECT_EQ(sizeof(Float), static_cast<size_t>(KARVO_FLOAT_SIZE)); }

TEST(Float, SmallIntegersAndBinaryFractionsAreExact) {
  for (Extended v : {0.0L, 1.0L, -1.0L, 0.5L, 3.25L, -1024.0L, 12345.0L}) {
    Float f = v;
    EXPECT_EQ(Extended(f), v);
  }
}

TEST(Float, OverflowingStoreIsRunTimeError205) {
  try {
    // The conversion to Float makes the check, so initialising f is enough to raise the error.
    Float f = kFloat.max_value * 2.0L;
    (void)f;
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Code(), 205);
  }
}

TEST(Float, NanStoreIsRunTimeError207) {
  try {
    // A NaN has its own code, distinct from the 205 of a value that is too large.
    Float f = std::nanl("");
    (void)f;
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Code(), 207);
  }
}

TEST(Float, MixedArithmeticHappensInExtended) {
  Float a = 3.0L;
  // 3 * 2 + 1 is formed in Extended and stored once. The comparisons below take the integer on
  // either side.
  Float b = a * 2 + 1;
  EXPECT_EQ(Extended(b), 7.0L);
  b += a;
  EXPECT_EQ(Extended(b), 10.0L);
  EXPECT_TRUE(b > 9);
  EXPECT_TRUE(2 < b);
}

#if KARVO_FLOAT_SIZE == 6
// 48-bit real: 40 significant bits, ties to even, range 2^-128 .. (2-2^-39) 2^126.
TEST(Real48, RoundsToFortyBitsTiesToEven) {
  const Extended one = 1.0L;
  // The last of the 40 bits for values from 1 up to 2: the leading bit stands for 2^0, the
  // fortieth for 2^-39.
  const Extended ulp = std::ldexp(1.0L, -39);
  EXPECT_EQ(Extended(Float(one + ulp)), one + ulp);
  EXPECT_EQ(Extended(Float(one + ulp / 2)), one);            // tie, even stays
  EXPECT_EQ(Extended(Float(one + 3 * ulp / 2)), one + 2 * ulp);  // tie, rounds up to even
  EXPECT_EQ(Extended(Float(one + ulp * 0.51L)), one + ulp);
  // Carry out of the significand bumps the exponent.
  EXPECT_EQ(Extended(Float(2.0L - ulp / 4)), 2.0L);
}

TEST(Real48, RangeLimits) {
  // The decimal constants have eleven digits, so the tolerance is one unit of their last digit.
  EXPECT_NEAR(static_cast<double>(Float::Max()), 1.7014118346e38, 1e28);
  EXPECT_NEAR(static_cast<double>(Float::MinNormal()), 2.9387358771e-39, 1e-48);
  EXPECT_EQ(Extended(Float(Float::Max())), Float::Max());
  EXPECT_EQ(Extended(Float(Float::MinNormal())), Float::MinNormal());
  EXPECT_EQ(Extended(Float(Float::MinNormal() / 2)), 0.0L);  // no subnormals
  EXPECT_EQ(Extended(Float(-Float::MinNormal() / 3)), 0.0L);
  // Max is 2^127 - 2^87, so 2^127 is the first power of two beyond the range.
  EXPECT_THROW(Float(std::ldexp(1.0L, 127)), RunTimeError);
  EXPECT_THROW(Float(std::numeric_limits<Extended>::infinity()), RunTimeError);
}

TEST(Real48, DecimalValueKeepsElevenDigits) {
  Float f = 0.1L;
  // 0.1 lies between 2^-4 and 2^-3, where rounding to 40 bits is off by at most 2^-44, about
  // 5.7e-14. It has no finite binary form, so it differs from the longer Extended value, while
  // -2.5 is exact.
  EXPECT_NEAR(static_cast<double>(Extended(f)), 0.1, 1e-12);
  EXPECT_NE(Extended(f), 0.1L);
  EXPECT_EQ(Extended(Float(-2.5L)), -2.5L);
}
#endif

}  // namespace
