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

namespace fifth_root_detail {

// Whether t takes the plain way of the root: positive, finite and normal.
inline bool Plain(Extended t) { return t > 0.0L && t != HUGE_VALL && ExponentField(t) != 0; }

// (0.75 2^r)^(-1/5), the inverse root at the middle of each octave of a.
inline constexpr Extended kOctaveInverseRoot[5] = {1.05922384104881217581L, 0.92210791148172777110L,
                                                   0.80274156176023070408L, 0.69882711877157921432L,
                                                   0.60836434189320576227L};

// The roots of K plain values at once, each lane with the operations of
// FifthRoot in its order: the iterations of the lanes are independent, so
// their latencies overlap instead of adding up.
template <int K>
[[gnu::always_inline]] inline void PlainRoots(const Extended* t, Extended* out) {
  Extended m[K], a[K], z[K];
  int k[K];
#pragma GCC unroll 4
  for (int l = 0; l < K; ++l) {
    // m and a put together from t's bytes in memory: a value that passes
    // through the floating-point unit on its way costs a store and a load
    // of ten bytes.
    const int e = ExponentField(t[l]) - 16382;
    k[l] = e >= 0 ? e / 5 : -((4 - e) / 5);  // floor(e / 5)
    const int r = e - 5 * k[l];
    std::memcpy(&m[l], &t[l], sizeof(Extended));
    std::memcpy(&a[l], &t[l], sizeof(Extended));
    const uint16_t m_top = 16382, a_top = static_cast<uint16_t>(16382 + r);  // t is positive: no sign bit
    std::memcpy(reinterpret_cast<char*>(&m[l]) + 8, &m_top, 2);
    std::memcpy(reinterpret_cast<char*>(&a[l]) + 8, &a_top, 2);  // t = a 2^(5k), a in [0.5, 16)
    z[l] = kOctaveInverseRoot[r] * (1.2L - m[l] * (4.0L / 15.0L));
  }
  for (int i = 0; i < 3; ++i) {
#pragma GCC unroll 4
    for (int l = 0; l < K; ++l) {
      const Extended z2 = z[l] * z[l];
      z[l] += z[l] * (1.0L - a[l] * (z2 * z2 * z[l])) * 0.2L;
    }
  }
#pragma GCC unroll 4
  for (int l = 0; l < K; ++l) {
    const Extended z2 = z[l] * z[l];
    Extended y = a[l] * (z2 * z2);
    const Extended y2 = y * y;
    y += (a[l] / (y2 * y2) - y) * 0.2L;
    out[l] = y;  // y positive and normal: 2^k by its exponent field in place
    uint16_t top = 0;
    std::memcpy(&top, reinterpret_cast<const char*>(&out[l]) + 8, 2);
    top = static_cast<uint16_t>(top + k[l]);
    std::memcpy(reinterpret_cast<char*>(&out[l]) + 8, &top, 2);
  }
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
  // Newton's iteration for z = a^(-1/5) needs no division: from
  // (0.75 2^r)^(-1/5), the value at the middle of a's octave, and a line
  // through it (a start within 1.7 %), three steps leave 2E-11 (each squares
  // the relative error and triples it). Then y = a z^4 and one step of the
  // iteration for y itself, with its division, reaches the last bit.
  Extended z = kOctaveInverseRoot[r] * (1.2L - m * (4.0L / 15.0L));
  for (int i = 0; i < 3; ++i) {
    const Extended z2 = z * z;
    z += z * (1.0L - a * (z2 * z2 * z)) * 0.2L;
  }
  const Extended z2 = z * z;
  Extended y = a * (z2 * z2);
  const Extended y2 = y * y;
  y += (a / (y2 * y2) - y) * 0.2L;
  // y lies in [0.87, 1.75), so y 2^k (|k| < 3300) stays in the normal range.
  return WithExponentField(y, ExponentField(y) + k);
}

// out[i] := FifthRoot(t[i]) for i = 0 .. n-1, the same bits, the plain values
// several at a time (out may be t).
inline void FifthRoots(const Extended* t, Extended* out, int n) {
  using namespace fifth_root_detail;
  constexpr int K = 4;
  int i = 0;
  for (; i + K <= n; i += K) {
    bool plain = true;
    for (int l = 0; l < K; ++l) plain = plain && Plain(t[i + l]);
    if (plain) {
      PlainRoots<K>(t + i, out + i);
    } else {
      for (int l = 0; l < K; ++l) out[i + l] = FifthRoot(t[i + l]);
    }
  }
  for (; i < n; ++i) out[i] = FifthRoot(t[i]);
}
