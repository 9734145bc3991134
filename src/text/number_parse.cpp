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

namespace file_float {

bool Exact(std::string_view token, Float& value) {
  if (token.empty()) return false;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  return ConvertUnsignedDecimal(std::string(token), negative, value, false);
}

namespace {

// 10^0 .. 10^27, each exact in the extended type (5^27 < 2^64).
constexpr Extended kPow10[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                 1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr uint64_t kPow10Int[20] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull,
                                    1000000000000000000ull,
                                    10000000000000000000ull};

// Significant bits of the Float, and the decimal window [10^kMinExp10,
// 10^kMaxExp10) of values that are normal in the Float and lie inside the
// entered range, so that only the rounding is left to decide.
#if KARVO_FLOAT_SIZE == 4
constexpr int kBits = 24, kMinExp10 = -37, kMaxExp10 = 38;
#elif KARVO_FLOAT_SIZE == 6
constexpr int kBits = 40, kMinExp10 = -38, kMaxExp10 = 38;
#else
constexpr int kBits = 53, kMinExp10 = -307, kMaxExp10 = 308;
#endif

}  // namespace

// The mantissa digits go into a 64-bit integer M (at most 19 significant
// digits), so the value is M * 10^E. The extended product or quotient of M
// and powers of ten is off by less than one unit in its last place for each
// rounding it took; the Float takes the nearest of its values to it, which is
// the nearest to the exact value unless the extended result lies within that
// error of a point halfway between two Float values. Those few are left to
// the exact conversion, as is everything out of the common form.
bool Quick(std::string_view token, Float& value) {
  const char* p = token.data();
  const char* const end = p + token.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  uint64_t m = 0;
  int digits = 0;    // significant digits in m
  int pending = 0;   // zeros after the last non-zero digit, not yet in m
  int fraction = 0;  // digits after the point
  int mantissa = 0;  // all mantissa digits
  bool point = false;
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    ++mantissa;
    if (point) ++fraction;
    if (c == '0') {
      if (digits > 0) ++pending;
      continue;
    }
    if (digits + pending + 1 > 19) return false;
    m = m * kPow10Int[pending + 1] + static_cast<uint64_t>(c - '0');
    digits += pending + 1;
    pending = 0;
  }
  if (mantissa == 0) return false;
  int exponent = 0;
  if (p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exp_negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
      exp_negative = *p == '-';
      ++p;
    }
    const char* const first = p;
    for (; p < end && IsDigit(*p); ++p) {
      exponent = exponent * 10 + (*p - '0');
      if (exponent > 99999) return false;
    }
    if (p == first) return false;
    if (exp_negative) exponent = -exponent;
  }
  if (p != end) return false;

  Extended x = 0;
  if (m != 0) {
    int e = pending + exponent - fraction;  // the value is m * 10^e
    if (digits - 1 + e < kMinExp10 || digits + e > kMaxExp10) return false;
    x = static_cast<Extended>(m);  // exact
    int roundings = 0;
    for (; e > 27; e -= 27, ++roundings) x *= kPow10[27];
    for (; e < -27; e += 27, ++roundings) x /= kPow10[27];
    if (e > 0) {
      x *= kPow10[e];
      ++roundings;
    } else if (e < 0) {
      x /= kPow10[-e];
      ++roundings;
    }
    uint64_t significand = 0;  // the 64 bits of x, the leading one included
    std::memcpy(&significand, &x, sizeof significand);
    constexpr int kDropped = 64 - kBits;
    const uint64_t low = significand & ((uint64_t{1} << kDropped) - 1);
    const uint64_t half = uint64_t{1} << (kDropped - 1);
    const uint64_t off = low > half ? low - half : half - low;
    if (off <= static_cast<uint64_t>(2 * roundings + 2)) return false;
  }
  value = negative ? Float(-x) : Float(x);
  return true;
}

}  // namespace file_float

bool ConvertFileFloat(std::string_view token, Float& value) {
  return file_float::Quick(token, value) || file_float::Exact(token, value);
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
