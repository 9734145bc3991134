// The program's one pseudo-random generator: a 32-bit seed that is 0 at start-up
// and never reseeded, advanced by S := S * 134775813 + 1 (mod 2^32) at every
// draw, so every run of the program sees the same sequence.
#pragma once

#include <cstdint>

#include "platform/base/float.h"

// The seed; only the draws below change it.
extern uint32_t RandSeed;

// Advances the seed and answers it.
uint32_t NextRandSeed();
// A real in [0, 1): (the seed read as signed + 2^31) / 2^32.
Extended RandomReal();
// An integer 0..n-1 (0 when n is 0): the integer part of seed * n / 2^32.
uint32_t RandomBelow(uint16_t n);
