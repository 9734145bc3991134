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

#include "platform/base/float.h"

// t^(1/5) for t > 0 (finite); 0, infinity and NaN are answered as they are.
inline Extended FifthRoot(Extended t) {
  if (!(t > 0.0L) || t == HUGE_VALL) return t;
  int e = 0;
  const Extended m = std::frexp(t, &e);  // t = m 2^e, m in [0.5, 1)
  const int k = e >= 0 ? e / 5 : -((4 - e) / 5);  // floor(e / 5)
  const int r = e - 5 * k;
  const Extended a = std::ldexp(m, r);  // t = a 2^(5k), a in [0.5, 16)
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
  return std::ldexp(y, k);
}
