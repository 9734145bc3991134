// The derivative step's fifth root: exact where the root is exact, within a
// few units of the last place elsewhere (checked by raising it to the fifth
// power in extended precision), over the whole range of extended values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "engine/fifth_root.h"

namespace {

// y^5 with y of at most 12 significant bits is exact in the 64-bit mantissa,
// so the root of it must be y itself.
TEST(FifthRootTest, IsExactForFifthPowersOfShortValues) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    const Extended y = std::ldexp(static_cast<Extended>(2048 + rng() % 2048), static_cast<int>(rng() % 1600) - 800);
    ASSERT_EQ(FifthRoot(y * y * y * y * y), y) << static_cast<double>(y);
  }
  EXPECT_EQ(FifthRoot(32.0L), 2.0L);
  EXPECT_EQ(FifthRoot(1.0L), 1.0L);
  EXPECT_EQ(FifthRoot(0.03125L), 0.5L);
  EXPECT_EQ(FifthRoot(243.0L), 3.0L);
}

// For any t: |y^5 / t - 1| within 16 units of 2^-64 (1.5 units of the last
// place in y give 7.5, the four products 4 more).
TEST(FifthRootTest, RaisedToTheFifthGivesTheArgumentBack) {
  std::mt19937_64 rng(7);
  const Extended unit = std::ldexp(1.0L, -64);
  for (int i = 0; i < 200000; ++i) {
    const Extended m = 1.0L + static_cast<Extended>(rng() >> 1) * std::ldexp(1.0L, -63);
    const Extended t = std::ldexp(m, static_cast<int>(rng() % 32000) - 16000);
    const Extended y = FifthRoot(t);
    const Extended y5 = y * y * y * y * y;
    ASSERT_LE(std::fabs(y5 / t - 1.0L), 16 * unit) << static_cast<double>(m) << " 2^" << i;
  }
}

TEST(FifthRootTest, ReachesTheEndsOfTheExtendedRange) {
  using limits = std::numeric_limits<Extended>;
  for (const Extended t : {limits::denorm_min(), limits::min(), limits::max(), 1E-4000L, 1E4000L}) {
    const Extended y = FifthRoot(t);
    EXPECT_TRUE(std::isfinite(y) && y > 0) << static_cast<double>(y);
    // y^5 of the largest values overflows: compare y^5 / t as (y / t^0.2)^5
    // through y^2 y^3 scaled by powers of two instead.
    int e = 0;
    const Extended m = std::frexp(t, &e);
    const Extended z = std::ldexp(y, -(e - e % 5) / 5);
    EXPECT_NEAR(static_cast<double>(z * z * z * z * z / std::ldexp(m, e % 5)), 1.0, 1E-17);
  }
  EXPECT_EQ(FifthRoot(0.0L), 0.0L);
  EXPECT_EQ(FifthRoot(limits::infinity()), limits::infinity());
  EXPECT_TRUE(std::isnan(FifthRoot(limits::quiet_NaN())));
}

// The roots taken several at a time have the bits of the roots one by one,
// whatever mixes with the plain values in a group (zeros, negatives, the
// infinities, NaN, values below the normal range) and at every count.
TEST(FifthRootTest, SeveralAtOnceGiveTheBitsOfOneByOne) {
  using limits = std::numeric_limits<Extended>;
  std::mt19937_64 rng(11);
  const Extended odd[] = {0.0L, -0.0L, -3.0L, limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
                          limits::denorm_min(), limits::min() / 3, limits::max(), limits::min()};
  std::vector<Extended> t;
  for (int i = 0; i < 4000; ++i) {
    if (rng() % 7 == 0) {
      t.push_back(odd[rng() % std::size(odd)]);
    } else {
      const Extended m = 1.0L + static_cast<Extended>(rng() >> 1) * std::ldexp(1.0L, -63);
      t.push_back(std::ldexp(m, static_cast<int>(rng() % 32000) - 16000));
    }
  }
  for (int n = 0; n <= 17; ++n) {
    for (size_t from = 0; from + static_cast<size_t>(n) <= t.size(); from += static_cast<size_t>(n) + 1) {
      Extended out[17];
      FifthRoots(&t[from], out, n);
      for (int i = 0; i < n; ++i) {
        const Extended one = FifthRoot(t[from + static_cast<size_t>(i)]);
        ASSERT_EQ(std::memcmp(&out[i], &one, 10), 0) << "n " << n << " at " << from + static_cast<size_t>(i);
      }
    }
  }
  // In place, as the derivatives take them.
  std::vector<Extended> in_place(t.begin(), t.begin() + 16);
  FifthRoots(in_place.data(), in_place.data(), 16);
  for (size_t i = 0; i < 16; ++i) {
    const Extended one = FifthRoot(t[i]);
    EXPECT_EQ(std::memcmp(&in_place[i], &one, 10), 0) << i;
  }
}

}  // namespace
