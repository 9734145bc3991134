// Texts rounded to the precision of an uncertainty or of a change.
#include <gtest/gtest.h>

#include "text/uncertainty_format.h"

namespace {

struct DecadeCase {
  Extended x;
  int k;
  const char* text;
};

// Cases worked by hand from the rounding rules: n = max(2, min(MaxDigits, E-K+1))
// digits, exponent 0 and fixed forms end in four blanks.
TEST(FormatToDecade, Table) {
  const DecadeCase cases[] = {
      {1234.5678L, -2, " 1.23457E+3 "},
      {12.345L, -1, " 12.3    "},
      {0.012345L, -4, " 0.0123    "},
      {150, 2, " 1.5E+2 "},
      {0, -5, " 0.00000    "},
      {0.5L, 3, " 0.50    "},
      {9.96L, 0, " 10.    "},
      {-12.345L, -1, "-12.3    "},
      {123.456L, -1, " 123.5    "},  // E = 2 with four digits: fixed
      {0.00012345L, -6, " 1.23E-4 "},  // exponents from -4 down stay scientific
      {2.5L, -1, " 2.5    "},
      {1.25E-12L, -14, " 1.25E-12"},
  };
  for (const DecadeCase& c : cases) {
    EXPECT_EQ(FormatToDecade(Float(c.x), c.k), c.text) << static_cast<double>(c.x) << " k=" << c.k;
  }
}

TEST(FormatToDecade, NeverMoreThanMaxDigits) {
#if KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(FormatToDecade(Float(1234.5678L), -30), " 1.2345678000E+3 ");
#elif KARVO_FLOAT_SIZE == 8
  EXPECT_EQ(FormatToDecade(Float(1234.5678L), -30), " 1.23456780000000E+3 ");
#else
  EXPECT_EQ(FormatToDecade(Float(1234.5678L), -30), " 1.234568E+3 ");
#endif
}

struct ChangeCase {
  Extended x, ref;
  const char* text;
};

// References that are exact binary fractions, so the stored reference has
// the same decimal exponent in every build.
TEST(FormatByChange, Table) {
  const ChangeCase cases[] = {
      {123.456L, 0.0078125L, "123.46"},       // 2^-7: KR = -3, two decimals
      {123.456L, 0.5L, "123."},
      {123456.7L, 0.5L, " 1.23457E+5 "},
      {11.866353L, 0.0001220703125L, "11.866"},  // 2^-13: KR = -4
      {-0.25L, 0.00390625L, "-0.25"},
      {1234.5L, 1, "1235."},  // the fixed text rounds a 5 away from zero
  };
  for (const ChangeCase& c : cases) {
    EXPECT_EQ(FormatByChange(Float(c.x), Float(c.ref)), c.text) << static_cast<double>(c.x);
  }
}

TEST(FormatByChange, ZeroReferenceShowsMaxDigits) {
#if KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(FormatByChange(Float(1.2345L), Float(0)), "1.2345000000");
#elif KARVO_FLOAT_SIZE == 8
  EXPECT_EQ(FormatByChange(Float(1.2345L), Float(0)), "1.23450000000000");
#else
  EXPECT_EQ(FormatByChange(Float(1.2345L), Float(0)), "1.234500");
#endif
}

TEST(FormatValueAndUncertainty, DecadeIsTheRoundedLogarithm) {
  // log10(0.04) = -1.40 rounds to -1 (tenths); log10(0.03) = -1.52 to -2.
  EXPECT_EQ(FormatValueAndUncertainty(Float(5.4799L), Float(0.29497L), Float(0.04L), Float(0.03L)).value, " 5.5    ");
  EXPECT_EQ(FormatValueAndUncertainty(Float(5.4799L), Float(0.29497L), Float(0.04L), Float(0.03L)).uncertainty,
            " 0.29    ");
}

// A 5 in the first dropped digit rounds away from zero in every form; the
// values are exact binary fractions, so the tie is exact in every build.
TEST(Rounding, TiesGoAwayFromZero) {
  EXPECT_EQ(FormatToDecade(Float(0.125L), -2), " 0.13    ");
  EXPECT_EQ(FormatToDecade(Float(-0.125L), -2), "-0.13    ");
  EXPECT_EQ(FormatToDecade(Float(1.125L), -2), " 1.13    ");
  EXPECT_EQ(FormatToDecade(Float(1234.5L), 0), " 1.235E+3 ");
  EXPECT_EQ(FormatToDecade(Float(-1234.5L), 0), "-1.235E+3 ");
  EXPECT_EQ(FormatByChange(Float(0.125L), Float(0.0078125L)), "0.13");
  EXPECT_EQ(FormatByChange(Float(-0.125L), Float(0.0078125L)), "-0.13");
  EXPECT_EQ(FormatByChange(Float(12345), Float(1)), " 1.235E+4 ");
  EXPECT_EQ(FormatByChange(Float(2.5L), Float(1)), "3.");
}

// The decimal reference 0.01 as each build stores it: just below 0.01 in the
// 4-byte float (exponent -3, two decimals), just above in the others
// (exponent -2, one decimal).
TEST(FormatByChange, DecimalReferencePerBuild) {
#if KARVO_FLOAT_SIZE == 4
  EXPECT_EQ(FormatByChange(Float(123.456L), Float(0.01L)), "123.46");
#else
  EXPECT_EQ(FormatByChange(Float(123.456L), Float(0.01L)), "123.5");
#endif
}

// A zero reference: the decade of SmallestFloat (-45, -39, -323), so
// MaxDigits digits in every build.
TEST(FormatValueAndUncertainty, ZeroReferencePerBuild) {
  const auto t = FormatValueAndUncertainty(Float(2.5L), Float(0.5L), Float(0), Float(0));
#if KARVO_FLOAT_SIZE == 4
  EXPECT_EQ(t.value, " 2.500000    ");
  EXPECT_EQ(t.uncertainty, " 0.5000000    ");
#elif KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(t.value, " 2.5000000000    ");
  EXPECT_EQ(t.uncertainty, " 0.50000000000    ");
#else
  EXPECT_EQ(t.value, " 2.50000000000000    ");
  EXPECT_EQ(t.uncertainty, " 0.500000000000000    ");
#endif
}

TEST(FixedText, RoundsFromTheExactValue) {
  EXPECT_EQ(FixedText(0.125L, 2), "0.13");   // exact tie, away from zero
  EXPECT_EQ(FixedText(-0.125L, 2), "-0.13");
  EXPECT_EQ(FixedText(0.1L, 0), "0");
  EXPECT_EQ(FixedText(0.5L, 0), "1");
  EXPECT_EQ(FixedText(0.004L, 2), "0.00");
  EXPECT_EQ(FixedText(9.996L, 2), "10.00");
  EXPECT_EQ(FixedText(0, 3), "0.000");
  EXPECT_EQ(FixedText(1234.5L, 0), "1235");
}

}  // namespace
