// A set of the numbers 1 .. 256 * kIndexSetBlocks kept as blocks of 256 bits:
// number p is bit (p-1) mod 256 of block (p-1) div 256 + 1 (bit b of a block is
// bit b mod 8 of its byte b div 8). The blocks are enough for every point
// number up to MaxCoords div 2, and so for every parameter number.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#if KARVO_FLOAT_SIZE == 4
inline constexpr int kIndexSetBlocks = 32;
#elif KARVO_FLOAT_SIZE == 6
inline constexpr int kIndexSetBlocks = 22;
#else
inline constexpr int kIndexSetBlocks = 16;
#endif
inline constexpr int kIndexSetCapacity = 256 * kIndexSetBlocks;

class IndexSet {
 public:
  // A new set is empty.
  void Clear() { bytes_.fill(0); }
  // Numbers outside 1..kIndexSetCapacity are a fault of the caller (checked in
  // debug builds); elsewhere they are ignored and never contained.
  void Include(int p) {
    assert(p >= 1 && p <= kIndexSetCapacity);
    if (p < 1 || p > kIndexSetCapacity) return;
    bytes_[static_cast<unsigned>(p - 1) >> 3] |= static_cast<uint8_t>(1u << ((p - 1) & 7));
  }
  bool Contains(int p) const {
    assert(p >= 1 && p <= kIndexSetCapacity);
    if (p < 1 || p > kIndexSetCapacity) return false;
    return (bytes_[static_cast<unsigned>(p - 1) >> 3] >> ((p - 1) & 7)) & 1u;
  }
  // Bit b (0..255) of block k (1..kIndexSetBlocks).
  bool Bit(int block, int bit) const {
    const int b = (block - 1) * 256 + bit;
    return (bytes_[static_cast<unsigned>(b) >> 3] >> (b & 7)) & 1u;
  }

 private:
  std::array<uint8_t, 32 * kIndexSetBlocks> bytes_{};
};
