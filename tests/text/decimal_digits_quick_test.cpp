// The quick decimal digits of a value against its exact decimal expansion:
// wherever the quick way decides, the digits and the exponent must be the
// exact ones, rounded halves away from zero; RoundedDecimalDigits must always
// answer as the exact way. The values come from a fixed-seed generator:
// random 64-bit significands over the whole reach of the quick way, the
// values of the build's Float, powers of ten and their neighbours, and values
// whose exact expansion ends in a 5 just behind the digits asked for (ties).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/base/float.h"
#include "platform/base/float_traits.h"
#include "text/exact_decimal.h"

namespace {

struct Tally {
  int values = 0;
  int quick = 0;
};

void Check(Extended x, int digits, Tally& tally) {
  ++tally.values;
  std::string exact, either, quick;
  int exact_exp = 0, either_exp = 0, quick_exp = 0;
  decimal_digits::Exact(x, digits, exact, exact_exp);
  RoundedDecimalDigits(x, digits, either, either_exp);
  ASSERT_EQ(either, exact) << static_cast<double>(x) << " to " << digits;
  ASSERT_EQ(either_exp, exact_exp) << static_cast<double>(x) << " to " << digits;
  if (decimal_digits::Quick(x, digits, quick, quick_exp)) {
    ++tally.quick;
    ASSERT_EQ(quick, exact) << static_cast<double>(x) << " to " << digits;
    ASSERT_EQ(quick_exp, exact_exp) << static_cast<double>(x) << " to " << digits;
  }
}

Extended RandomExtended(std::mt19937_64& rng, int min_exp2, int max_exp2) {
  const uint64_t m = rng() | (uint64_t{1} << 63);
  const int e = min_exp2 + static_cast<int>(rng() % static_cast<uint64_t>(max_exp2 - min_exp2 + 1));
  const Extended x = std::ldexp(static_cast<Extended>(m), e - 64);
  return rng() % 2 ? -x : x;
}

TEST(DecimalDigitsQuick, RandomExtendedValues) {
  std::mt19937_64 rng(11);
  Tally tally;
  for (int k = 0; k < 100000; ++k) {
    const Extended x = RandomExtended(rng, -1150, 1150);
    Check(x, 1 + static_cast<int>(rng() % 19), tally);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(tally.quick, tally.values * 3 / 4);
}

TEST(DecimalDigitsQuick, TheBuildsFloatsAtEveryWidthTheProgramWrites) {
  std::mt19937_64 rng(12);
  Tally tally;
  const int lo = std::ilogb(static_cast<double>(kFloat.min_normal)) - (kFloatSize == 6 ? 0 : 30);
  const int hi = std::ilogb(static_cast<double>(kFloat.max_value));
  for (int k = 0; k < 60000; ++k) {
    Extended x = RandomExtended(rng, lo, hi);
    if (std::fabs(x) > kFloat.max_value) continue;
    x = Extended(Float(x));
    // W - 8 digits for W = 11 ("covars.dat"), 15, 19 and 23.
    for (const int digits : {3, 7, 11, 15}) Check(x, digits, tally);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(tally.quick, tally.values * 9 / 10);
}

TEST(DecimalDigitsQuick, PowersOfTenAndTheirNeighbours) {
  Tally tally;
  for (int e = -330; e <= 330; ++e) {
    const Extended p = std::pow(10.0L, e);  // near 10^e is all it needs to be
    for (const Extended x : {p, std::nextafter(p, 0.0L), std::nextafter(p, HUGE_VALL), p * (1 - 1e-17L),
                             p * (1 + 1e-17L), p * 9.995L, p * 9.9999999999999999L, p * 0.5L}) {
      for (int digits = 1; digits <= 18; ++digits) Check(x, digits, tally);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(DecimalDigitsQuick, TiesAndValuesAHairFromThem) {
  // m / 2^q has an exact expansion of q digits behind the point, ending in 5:
  // rounded to one digit fewer it is a tie.
  std::mt19937_64 rng(13);
  Tally tally;
  for (int k = 0; k < 40000; ++k) {
    const int q = 1 + static_cast<int>(rng() % 24);
    const Extended x = std::ldexp(static_cast<Extended>(rng() % (uint64_t{1} << 30) | 1), -q);
    const Extended scaled = x * std::pow(10.0L, static_cast<int>(rng() % 21) - 10);
    for (const Extended v : {x, std::nextafter(x, 0.0L), std::nextafter(x, HUGE_VALL), scaled}) {
      for (int digits = 1; digits <= 17; ++digits) Check(v, digits, tally);
    }
    if (HasFatalFailure()) return;
  }
  // Hand-checked ties, halves away from zero: 0.125 to two digits is 0.13,
  // 2.5 to one digit 3, -9.5 to one digit carries to 1E1.
  std::string d;
  int e = 0;
  RoundedDecimalDigits(0.125L, 2, d, e);
  EXPECT_EQ(d + "E" + std::to_string(e), "13E-1");
  RoundedDecimalDigits(2.5L, 1, d, e);
  EXPECT_EQ(d + "E" + std::to_string(e), "3E0");
  RoundedDecimalDigits(-9.5L, 1, d, e);
  EXPECT_EQ(d + "E" + std::to_string(e), "1E1");
}

}  // namespace
