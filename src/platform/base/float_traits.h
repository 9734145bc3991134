// What the size of Float decides: the name shown in the iteration menu, the
// precision of the stop rule, the number editor's mantissa length, the width of a
// number in scientific notation, the digits kept when rounding to an uncertainty,
// the capacity limit MaxCoords and the range of values that can be entered.
#pragma once

#include <cstdint>

#include "platform/base/float.h"

struct FloatTraits {
  const char* name;             // "single", "real", "double"
  Extended type_precision;      // relative precision of the precision stop rule
  int mantissa_length;          // editor: characters of a mantissa with a decimal point
  int field_width;              // scientific text: 2 * size + 7
  int significant_digits;       // kept when a value is rounded to its uncertainty
  int max_coords;               // 65535 div size
  Extended max_value;           // largest finite value
  Extended min_normal;          // smallest normal value
};

constexpr int kFloatSize = KARVO_FLOAT_SIZE;

constexpr FloatTraits MakeFloatTraits() {
#if KARVO_FLOAT_SIZE == 4
  return {"single", 5E-7L, 8, 15, 7, 16383, Float::Max(), Float::MinNormal()};
#elif KARVO_FLOAT_SIZE == 6
  return {"real", 1E-11L, 12, 19, 11, 10922, Float::Max(), Float::MinNormal()};
#else
  return {"double", 1E-15L, 16, 23, 15, 8191, Float::Max(), Float::MinNormal()};
#endif
}

inline constexpr FloatTraits kFloat = MakeFloatTraits();

// The limit on m*d and on the length of any Float vector.
inline constexpr int MaxCoords = kFloat.max_coords;
// The limit on r and on 2d (the extended values that fit in AVector).
inline constexpr int MaxParams = 6553;
static_assert(MaxCoords == 65535 / kFloatSize);
static_assert(kFloat.field_width == 2 * kFloatSize + 7);
