// Exact fast conversions between stored Float values and double, for the
// kernels' inner loops. Every Float value (4, 6 or 8 bytes) is exactly a
// double, so a double working copy holds the same numbers; RoundToFloat gives
// exactly Extended(Float(v)), raising the same run-time errors.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/float.h"

namespace float_fast {

#if KARVO_FLOAT_SIZE == 6

inline double Load(const Float& f) {
  uint64_t b = 0;
  std::memcpy(&b, &f, 6);
  const uint64_t e = b & 0xFF;
  if (e == 0) return 0.0;
  const uint64_t bits = ((b >> 47) & 1) << 63 | (e - 129 + 1023) << 52 |
                        ((b >> 8) & ((uint64_t{1} << 39) - 1)) << 13;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Rounds to 40 significant bits, ties to even, as a store into Real48 does.
inline double RoundToFloat(Extended v) {
  unsigned char raw[sizeof(Extended)];
  std::memcpy(raw, &v, sizeof(Extended));
  uint64_t mant;
  uint16_t se;
  std::memcpy(&mant, raw, 8);
  std::memcpy(&se, raw + 8, 2);
  int exp = se & 0x7FFF;
  if (exp == 0x7FFF) [[unlikely]] {
    throw RunTimeError((mant << 1) == 0 ? kFloatOverflow : kInvalidFloatOp);
  }
  if (exp == 0 || mant == 0) return 0.0;
  uint64_t q = mant >> 24;
  const uint64_t rem = mant & 0xFFFFFF;
  if (rem > 0x800000 || (rem == 0x800000 && (q & 1))) ++q;
  if (q == (uint64_t{1} << 40)) {
    q >>= 1;
    ++exp;
  }
  const int e48 = exp - 16383 + 129;
  if (e48 > 255) [[unlikely]] throw RunTimeError(kFloatOverflow);
  if (e48 < 1) return 0.0;
  const uint64_t bits = uint64_t{(se & 0x8000u) != 0} << 63 |
                        static_cast<uint64_t>(exp - 16383 + 1023) << 52 |
                        (q & ((uint64_t{1} << 39) - 1)) << 13;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

#else

inline double Load(const Float& f) { return static_cast<double>(Extended(f)); }
inline double RoundToFloat(Extended v) { return static_cast<double>(Extended(Float(v))); }

#endif

}  // namespace float_fast
