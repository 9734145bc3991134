// The fifth root of the derivative step, from + - * / alone.
//
// exp(0.2 ln t) through libm would do, but the last bits of expl and logl come
// from the x87 unit's f2xm1 and fyl2x, which round differently from one CPU
// maker to another: the same data would give other derivative steps, and so
// other last bits of every result, on another machine. Scaling by powers of two
// and Newton's iteration for y^5 = a use only exactly rounded operations, so
// every x86-64 machine gets the same root, within two units of the last place
// of the true one.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/float.h"

namespace fifth_root_detail {

// The x87 extended format: 64 mantissa bits (the leading one explicit), then
// 15 exponent bits with a bias of 16383 and the sign. Scaling a normal value
// by 2^k within the normal range only changes its exponent field, which is
// what frexp and ldexp do, here without a call.
inline int ExponentField(Extended x) {
  uint16_t top = 0;
  std::memcpy(&top, reinterpret_cast<const char*>(&x) + 8, 2);
  return top & 0x7fff;
}
inline Extended WithExponentField(Extended x, int field) {
  uint16_t top = 0;
  std::memcpy(&top, reinterpret_cast<const char*>(&x) + 8, 2);
  top = static_cast<uint16_t>((top & 0x8000) | field);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &top, 2);
  return x;
}

}  // namespace fifth_root_detail

// t^(1/5) for t > 0 (finite); 0, infinity and NaN are answered as they are.
inline Extended FifthRoot(Extended t) {
  using namespace fifth_root_detail;
  if (!(t > 0.0L) || t == HUGE_VALL) return t;
  int e = 0;
  Extended m;  // t = m 2^e, m in [0.5, 1)
  if (ExponentField(t) != 0) {
    e = ExponentField(t) - 16382;
    m = WithExponentField(t, 16382);
  } else {
    m = std::frexp(t, &e);  // below the normal range
  }
  const int k = e >= 0 ? e / 5 : -((4 - e) / 5);  // floor(e / 5)
  const int r = e - 5 * k;
  const Extended a = WithExponentField(m, 16382 + r);  // t = a 2^(5k), a in [0.5, 16)
  // (0.75 2^r)^(1/5): the root at the middle of a's octave, a start within
  // 1.2 %, from which five Newton steps reach the last bit (each squares the
  // relative error and doubles it).
  static constexpr Extended kOctaveRoot[5] = {0.944087511294901980L, 1.084471771197698550L,
                                              1.245730939615517400L, 1.430969081105255560L,
                                              1.643751829517225760L};
  Extended y = kOctaveRoot[r] * (1.0L + (m / 0.75L - 1.0L) * 0.2L);
  for (int i = 0; i < 5; ++i) {
    const Extended y2 = y * y;
    y += (a / (y2 * y2) - y) * 0.2L;
  }
  // y lies in [0.87, 1.75), so y 2^k (|k| < 3300) stays in the normal range.
  return WithExponentField(y, ExponentField(y) + k);
}
