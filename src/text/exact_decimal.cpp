// The exact decimal expansion of m * 2^e with a small base-1e9 big integer:
// for e >= 0 the integer m * 2^e, for e < 0 the integer m * 5^-e, whose digits
// are those of the value with the point moved -e places to the left.
#include "text/exact_decimal.h"

#include <cmath>
#include <cstdint>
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

void RoundedDecimalDigits(Extended x, int digits, std::string& out, int& exp10) {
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
