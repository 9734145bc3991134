/*
 * Steps one shared seed and scales it into a real or a bounded integer.
 */
#include "expr/random.h"

uint32_t RandSeed = 0;

uint32_t NextRandSeed() {
  RandSeed = RandSeed * 134775813u + 1u;  // unsigned: wraps modulo 2^32
  return RandSeed;
}

Extended RandomReal() {
  const auto s = static_cast<int32_t>(NextRandSeed());
  return (static_cast<Extended>(s) + 2147483648.0L) / 4294967296.0L;
}

uint32_t RandomBelow(uint16_t n) {
  // Held in 64 bits so that s * n cannot overflow: s = 2^31 and n = 10 give 5.
  const uint64_t s = NextRandSeed();
  return static_cast<uint32_t>((s * n) >> 32);
}
