// The exact decimal expansion of m * 2^e with a small base-1e9 big integer:
// for e >= 0 the integer m * 2^e, for e < 0 the integer m * 5^-e, whose digits
// are those of the value with the point moved -e places to the left.
#include "text/exact_decimal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBase = 1000000000u;

using Big = std::vector<uint32_t>;  // little-endian limbs of base 1e9

void MulSmall(Big& b, uint32_t k) {
  uint64_t carry = 0;
  for (uint32_t& limb : b) {
    const uint64_t t = static_cast<uint64_t>(limb) * k + carry;
    limb = static_cast<uint32_t>(t % kBase);
    carry = t / kBase;
  }
  while (carry) {
    b.push_back(static_cast<uint32_t>(carry % kBase));
    carry /= kBase;
  }
}

std::string BigDigits(const Big& b) {
  std::string s = std::to_string(b.back());
  for (size_t i = b.size() - 1; i-- > 0;) {
    std::string part = std::to_string(b[i]);
    s += std::string(9 - part.size(), '0') + part;
  }
  return s;
}

}  // namespace

namespace decimal_digits {

namespace {

// 10^0 .. 10^27, each exact in the extended type (5^27 < 2^64).
constexpr Extended kPow10[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                 1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// x * 10^s, with the number of roundings it took.
Extended Scaled(Extended x, int s, int& roundings) {
  roundings = 0;
  for (; s > 27; s -= 27, ++roundings) x *= kPow10[27];
  for (; s < -27; s += 27, ++roundings) x /= kPow10[27];
  if (s > 0) {
    x *= kPow10[s];
    ++roundings;
  } else if (s < 0) {
    x /= kPow10[-s];
    ++roundings;
  }
  return x;
}

}  // namespace

// With e = floor(log10 |x|), y = |x| * 10^(digits - 1 - e) lies in
// [10^(digits-1), 10^digits), and the digits are y rounded to an integer,
// halves away from zero (10^digits carries into the exponent). The extended
// y is off by less than one unit in its last place for each rounding it took;
// its integer part is exact (y < 2^63). Only where that error could move y
// across a halfway point is the answer left to the exact expansion.
bool Quick(Extended x, int digits, std::string& out, int& exp10) {
  if (digits < 1) digits = 1;
  if (digits > 17) return false;
  x = std::fabs(x);
  if (!(x > 0) || !std::isfinite(x)) return false;
  uint16_t sign_exponent = 0;
  std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof sign_exponent);
  const int k = (sign_exponent & 0x7FFF) - 16382;  // 2^(k-1) <= x < 2^k
  if (k < -1090 || k > 1100) return false;
  const Extended lower = kPow10[digits - 1], upper = kPow10[digits];
  // floor((k-1) log10 2) with log10 2 ~ 78913 / 2^18: floor(log10 x) is e
  // or e + 1 (rarely e + 2).
  int e = ((k - 1) * 78913) >> 18;
  int roundings = 0;
  Extended y = Scaled(x, digits - 1 - e, roundings);
  int moved = 0;  // +1 after a step up, -1 after a step down
  for (int step = 0;; ++step) {
    if (step > 2) return false;
    if (y >= upper && moved >= 0) {
      ++e;
      moved = 1;
    } else if (y < lower && moved <= 0) {
      --e;
      moved = -1;
    } else {
      break;
    }
    y = Scaled(x, digits - 1 - e, roundings);
  }
  // After a step the true y may lie a hair across the bound the step was made
  // for (x next to a power of ten); it then rounds to the same digits unless
  // it lies farther out than the error allows.
  if (y < lower - 0.25L || y >= upper + 0.25L) return false;
  // y to an integer r without a change of the control word: with 2^63 added
  // the last place of the sum is 1 (y < 2^57). y - r is exact.
  const Extended sum = y + 0x1p63L;
  uint64_t bits = 0;
  std::memcpy(&bits, &sum, sizeof bits);
  const uint64_t r = bits - (uint64_t{1} << 63);
  const Extended off = y - static_cast<Extended>(r);
  const Extended error = (2 * roundings + 4) * y * 0x1p-64L;
  if (std::fabs(std::fabs(off) - 0.5L) <= error) return false;
  uint64_t n = r + (off > 0.5L ? 1 : 0) - (off < -0.5L ? 1 : 0);
  if (n >= static_cast<uint64_t>(upper)) {  // 99...9.5 and above carry
    n /= 10;
    ++e;
  }
  out.assign(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, n /= 10) out[static_cast<size_t>(i)] = static_cast<char>('0' + n % 10);
  exp10 = e;
  return true;
}

void Exact(Extended x, int digits, std::string& out, int& exp10) {
  if (digits < 1) digits = 1;
  x = std::fabs(x);
  if (x == 0 || !std::isfinite(x)) {
    out.assign(static_cast<size_t>(digits), '0');
    exp10 = 0;
    return;
  }
  int k = 0;
  const Extended f = std::frexp(x, &k);  // x = f * 2^k, 0.5 <= f < 1
  uint64_t m = static_cast<uint64_t>(std::ldexp(f, 64));  // exact: 64 significant bits
  int e = k - 64;
  while ((m & 1) == 0) {
    m >>= 1;
    ++e;
  }

  Big big{static_cast<uint32_t>(m % kBase), static_cast<uint32_t>((m / kBase) % kBase),
          static_cast<uint32_t>(m / kBase / kBase)};
  while (big.size() > 1 && big.back() == 0) big.pop_back();
  int point_shift = 0;  // value = digits x 10^-point_shift
  if (e >= 0) {
    for (int left = e; left > 0;) {
      const int step = left > 29 ? 29 : left;
      MulSmall(big, 1u << step);
      left -= step;
    }
  } else {
    for (int left = -e; left > 0;) {
      const int step = left > 13 ? 13 : left;
      uint32_t p = 1;
      for (int i = 0; i < step; ++i) p *= 5;
      MulSmall(big, p);
      left -= step;
    }
    point_shift = -e;
  }
  std::string all = BigDigits(big);
  exp10 = static_cast<int>(all.size()) - 1 - point_shift;

  if (static_cast<int>(all.size()) <= digits) {
    out = all + std::string(static_cast<size_t>(digits) - all.size(), '0');
    return;
  }
  out = all.substr(0, static_cast<size_t>(digits));
  if (all[static_cast<size_t>(digits)] >= '5') {
    int i = digits - 1;
    while (i >= 0 && out[static_cast<size_t>(i)] == '9') out[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++out[static_cast<size_t>(i)];
    } else {
      out.insert(out.begin(), '1');
      out.pop_back();
      ++exp10;
    }
  }
}

namespace detail {
bool QuickFirst = true;
}  // namespace detail

}  // namespace decimal_digits

void RoundedDecimalDigits(Extended x, int digits, std::string& out, int& exp10) {
  if (!decimal_digits::detail::QuickFirst || !decimal_digits::Quick(x, digits, out, exp10)) {
    decimal_digits::Exact(x, digits, out, exp10);
  }
}
