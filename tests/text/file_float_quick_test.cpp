// The quick conversion of data-file numbers against the exact one: on every
// text it decides it must give the same Float bits, and it must never accept
// what the exact one refuses; ConvertFileFloat must answer as the exact one on
// every text. The texts are drawn from a fixed-seed generator: random
// mantissas and exponents over and beyond the whole range of the build, the
// forms the program writes, texts a hair from the halfway points between two
// neighbouring Float values, and the edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/base/float.h"
#include "platform/base/float_traits.h"
#include "text/exact_decimal.h"
#include "text/number_parse.h"
#include "text/number_text.h"

namespace {

struct Tally {
  int texts = 0;
  int quick = 0;  // decided by the quick conversion
};

bool SameBits(const Float& a, const Float& b) { return std::memcmp(&a, &b, sizeof(Float)) == 0; }

void Check(const std::string& text, Tally& tally) {
  ++tally.texts;
  Float exact = 7, quick = 7, either = 7;
  const bool exact_ok = file_float::Exact(text, exact);
  const bool either_ok = ConvertFileFloat(text, either);
  ASSERT_EQ(either_ok, exact_ok) << '"' << text << '"';
  ASSERT_TRUE(SameBits(either, exact)) << '"' << text << '"';
  if (file_float::Quick(text, quick)) {
    ++tally.quick;
    ASSERT_TRUE(exact_ok) << "accepted by the quick way only: \"" << text << '"';
    ASSERT_TRUE(SameBits(quick, exact)) << '"' << text << "\": " << static_cast<double>(Extended(quick)) << " vs "
                                        << static_cast<double>(Extended(exact));
  } else {
    ASSERT_TRUE(SameBits(quick, Float(7))) << "undecided text changed the value: \"" << text << '"';
  }
}

std::string Digits(std::mt19937_64& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// A random text of the file grammar: a sign or none, up to 22 mantissa
// digits with the point anywhere or nowhere, an exponent or none.
std::string RandomText(std::mt19937_64& rng, int max_exp10) {
  std::string t;
  switch (rng() % 4) {
    case 0: t += '-'; break;
    case 1: t += '+'; break;
    default: break;
  }
  const int n = 1 + static_cast<int>(rng() % 22);
  std::string mant = Digits(rng, n);
  if (rng() % 3 == 0) mant.insert(0, std::string(rng() % 4, '0'));  // leading zeros
  if (rng() % 3 == 0) mant += std::string(rng() % 6, '0');           // trailing zeros
  if (rng() % 4 != 0) mant.insert(rng() % (mant.size() + 1), ".");
  t += mant;
  if (rng() % 5 != 0) {
    t += rng() % 2 ? 'E' : 'e';
    const int e = static_cast<int>(rng() % (2 * max_exp10 + 1)) - max_exp10;
    if (e < 0) {
      t += '-';
    } else if (rng() % 2) {
      t += '+';
    }
    std::string digits = std::to_string(std::abs(e));
    if (rng() % 3 == 0) digits.insert(0, std::string(rng() % 4, '0'));
    t += digits;
  }
  return t;
}

// A random finite positive Float, its bits drawn evenly over its binades.
Extended RandomFloat(std::mt19937_64& rng) {
  const Extended lo = std::log2(static_cast<double>(kFloat.min_normal));
  const Extended hi = std::log2(static_cast<double>(kFloat.max_value));
  for (;;) {
    const int e = static_cast<int>(lo + static_cast<Extended>(rng() % static_cast<uint64_t>(hi - lo)));
    const Extended f = 1 + std::ldexp(static_cast<Extended>(rng() >> 1), -63);
    const Extended x = std::ldexp(f, e);
    if (x >= kFloat.min_normal && x <= kFloat.max_value) return Extended(Float(x));
  }
}

// Float's next value above x (x a positive normal Float below the largest).
Extended NextUp(Extended x) {
  int e = 0;
  std::frexp(x, &e);
  const int bits = kFloatSize == 4 ? 24 : kFloatSize == 6 ? 40 : 53;
  return x + std::ldexp(1.0L, e - bits);
}

std::string Word(const std::string& s) { return s.substr(s.find_first_not_of(' ')); }

// "d.ddd...E+x" from exact digits.
std::string DigitsText(const std::string& d, int exp10) {
  return d.substr(0, 1) + "." + d.substr(1) + "E" + std::to_string(exp10);
}

TEST(FileFloatQuick, RandomTextsOverTheWholeRange) {
  std::mt19937_64 rng(1);
  Tally tally;
  const int max_exp10 = kFloatSize == 8 ? 340 : 50;
  for (int k = 0; k < 150000; ++k) {
    Check(RandomText(rng, max_exp10), tally);
    if (HasFatalFailure()) return;
  }
  // Most texts of up to 19 digits lie inside the range: the quick way decides them.
  EXPECT_GT(tally.quick, tally.texts / 3);
}

TEST(FileFloatQuick, TheFormsTheProgramWrites) {
  std::mt19937_64 rng(2);
  Tally tally;
  for (int k = 0; k < 40000; ++k) {
    const Extended x = RandomFloat(rng) * (rng() % 2 ? -1 : 1);
    // The scientific text of every width the program writes (3 digits in
    // "covars.dat" up to the full width of the build), and the column form.
    // (without the blanks in front, which separate the words of a file)
    for (const int width : {11, 15, 19, 23}) Check(Word(ScientificText(x, width)), tally);
    Check(Word(FloatAlignedText(x, FloatFieldWidth(), 1, 6)), tally);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(tally.quick, tally.texts * 9 / 10);
}

TEST(FileFloatQuick, TextsNextToTheHalfwayPoints) {
  // The halfway point between two neighbours is exact in the extended type;
  // its first 16 to 19 digits, and one unit more in the last, lie a hair
  // below and above it, where the rounding is hardest to decide.
  std::mt19937_64 rng(3);
  Tally tally;
  for (int k = 0; k < 30000; ++k) {
    const Extended x = RandomFloat(rng);
    if (!(x < kFloat.max_value)) continue;
    const Extended mid = (x + NextUp(x)) / 2;
    for (int digits = 16; digits <= 19; ++digits) {
      std::string d;
      int exp10 = 0;
      RoundedDecimalDigits(mid, digits, d, exp10);
      Check(DigitsText(d, exp10), tally);
      // One unit more and less in the last digit.
      std::string up = d, down = d;
      int i = digits - 1;
      while (i >= 0 && up[static_cast<size_t>(i)] == '9') up[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++up[static_cast<size_t>(i)];
        Check(DigitsText(up, exp10), tally);
      }
      i = digits - 1;
      while (i >= 0 && down[static_cast<size_t>(i)] == '0') down[static_cast<size_t>(i--)] = '9';
      if (i > 0 || (i == 0 && down[0] > '1')) {
        --down[static_cast<size_t>(i)];
        Check(DigitsText(down, exp10), tally);
      }
    }
    // The exact halfway point itself (ties to even), and a hair above it.
    std::string all;
    int exp10 = 0;
    RoundedDecimalDigits(mid, 60, all, exp10);
    Check(DigitsText(all, exp10), tally);
    Check(DigitsText(all + "1", exp10), tally);
    if (HasFatalFailure()) return;
  }
}

TEST(FileFloatQuick, EdgeCases) {
  Tally tally;
  std::vector<std::string> texts = {
      "0", "-0", "+0", "0.0", "-0.0", ".0", "0.", "0E0", "-0E0", "0E99999", "0E-99999", "000000000000000000000000",
      "1", "-1", "1.", ".1", "1E0", "1e-0", "1E+0000", "00001.5000", "9999999999999999999", "10000000000000000000",
      "1234567890123456789", "12345678901234567890", "1.234567890123456789", "0.00000000000000000000000000000000001",
      "1.5E-45", "1.4E-45", "1.17549435E-38", "1.1754942E-38", "1E-37", "1E-38", "9.99E-39", "2.9E-39", "2.94E-39",
      "2.9387358770557188E-39", "3E-39", "1E38", "9.99999E37", "1.6E38", "1.7E38", "1.70141E38", "1.8E38",
      "3.4E38", "3.402823E38", "3.5E38", "1E39", "1E307", "1E308", "1.7E308", "1.8E308", "2.2250738585072014E-308",
      "2.2E-308", "1E-310", "4.9E-324", "5E-324", "1E-400", "1E400", "1E99999", "1E-99999", "1E100000",
      "-1.5E3", "1.5abc", "--1", "+-1", "inf", "nan", "0x10", "", "-", ".", "E5", "1E", "1E+", "1.5.2", "1 2",
      "1,5", "1E5x", "5-",
  };
  // The longest mantissa a field takes, with and without the point, and longer.
  const int L = kFloat.mantissa_length;
  texts.push_back(std::string(static_cast<size_t>(L - 1), '9'));
  texts.push_back("9." + std::string(static_cast<size_t>(L - 2), '9'));
  texts.push_back("-9." + std::string(static_cast<size_t>(L - 2), '9') + "E-0012");
  texts.push_back("1." + std::string(static_cast<size_t>(L - 2), '2') + "E+0037");
  texts.push_back(std::string(40, '7'));
  texts.push_back("0." + std::string(60, '3'));
  for (const std::string& t : texts) Check(t, tally);
  // Powers of ten across the range, the points where the quick way's window and its chained powers change.
  for (int e = -330; e <= 330; ++e) {
    for (const char* m : {"1", "9.999999999999999999", "1.000000000000000001", "5", "2.5"}) {
      Check(std::string(m) + "E" + std::to_string(e), tally);
    }
  }
}

}  // namespace
