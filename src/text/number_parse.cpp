// Number conversions with exact rounding. The 4- and 8-byte builds use the C
// library's correctly rounded strtof/strtod; the 6-byte Float has 40
// significant bits, so the text is converted toward zero into the 64-bit
// extended type and a value that then sits exactly halfway between two 40-bit
// neighbours, but was inexact, is nudged up before the store rounds it.
#include "text/number_parse.h"

#include <cerrno>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/float_traits.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// digits [. digits*] | . digits+ , then [ (E|e) [+|-] digits+ ]; the whole text.
bool PlainDecimal(const std::string& s, bool& has_exponent, bool& nonzero) {
  size_t i = 0;
  int mant_digits = 0;
  nonzero = false;
  while (i < s.size() && IsDigit(s[i])) {
    nonzero |= s[i] != '0';
    ++i;
    ++mant_digits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      nonzero |= s[i] != '0';
      ++i;
      ++mant_digits;
    }
  }
  if (mant_digits == 0) return false;
  has_exponent = false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    has_exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int exp_digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      ++i;
      ++exp_digits;
    }
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

// The conversion leaves the floating-point state as it found it (an
// out-of-range text must not leave an overflow flag for the fault checks).
class FloatEnvGuard {
 public:
  FloatEnvGuard() { std::fegetenv(&env_); }
  ~FloatEnvGuard() { std::fesetenv(&env_); }

 private:
  std::fenv_t env_;
};

Extended ToExtended(const std::string& s) { return std::strtold(s.c_str(), nullptr); }

// |text| rounded to the Float format, as an Extended that the store keeps exactly.
Extended RoundToFloat(const std::string& s) {
#if KARVO_FLOAT_SIZE == 4
  return std::strtof(s.c_str(), nullptr);
#elif KARVO_FLOAT_SIZE == 8
  return std::strtod(s.c_str(), nullptr);
#else
  std::fesetround(FE_TOWARDZERO);
  std::feclearexcept(FE_ALL_EXCEPT);
  Extended t = std::strtold(s.c_str(), nullptr);
  const bool inexact = std::fetestexcept(FE_INEXACT) != 0;
  std::fesetround(FE_TONEAREST);
  if (inexact && t != 0 && std::isfinite(t)) {
    int k = 0;
    const Extended f = std::frexp(t, &k);
    const uint64_t m = static_cast<uint64_t>(std::ldexp(f, 64));
    if ((m & 0xFFFFFFu) == 0x800000u) t = std::nextafter(t, HUGE_VALL);  // above the tie
  }
  return t;
#endif
}

}  // namespace

Extended SmallestEnteredMagnitude() {
#if KARVO_FLOAT_SIZE == 4
  return 1.5E-45L;
#elif KARVO_FLOAT_SIZE == 6
  return 2.9E-39L;
#else
  return 5.0E-324L;
#endif
}

Extended LargestEnteredMagnitude() {
#if KARVO_FLOAT_SIZE == 4
  return 3.4E38L;
#elif KARVO_FLOAT_SIZE == 6
  return 1.7E38L;
#else
  return 1.7E308L;
#endif
}

bool ConvertUnsignedDecimal(const std::string& text, bool negative, Float& value,
                            bool field_rule) {
  bool has_exponent = false, nonzero = false;
  if (!PlainDecimal(text, has_exponent, nonzero)) return false;
  FloatEnvGuard guard;
  // Fields check the range of an entry with an exponent (0E0 lies below it);
  // files check every non-zero value.
  const bool range_checked = field_rule ? has_exponent : nonzero;
  if (range_checked) {
    const Extended v = ToExtended(text);
    if (!(v >= SmallestEnteredMagnitude() && v <= LargestEnteredMagnitude())) return false;
  }
  const Extended rounded = RoundToFloat(text);
  if (!std::isfinite(rounded) || rounded > kFloat.max_value) return false;
  const Float stored = negative ? -rounded : rounded;
  if (nonzero && Extended(stored) == 0) return false;  // below what Float holds
  value = stored;
  return true;
}

bool ConvertFloatEntry(const std::string& typed, Float& value) {
  std::string t = typed;
  bool negative = false;
  size_t lead = 0;
  while (lead < t.size() && (t[lead] == ' ' || t[lead] == '-' || t[lead] == '+')) {
    if (t[lead] == '-') negative = !negative;
    ++lead;
  }
  t.erase(0, lead);
  while (!t.empty() && t.back() == ' ') t.pop_back();

  if (t.size() >= 30) return false;
  size_t e = t.find('E');
  if (e == std::string::npos) e = t.find('e');
  const size_t mant_len = e == std::string::npos ? t.size() : e;
  const bool has_point = t.find('.') != std::string::npos;
  const size_t max_mant = static_cast<size_t>(kFloat.mantissa_length - (has_point ? 0 : 1));
  if (mant_len > max_mant) return false;
  if (e != std::string::npos && e + 1 < t.size()) {
    const std::string ex = t.substr(e + 1);
    int32_t exp_value = 0;
    if (ex.size() > 5 || !ConvertInt32(ex, exp_value, false) || exp_value < -32768 || exp_value > 32767) {
      return false;
    }
  }
  return ConvertUnsignedDecimal(t, negative, value, true);
}

bool ConvertFileFloat(const std::string& token, Float& value) {
  if (token.empty()) return false;
  bool negative = false;
  std::string t = token;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.erase(0, 1);
  }
  return ConvertUnsignedDecimal(t, negative, value, false);
}

bool ConvertInt32(const std::string& text, int32_t& value, bool allow_blanks) {
  size_t i = 0, end = text.size();
  if (allow_blanks) {
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
  }
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == end) return false;
  int64_t v = 0;
  for (; i < end; ++i) {
    if (!IsDigit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
    if (v > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}
