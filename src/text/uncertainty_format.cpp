#include "text/uncertainty_format.h"

#include <cmath>
#include <cstdlib>

#include "platform/base/float_traits.h"
#include "text/exact_decimal.h"
#include "text/number_text.h"

Extended SmallestFloat() {
#if KARVO_FLOAT_SIZE == 4
  return Float(1.5E-45L);
#elif KARVO_FLOAT_SIZE == 6
  return Float(2.94E-39L);
#else
  return Float(5E-324L);
#endif
}

int MaxDigits() { return kFloat.significant_digits; }

namespace {

// The exponent of a scientific text: what follows its "E".
int ExponentOf(const std::string& sci) {
  const size_t e = sci.find('E');
  return std::atoi(sci.c_str() + e + 1);
}

// Leading exponent zeros removed (the whole exponent part when it is 0), then
// blanks until at least 3 characters follow the position of the "E".
void CleanExponent(std::string& s) {
  const size_t p = s.find('E');
  size_t first = p + 2;
  while (first < s.size() && s[first] == '0') ++first;
  if (first == s.size()) {
    s.erase(p);
  } else {
    s.erase(p + 2, first - (p + 2));
  }
  while (s.size() < p + 4) s += ' ';
}

}  // namespace

int DecimalExponent(Extended x) { return ExponentOf(ScientificText(x, 23)); }

std::string FormatToDecade(Float x, int k) {
  int e = DecimalExponent(x);
  const int max_digits = MaxDigits();
  const int last = e - k > max_digits - 1 ? e - max_digits : k - 1;
  std::string s = ScientificText(x, e + 8 - last);
  e = ExponentOf(s);
  // 0-based position of the "E" (the text may carry blanks in front).
  const size_t p = s.find('E');
  CleanExponent(s);
  const size_t len = s.size();
  if (e == -1 || e == -2 || e == -3 || (e == 1 && len > 7) || (e == 2 && len > 8)) {
    s.erase(p, 3);
    s.insert(p, 3, ' ');
    s.erase(2, 1);  // the decimal point
    switch (e) {
      case 2: s.insert(4, "."); break;
      case 1: s.insert(3, "."); break;
      case -1: s.insert(1, "0."); break;
      case -2: s.insert(1, "0.0"); break;
      default: s.insert(1, "0.00"); break;
    }
  }
  return s;
}

ValueAndUncertaintyText FormatValueAndUncertainty(Float x, Float u, Float x_ref, Float u_ref) {
  // The decade of a reference is its rounded logarithm (by the decimal 2.3026).
  auto decade = [](Float ref) {
    const Extended r = ref == 0 ? SmallestFloat() : std::fabs(Extended(ref));
    return static_cast<int>(std::llrint(static_cast<double>(std::log(r) / 2.3026L)));
  };
  return {FormatToDecade(x, decade(x_ref)), FormatToDecade(u, decade(u_ref))};
}

std::string FormatByChange(Float x, Float ref) {
  const Extended r = ref == 0 ? SmallestFloat() : Extended(ref);
  int kr = DecimalExponent(r);
  const int e = DecimalExponent(x);
  if (e - kr > MaxDigits()) kr = e - MaxDigits();
  if (std::abs(e) > 3) {
    std::string s = ScientificText(x, e + 8 - kr);
    CleanExponent(s);
    return s;
  }
  if (kr < -1) return FixedText(x, -kr - 1);
  return FixedText(x, 0) + ".";
}

std::string FixedText(Extended x, int decimals) {
  std::string out = x < 0 ? "-" : "";
  const Extended a = std::fabs(x);
  // Significant digits down to the last decimal; the exponent of the exact
  // value comes from 25 digits, which no extended value can round across.
  std::string digits;
  int exp10 = 0;
  if (a != 0) RoundedDecimalDigits(a, 25, digits, exp10);
  const int n = a == 0 ? 0 : exp10 + 1 + decimals;
  std::string number;  // the rounded value as an integer count of 10^-decimals
  if (n >= 1) {
    RoundedDecimalDigits(a, n, digits, exp10);
    number = digits;
    // A carry (9.96 -> 10.0) raised the exponent: one more digit is needed.
    if (exp10 + 1 + decimals > n) number += '0';
  } else if (n == 0 && digits[0] >= '5') {
    number = "1";  // below the last decimal, rounding up to it
  } else {
    number = "0";
  }
  if (static_cast<int>(number.size()) <= decimals) {
    number.insert(0, static_cast<size_t>(decimals) + 1 - number.size(), '0');
  }
  const size_t int_len = number.size() - static_cast<size_t>(decimals);
  out += number.substr(0, int_len);
  if (decimals > 0) out += "." + number.substr(int_len);
  return out;
}
