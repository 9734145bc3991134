// The scientific, compact and data-file number texts of each build.
// Expected digits: exact decimal values of the binary numbers (computed with
// Python's decimal/fractions modules), rounded half away from zero by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/base/float.h"
#include "platform/base/float_traits.h"
#include "text/number_text.h"

namespace {

// Compares number texts with expected strings character for character, blanks included. The digits
// depend on the Float size, so many expectations carry one string per build and Pick returns the
// one for KARVO_FLOAT_SIZE. ScientificText works to a given field width, while CompactText drops
// trailing zeros. The data-file pair works in two steps: MeasureFloat reports how many mantissa
// and exponent characters a value needs, and WriteFloatAligned takes such widths, the widest of a
// column, to line the values up.
const char* Pick(const char* f4, const char* f6, const char* f8) {
#if KARVO_FLOAT_SIZE == 4
  (void)f6, (void)f8;
  return f4;
#elif KARVO_FLOAT_SIZE == 6
  (void)f4, (void)f8;
  return f6;
#else
  (void)f4, (void)f6;
  return f8;
#endif
}

struct SciCase {
  Extended value;
  const char* f4;
  const char* f6;
  const char* f8;
};

TEST(ScientificText, FieldWidthIsTwiceTheSizePlusSeven) {
  // The sign place, the point and the six characters of "E+0003" take 8, which leaves 2 * size - 1
  // digits: 7, 11 or 15 for 4, 6 or 8 bytes.
  EXPECT_EQ(FloatFieldWidth(), 2 * kFloatSize + 7);
}

TEST(ScientificText, DigitsOfExactValuesInTheBuildsFieldWidth) {
  const SciCase cases[] = {
      {1200, " 1.200000E+0003", " 1.2000000000E+0003", " 1.20000000000000E+0003"},
      {-0.25L, "-2.500000E-0001", "-2.5000000000E-0001", "-2.50000000000000E-0001"},
      // Float's nearest value to 1.3 is 1.2999999523162841796875: its 7-digit
      // form carries through all the nines.
      {10905190.0L / 8388608.0L, " 1.300000E+0000", " 1.2999999523E+0000", " 1.29999995231628E+0000"},
      // float 0.1 = 13421773 / 2^27 = 0.100000001490116119384765625
      {13421773.0L / 134217728.0L, " 1.000000E-0001", " 1.0000000149E-0001", " 1.00000001490116E-0001"},
      {std::ldexp(1.0L, -20), " 9.536743E-0007", " 9.5367431641E-0007", " 9.53674316406250E-0007"},
      {std::ldexp(3.0L, 100), " 3.802952E+0030", " 3.8029518007E+0030", " 3.80295180068469E+0030"},
      {std::ldexp(1.0L, -126), " 1.175494E-0038", " 1.1754943508E-0038", " 1.17549435082229E-0038"},
      {0, " 0.000000E+0000", " 0.0000000000E+0000", " 0.00000000000000E+0000"},
      {-0.0L, " 0.000000E+0000", " 0.0000000000E+0000", " 0.00000000000000E+0000"},
  };
  for (const SciCase& c : cases) {
    // The table values are exact in all three formats, so this conversion loses nothing and the
    // strings differ only in how many digits they show.
    const Float f = c.value;
    EXPECT_EQ(ScientificText(f, FloatFieldWidth()), Pick(c.f4, c.f6, c.f8)) << double(c.value);
  }
}

TEST(ScientificText, ExactTiesRoundAwayFromZero) {
  // Each value is exact in its build and its first dropped digits are exactly
  // "5": round-half-even (printf's rule) would give ...566 / ...906 / ...346.
#if KARVO_FLOAT_SIZE == 4
  EXPECT_EQ(ScientificText(Float(12345665.0L), 15), " 1.234567E+0007");
  EXPECT_EQ(ScientificText(Float(-12345665.0L), 15), "-1.234567E+0007");
#elif KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(ScientificText(Float(123456789065.0L), 19), " 1.2345678907E+0011");
#else
  // The value is below 2^53, so all 16 digits are stored exactly and the dropped one is a true 5.
  EXPECT_EQ(ScientificText(Float(1234567890123465.0L), 23), " 1.23456789012347E+0015");
#endif
  // Three significant digits (a field of 11): 1.125 and 0.0625 are exact ties.
  EXPECT_EQ(ScientificText(1.125L, 11), " 1.13E+0000");
  EXPECT_EQ(ScientificText(-0.0625L, 11), "-6.25E-0002");
  EXPECT_EQ(ScientificText(9.995L, 11), " 9.99E+0000");  // 9.99499999... in binary
  // Rounding to three digits carries 9.9951 up to 10.0, so the mantissa becomes 1.00 and the
  // exponent rises to 1.
  EXPECT_EQ(ScientificText(9.9951L, 11), " 1.00E+0001");
}

TEST(ScientificText, RangeLimitsOfTheBuild) {
#if KARVO_FLOAT_SIZE == 4
  EXPECT_EQ(ScientificText(Float(kFloat.max_value), 15), " 3.402823E+0038");
  EXPECT_EQ(ScientificText(Float(std::ldexp(1.0L, -149)), 15), " 1.401298E-0045");
#elif KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(ScientificText(Float(kFloat.max_value), 19), " 1.7014118346E+0038");
  EXPECT_EQ(ScientificText(Float(kFloat.min_normal), 19), " 2.9387358771E-0039");
#else
  EXPECT_EQ(ScientificText(Float(kFloat.max_value), 23), " 1.79769313486232E+0308");
  EXPECT_EQ(ScientificText(Float(std::ldexp(1.0L, -1074)), 23), " 4.94065645841247E-0324");
#endif
}

TEST(ScientificText, NarrowFieldsKeepTwoDigitsAndWideOnesArePadded) {
  // Nine less the 8 fixed characters leaves one digit, but two are kept, so the text has 10
  // characters and overruns the field.
  EXPECT_EQ(ScientificText(1500, 9), " 1.5E+0003");
  EXPECT_EQ(ScientificText(1500, 11), " 1.50E+0003");
  EXPECT_EQ(ScientificText(0.000123L, 11), " 1.23E-0004");
}

TEST(CompactText, ExamplesOfTheDialogs) {
  EXPECT_EQ(CompactText(1.5L), " 1.5");
  // Trailing zeros go but one decimal stays. The exponent loses its leading zeros, and an exponent
  // of 0 is left out, as in " 1.5".
  EXPECT_EQ(CompactText(1200), " 1.2E+3");
  EXPECT_EQ(CompactText(Float(-0.00025L)), "-2.5E-4");
  EXPECT_EQ(CompactText(0), " 0.0");
  EXPECT_EQ(CompactText(-0.0L), " 0.0");
  EXPECT_EQ(CompactText(100), " 1.0E+2");
  EXPECT_EQ(CompactText(1E-12L), " 1.0E-12");
  // 0.1 is inexact in each build, but the error lies beyond the digits shown, so the zeros are
  // trimmed in all three.
  EXPECT_EQ(CompactText(Float(0.1L)), Pick(" 1.0E-1", " 1.0E-1", " 1.0E-1"));
  EXPECT_EQ(CompactText(Float(1.0L / 3)), Pick(" 3.333333E-1", " 3.3333333333E-1", " 3.33333333333333E-1"));
}

struct MeasureCase {
  Extended value;
  int mant, exp;
};

TEST(MeasureFloat, CharactersOfTheDataFileForm) {
  // The mantissa count includes the sign place: " 1.5" gives 4 and "-1.25" gives 5. The exponent
  // count covers the E, its sign and its digits: 3 for "E+3", 4 for "E-12", and 0 when the
  // exponent is 0. Zero itself is the single character "0".
  const MeasureCase cases[] = {
      {0, 1, 0},     {100, 4, 3},   {1.5L, 4, 0},  {-0.25L, 4, 3}, {1200, 4, 3},
      {10, 4, 3},    {3E-5L, 4, 3}, {5, 4, 0},     {5E-3L, 4, 3},  {1E-12L, 4, 4},
      {-1.25L, 5, 0}, {1E30L, 4, 4},
  };
  for (const MeasureCase& c : cases) {
    // -1 is no possible count, so a result left unset cannot pass for the 0 expected in some rows.
    int mant = -1, exp = -1;
    MeasureFloat(Float(c.value), FloatFieldWidth(), mant, exp);
    EXPECT_EQ(mant, c.mant) << double(c.value);
    EXPECT_EQ(exp, c.exp) << double(c.value);
  }
  int mant = 0, exp = 0;
  MeasureFloat(Float(1.0L / 3), FloatFieldWidth(), mant, exp);
  // In the 4-byte build this is 15 - 6 = 9: the sign place, the point and seven digits.
  EXPECT_EQ(mant, FloatFieldWidth() - 6);  // no trailing zero to drop
  EXPECT_EQ(exp, 3);
}

struct AlignedCase {
  Extended value;
  int mant_w, exp_w;
  const char* text;
};

TEST(WriteFloatAligned, ColumnsOfTheDataFiles) {
  // The mantissa is right-aligned in mant_w characters and the exponent part fills exp_w, with
  // blanks if there is none. Each text is therefore mant_w + exp_w long: 0 with widths 4 and 3
  // becomes three blanks, "0" and three blanks.
  const AlignedCase cases[] = {
      // A column of 1.5, -0.25 and 1200 (MantW 4, ExpW 3): 7 characters each.
      {1.5L, 4, 3, " 1.5   "},
      {-0.25L, 4, 3, "-2.5E-1"},
      {1200, 4, 3, " 1.2E+3"},
      {0, 4, 3, "   0   "},
      // Widest exponent E-12 (ExpW 4): shorter exponents get a leading zero.
      {5, 4, 4, " 5.0    "},
      {5E-3L, 4, 4, " 5.0E-03"},
      {0, 1, 0, "0"},
      {-1.25L, 6, 0, " -1.25"},
  };
  for (const AlignedCase& c : cases) {
    // The bar stands for earlier file content and shows that the text is appended, not assigned.
    std::string file = "|";
    WriteFloatAligned(file, Float(c.value), FloatFieldWidth(), c.mant_w, c.exp_w);
    EXPECT_EQ(file, std::string("|") + c.text) << double(c.value);
  }
}

TEST(IntToStr, DigitsWithoutPadding) {
  // Unlike CompactText, this keeps no blank for the sign of a non-negative number.
  EXPECT_EQ(IntToStr(-32768), "-32768");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(6553), "6553");
  EXPECT_EQ(IntToStr(2147483647), "2147483647");
}

}  // namespace
