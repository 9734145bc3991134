// Exact fast conversions between stored Float values and double, for the
// kernels' inner loops. Every Float value (4, 6 or 8 bytes) is exactly a
// double, so a double working copy holds the same numbers; RoundToFloat gives
// exactly Extended(Float(v)), raising the same run-time errors, and FromExact
// turns such a double back into the Float of the same bits.
#pragma once

#include <cstdint>
#include <cmath>
#include <cstring>

#include "platform/base/float.h"

namespace float_fast {

#if KARVO_FLOAT_SIZE == 6

inline double Load(const Float& f) {
  // The six bytes as one 4-byte and one 2-byte read, combined in registers
  // (a copy into a wider word in memory would wait for its partial stores).
  uint32_t lo;
  uint16_t hi;
  std::memcpy(&lo, &f, 4);
  std::memcpy(&hi, reinterpret_cast<const unsigned char*>(&f) + 4, 2);
  const uint64_t b = lo | static_cast<uint64_t>(hi) << 32;
  const uint64_t e = b & 0xFF;
  if (e == 0) return 0.0;
  const uint64_t bits = ((b >> 47) & 1) << 63 | (e - 129 + 1023) << 52 |
                        ((b >> 8) & ((uint64_t{1} << 39) - 1)) << 13;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Rounds to 40 significant bits, ties to even, as a store into Real48 does.
// v is split into hi = v rounded to double and the exact rest lo = v - hi;
// hi is then rounded to 40 bits on its bit pattern. Only at an exact halfway
// pattern of hi does lo decide: beyond it in magnitude rounds up, short of it
// down, none at all to even. (hi lies on the other side of a halfway point
// than v only when hi is that point itself.) Everything crosses from the
// floating-point registers as doubles, which keeps the loop fast.
inline double RoundToFloat(Extended v) {
  const double hi = static_cast<double>(v);
  uint64_t bits;
  std::memcpy(&bits, &hi, 8);
  uint64_t mag = bits & ~(uint64_t{1} << 63);  // exponent and fraction, ordered as |hi|
  constexpr uint64_t kLow = uint64_t{1023 - 130} << 52;   // 2^-130
  constexpr uint64_t kHigh = uint64_t{1023 + 127} << 52;  // 2^127
  if (mag - kLow >= kHigh - kLow) [[unlikely]] {  // one test for both ends
    if (mag < kLow) return 0.0;  // below 2^-130 (and zero): stores as 0
    throw RunTimeError(hi != hi ? kInvalidFloatOp : kFloatOverflow);  // NaN, or 2^127 up
  }
  const uint64_t rem = mag & 0x1FFF;  // the 13 fraction bits below the 40 kept
  // Up when beyond halfway: (rem + 0xEFFF) >> 16 is 1 exactly for rem above
  // 0x1000, so no branch is needed (the test goes either way at random). A
  // carry runs into the exponent.
  mag = mag - rem + (((rem + 0xEFFF) >> 16) << 13);
  if (rem == 0x1000) [[unlikely]] {
    const double lo = static_cast<double>(v - static_cast<Extended>(hi));
    const bool beyond = lo != 0.0 && std::signbit(lo) == std::signbit(hi);
    if (beyond || (lo == 0.0 && (mag & 0x2000))) mag += 0x2000;
  }
  if (mag < uint64_t{1023 - 128} << 52) return 0.0;  // below the smallest normal value
  if (mag >= kHigh) [[unlikely]] throw RunTimeError(kFloatOverflow);
  bits = (bits & (uint64_t{1} << 63)) | mag;
  double out;
  std::memcpy(&out, &bits, 8);
  return out;
}

// The Float of a double that holds a Float value exactly (as Load and
// RoundToFloat give them): its 40 significant bits and exponent packed as a
// store of the same value packs them.
inline Float FromExact(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  uint64_t b = 0;  // bytes 0..5 of the Real48, little-endian
  const uint64_t e = (bits >> 52) & 0x7FF;
  if (e != 0) {
    const uint64_t frac = ((bits >> 13) & ((uint64_t{1} << 39) - 1)) | ((bits >> 63) << 39);
    b = (e - 1023 + 129) | frac << 8;
  }
  Float f;
  std::memcpy(static_cast<void*>(&f), &b, 6);  // Real48 is trivially copyable
  return f;
}

#else

inline double Load(const Float& f) { return static_cast<double>(Extended(f)); }
inline double RoundToFloat(Extended v) { return static_cast<double>(Extended(Float(v))); }
inline Float FromExact(double d) { return Float(static_cast<Extended>(d)); }

#endif

// dst := v rounded to Float: the same bits and the same run-time errors as
// dst = Float(v) (for the 48-bit real by the fast conversions above).
inline void Store(Float& dst, Extended v) {
#if KARVO_FLOAT_SIZE == 6
  dst = FromExact(RoundToFloat(v));
#else
  dst = Float(v);
#endif
}

}  // namespace float_fast
