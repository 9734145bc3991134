// What the Float field and the data-file reader accept, per build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/base/float.h"
#include "platform/base/float_traits.h"
#include "text/number_parse.h"

namespace {

// Checks which texts turn into a Float or an int32_t and which are refused, and that a refused
// Float text leaves the caller's variable alone. Entry tables go through CheckEntries, which calls
// ConvertFloatEntry for a row and compares both the verdict and the value. ConvertFileFloat is
// tested apart because its rules differ: it takes at most one sign but accepts longer texts.
// KARVO_FLOAT_SIZE selects the range and rounding cases, since limits and expected values depend
// on whether a Float has 4, 6 or 8 bytes.
struct EntryCase {
  const char* typed;
  bool accepted;
  Extended value;  // when accepted
};

void CheckEntries(const EntryCase* begin, const EntryCase* end) {
  for (const EntryCase* c = begin; c != end; ++c) {
    // 12345 is exact in each build and is not a value of the tables, so a write by a refused entry
    // shows up below.
    Float v = 12345;
    const bool ok = ConvertFloatEntry(c->typed, v);
    EXPECT_EQ(ok, c->accepted) << '"' << c->typed << '"';
    if (ok && c->accepted) {
      // The expected value passes through Float as well, so both sides carry the same rounding:
      // 3.4E38 is compared as this build stores it, not as the extended literal.
      EXPECT_EQ(Extended(v), Extended(Float(c->value))) << '"' << c->typed << '"';
    } else {
      EXPECT_EQ(Extended(v), 12345) << "refused entry changed the value: " << c->typed;
    }
  }
}

TEST(FloatEntry, SignsBlanksExponentsAndForms) {
  // Leading signs and blanks are stripped and two minus signs cancel, so "- -5" gives 5. An
  // exponent may have four digits but not five, leading zeros included: "1E+0012" passes and
  // "1E+00012" does not. "0E0" is refused although "0" and "0.0" pass.
  const EntryCase cases[] = {
      {"- -5", true, 5},          {"+  7", true, 7},         {"-1.5E3", true, -1500},
      {"1E5", true, 100000},      {"1e5", true, 100000},     {"2.5e-1", true, 0.25L},
      {"0", true, 0},             {"0.0", true, 0},          {"0E0", false, 0},
      {"1E+00012", false, 0},     {"1E+0012", true, 1E12L},  {"1E99999", false, 0},
      {"1E-4933", false, 0},      {".5", true, 0.5L},        {"5.", true, 5},
      {"  3  ", true, 3},         {"-", false, 0},           {"", false, 0},
      {"1 2", false, 0},          {"1.5.2", false, 0},       {"1E", false, 0},
      {"E5", false, 0},           {"1E+", false, 0},         {"1,5", false, 0},
      {"inf", false, 0},          {"nan", false, 0},         {"INF", false, 0},
      {"0x1p3", false, 0},        {"1E5x", false, 0},        {"5-", false, 0},
  };
  CheckEntries(std::begin(cases), std::end(cases));
}

TEST(FloatEntry, ThirtyCharactersAreRefusedUnlessSignsWereRemoved) {
  const std::string thirty_digits(30, '1');
  Float v = 1;
  EXPECT_FALSE(ConvertFloatEntry(thirty_digits, v));
  // The length decides, not the value: 29 zeros and a 1 make 30 characters, so even a plain 1 is
  // refused.
  EXPECT_FALSE(ConvertFloatEntry(std::string(29, '0') + "1", v));
  // Also 30 characters, but the 29 minus signs are removed and no longer count. 29 is odd, so the
  // result is negative.
  EXPECT_TRUE(ConvertFloatEntry(std::string(29, '-') + "5", v));
  EXPECT_EQ(Extended(v), -5);
  // The 28 blanks in front go together with the sign, which leaves just "5" to convert.
  EXPECT_TRUE(ConvertFloatEntry(std::string(28, ' ') + "-5", v));
  EXPECT_EQ(Extended(v), -5);
}

TEST(FloatEntry, MantissaLengthOfTheBuild) {
  const int L = kFloat.mantissa_length;  // 8, 12, 16
  Float v = 0;
  EXPECT_TRUE(ConvertFloatEntry(std::string(static_cast<size_t>(L - 1), '9'), v));
  // L - 1 nines are still exact in the binary format (for L = 8, 9999999 is below 2^24), so the
  // comparison needs no tolerance.
  EXPECT_EQ(Extended(v), std::pow(10.0L, L - 1) - 1);
  EXPECT_FALSE(ConvertFloatEntry(std::string(static_cast<size_t>(L), '9'), v));
  // With the point the mantissa may hold L characters, one more than without.
  const std::string with_point = "1." + std::string(static_cast<size_t>(L - 2), '2');
  // For L = 8 this is "1.222222", eight characters with the point; the extra digit on the next
  // line makes nine.
  EXPECT_TRUE(ConvertFloatEntry(with_point, v));
  EXPECT_FALSE(ConvertFloatEntry(with_point + "2", v));
  // The limit is on the mantissa: an exponent may follow.
  EXPECT_TRUE(ConvertFloatEntry(with_point + "E-3", v));
  // Signs removed in front do not count.
  EXPECT_TRUE(ConvertFloatEntry("-" + with_point, v));
#if KARVO_FLOAT_SIZE == 6
  EXPECT_TRUE(ConvertFloatEntry("12345678901", v));
  EXPECT_FALSE(ConvertFloatEntry("123456789012", v));
  EXPECT_TRUE(ConvertFloatEntry("1.2345678901", v));
#endif
}

TEST(FloatEntry, RangeLimitsOfTheBuild) {
#if KARVO_FLOAT_SIZE == 4
  // The smallest 4-byte value is 2^-149, about 1.4013E-45. 1.5E-45 lies above it and passes;
  // 1.4E-45 lies just below and is refused, although rounding to nearest would give that smallest
  // value. 1E-40 shows that subnormal results are accepted.
  const EntryCase cases[] = {
      {"3.4E38", true, 3.4E38L},  {"-3.4E38", true, -3.4E38L}, {"3.5E38", false, 0},
      {"1.5E-45", true, 1.5E-45L}, {"1.4E-45", false, 0},     {"1E-40", true, 1E-40L},
  };
#elif KARVO_FLOAT_SIZE == 6
  // 2.9E-39 lies below the 6-byte format's smallest value 2^-128 = 2.9387E-39,
  // where it would silently become 0: it is refused with the values below it.
  const EntryCase cases[] = {
      {"1.6E38", true, 1.6E38L},  {"1.7E38", true, 1.7E38L},  {"1.8E38", false, 0},
      {"3E-39", true, 3E-39L},    {"2.8E-39", false, 0},      {"2.9E-39", false, 0},
      {"2.94E-39", true, 2.94E-39L},
  };
#else
  // The same edge for 8 bytes: 2^-1074 is about 4.94E-324, so 5E-324 passes and 4.9E-324 does not.
  const EntryCase cases[] = {
      {"1.7E308", true, 1.7E308L}, {"1.8E308", false, 0},   {"5E-324", true, 5E-324L},
      {"4.9E-324", false, 0},      {"1E-310", true, 1E-310L}, {"1E38", true, 1E38L},
  };
#endif
  CheckEntries(std::begin(cases), std::end(cases));
}

TEST(FloatEntry, ValuesAreRoundedCorrectlyToTheBuild) {
  Float v = 0;
  ASSERT_TRUE(ConvertFloatEntry("0.1", v));
#if KARVO_FLOAT_SIZE == 4
  EXPECT_EQ(Extended(v), Extended(0.1f));
#elif KARVO_FLOAT_SIZE == 8
  EXPECT_EQ(Extended(v), Extended(0.1));
#else
  // 0.1 to 40 significant bits: 0x1.999999999Ap-4 (rounded up).
  EXPECT_EQ(Extended(v), 0x1.999999999Ap-4L);
#endif
}

#if KARVO_FLOAT_SIZE == 6
TEST(FileFloat, SixByteRoundingIsDecidedOnTheExactDecimal) {
  // 1 + 2^-40 is halfway between 1 and 1 + 2^-39. A decimal a hair above it
  // (by 2^-70) rounds to nearest 64-bit extended exactly onto the halfway
  // point; rounding that again to 40 bits would wrongly give 1.
  // Exact decimals: 2^-40 = 9.094947017729282379150390625E-13,
  // 2^-70 = 8.470329472543003390683225006796419620513916015625E-22.
  const std::string above = "1.0000000000009094947026199611851693394015683225006796419620513916015625";
  // This one lies 2^-70 under the halfway point, so 1 is the nearer neighbour.
  const std::string below = "1.0000000000009094947009258952906607387234316774993203580379486083984375";
  const std::string tie = "1.0000000000009094947017729282379150390625";
  Float v = 0;
  ASSERT_TRUE(ConvertFileFloat(above, v));
  EXPECT_EQ(Extended(v), 1 + std::ldexp(1.0L, -39));
  ASSERT_TRUE(ConvertFileFloat(below, v));
  EXPECT_EQ(Extended(v), 1);
  ASSERT_TRUE(ConvertFileFloat(tie, v));
  EXPECT_EQ(Extended(v), 1);  // ties to even
}
#endif

// Zero with an exponent passes here, unlike in the entry field. "1e400" is refused in each build,
// as even the 8-byte format ends near 1.8E308.
TEST(FileFloat, OneSignAnyLengthValuesInRange) {
  struct Case {
    const char* token;
    bool ok;
    Extended value;
  } cases[] = {
      {"-1.5", true, -1.5L}, {"+2", true, 2},         {"0E0", true, 0},        {"-0", true, 0},
      {"1.5abc", false, 0},  {"--1", false, 0},       {"+-1", false, 0},       {"inf", false, 0},
      {"nan", false, 0},     {"1E-99999", false, 0},  {"1E99999", false, 0},   {"0x10", false, 0},
      {"1e400", false, 0},   {"", false, 0},          {"0.000000000000000000000000000125", true, 1.25E-28L},
  };
  for (const Case& c : cases) {
    // 7 must still be there after a refusal; the last comparison in the loop relies on it.
    Float v = 7;
    const bool ok = ConvertFileFloat(c.token, v);
    EXPECT_EQ(ok, c.ok) << c.token;
    EXPECT_EQ(Extended(v), ok ? Extended(Float(c.value)) : 7) << c.token;
  }
}

// The last argument tells whether blanks around the number are tolerated: " 12 " passes with true,
// " 12" fails with false. A blank between digits fails even with true.
TEST(Int32Text, DecimalOnly) {
  int32_t v = 0;
  EXPECT_TRUE(ConvertInt32("32767", v, false));
  EXPECT_EQ(v, 32767);
  EXPECT_TRUE(ConvertInt32("-32768", v, false));
  EXPECT_EQ(v, -32768);
  EXPECT_TRUE(ConvertInt32(" 12 ", v, true));
  EXPECT_EQ(v, 12);
  EXPECT_FALSE(ConvertInt32(" 12", v, false));
  EXPECT_FALSE(ConvertInt32("1 2", v, true));
  EXPECT_FALSE(ConvertInt32("$1F", v, true));
  EXPECT_FALSE(ConvertInt32("", v, true));
  EXPECT_FALSE(ConvertInt32("-", v, true));
  EXPECT_TRUE(ConvertInt32("-2147483648", v, false));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(ConvertInt32("2147483648", v, false));
  // This number exceeds 64 bits too, so converting through a wider integer and then checking the
  // 32-bit range would not be enough by itself.
  EXPECT_FALSE(ConvertInt32("99999999999999999999", v, false));
}

}  // namespace
