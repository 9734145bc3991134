// The stored floating type `Float`, chosen when the program is built
// (KARVO_FLOAT_SIZE = 4, 6 or 8 bytes), and the extended type of all inner work.
//
// Every Float is a small class: arithmetic happens in Extended and a store
// rounds to the build's format. A store of a value beyond the format's range is
// run-time error 205, a NaN is 207; so an overflow is found where it happens.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/base/run_time_error.h"

#ifndef KARVO_FLOAT_SIZE
#error "KARVO_FLOAT_SIZE must be defined (4, 6 or 8)"
#endif

using Extended = long double;
static_assert(LDBL_MANT_DIG == 64, "Extended must be the 80-bit format with a 64-bit mantissa");

// A 48-bit real: 8-bit exponent (bias 129, 0 means zero), sign and 39 stored
// significand bits with a hidden bit (40 significant bits). No infinities, NaN or
// subnormals. Byte 0 is the exponent, bytes 1..5 the significand, the sign in the
// top bit of byte 5.
class Real48 {
 public:
  constexpr Real48() = default;
  Real48(Extended v) { Store(v); }  // NOLINT: implicit, a store rounds

  operator Extended() const {  // NOLINT: implicit, loads are exact
    if (b_[0] == 0) return 0.0L;
    uint64_t frac = 0;
    for (int i = 5; i >= 1; --i) frac = (frac << 8) | b_[i];
    const bool neg = (frac >> 39) & 1;
    frac &= (uint64_t{1} << 39) - 1;
    const uint64_t mant = ((uint64_t{1} << 39) | frac) << 24;
    const uint16_t se = static_cast<uint16_t>((b_[0] - 129 + 16383) | (neg ? 0x8000 : 0));
    Extended out;
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, &mant, 8);
    std::memcpy(raw + 8, &se, 2);
    std::memcpy(&out, raw, sizeof(Extended));
    return out;
  }

  static constexpr Extended Max() { return 0x1.fffffffffep126L; }   // (2 - 2^-39) 2^126
  static constexpr Extended MinNormal() { return 0x1p-128L; }

 private:
  void Store(Extended v) {
    unsigned char raw[sizeof(Extended)];
    std::memcpy(raw, &v, sizeof(Extended));
    uint64_t mant;
    uint16_t se;
    std::memcpy(&mant, raw, 8);
    std::memcpy(&se, raw + 8, 2);
    const bool neg = se & 0x8000;
    int exp = se & 0x7FFF;
    if (exp == 0x7FFF) {
      throw RunTimeError((mant << 1) == 0 ? kFloatOverflow : kInvalidFloatOp);
    }
    if (exp == 0 || mant == 0) {  // zero or an extended subnormal: far below range
      std::memset(b_, 0, sizeof b_);
      return;
    }
    // Round the 64-bit significand to 40 bits, ties to even.
    uint64_t q = mant >> 24;
    const uint64_t rem = mant & 0xFFFFFF;
    if (rem > 0x800000 || (rem == 0x800000 && (q & 1))) ++q;
    if (q == (uint64_t{1} << 40)) {
      q >>= 1;
      ++exp;
    }
    const int e48 = exp - 16383 + 129;
    if (e48 > 255) throw RunTimeError(kFloatOverflow);
    if (e48 < 1) {  // below the smallest normal value: stores as 0
      std::memset(b_, 0, sizeof b_);
      return;
    }
    uint64_t frac = q & ((uint64_t{1} << 39) - 1);
    if (neg) frac |= uint64_t{1} << 39;
    b_[0] = static_cast<unsigned char>(e48);
    for (int i = 1; i <= 5; ++i) {
      b_[i] = static_cast<unsigned char>(frac & 0xFF);
      frac >>= 8;
    }
  }

  unsigned char b_[6] = {0, 0, 0, 0, 0, 0};
};
static_assert(sizeof(Real48) == 6, "Real48 must be exactly 6 bytes");

// An IEEE single or double whose stores are checked like Real48's.
template <class T>
class CheckedIeee {
 public:
  constexpr CheckedIeee() = default;
  CheckedIeee(Extended v) {  // NOLINT: implicit, a store rounds
    const T t = static_cast<T>(v);
    if (!std::isfinite(t)) [[unlikely]] {
      throw RunTimeError(std::isnan(t) ? kInvalidFloatOp : kFloatOverflow);
    }
    v_ = t;
  }
  operator Extended() const { return v_; }  // NOLINT: implicit, loads are exact
  static constexpr Extended Max() { return std::numeric_limits<T>::max(); }
  static constexpr Extended MinNormal() { return std::numeric_limits<T>::min(); }

 private:
  T v_ = 0;
};
static_assert(sizeof(CheckedIeee<float>) == 4 && sizeof(CheckedIeee<double>) == 8);

#if KARVO_FLOAT_SIZE == 6
using Float = Real48;
#elif KARVO_FLOAT_SIZE == 4
using Float = CheckedIeee<float>;
#elif KARVO_FLOAT_SIZE == 8
using Float = CheckedIeee<double>;
#else
#error "KARVO_FLOAT_SIZE must be 4, 6 or 8"
#endif
static_assert(sizeof(Float) == KARVO_FLOAT_SIZE);

// Arithmetic on Float happens in Extended. The templates take any arithmetic
// operand exactly, so `x + 1` or `2 * y` is never ambiguous.
template <class T>
concept Arith = std::is_arithmetic_v<T>;

#define KARVO_FLOAT_BINARY_OP(op)                                                       \
  inline Extended operator op(Float a, Float b) { return Extended(a) op Extended(b); } \
  template <Arith T>                                                                    \
  inline Extended operator op(Float a, T b) { return Extended(a) op Extended(b); }      \
  template <Arith T>                                                                    \
  inline Extended operator op(T a, Float b) { return Extended(a) op Extended(b); }
KARVO_FLOAT_BINARY_OP(+)
KARVO_FLOAT_BINARY_OP(-)
KARVO_FLOAT_BINARY_OP(*)
KARVO_FLOAT_BINARY_OP(/)
#undef KARVO_FLOAT_BINARY_OP

#define KARVO_FLOAT_COMPARE_OP(op)                                                  \
  inline bool operator op(Float a, Float b) { return Extended(a) op Extended(b); } \
  template <Arith T>                                                                \
  inline bool operator op(Float a, T b) { return Extended(a) op Extended(b); }      \
  template <Arith T>                                                                \
  inline bool operator op(T a, Float b) { return Extended(a) op Extended(b); }
KARVO_FLOAT_COMPARE_OP(==)
KARVO_FLOAT_COMPARE_OP(!=)
KARVO_FLOAT_COMPARE_OP(<)
KARVO_FLOAT_COMPARE_OP(<=)
KARVO_FLOAT_COMPARE_OP(>)
KARVO_FLOAT_COMPARE_OP(>=)
#undef KARVO_FLOAT_COMPARE_OP

inline Extended operator-(Float a) { return -Extended(a); }
inline Extended operator+(Float a) { return Extended(a); }

#define KARVO_FLOAT_COMPOUND_OP(op)                                          \
  template <class T>                                                         \
    requires(Arith<T> || std::is_same_v<T, Float>)                           \
  inline Float& operator op##=(Float& a, T b) {                             \
    a = Extended(a) op Extended(b);                                          \
    return a;                                                                \
  }
KARVO_FLOAT_COMPOUND_OP(+)
KARVO_FLOAT_COMPOUND_OP(-)
KARVO_FLOAT_COMPOUND_OP(*)
KARVO_FLOAT_COMPOUND_OP(/)
#undef KARVO_FLOAT_COMPOUND_OP
