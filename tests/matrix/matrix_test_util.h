// Helpers shared by the matrix tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "matrix/block_memory.h"
#include "matrix/float_matrix.h"
#include "platform/base/float_traits.h"

namespace matrix_test {

// Lifts the block-memory limit when the test ends, also on failure.
struct MemoryLimit {
  explicit MemoryLimit(uint64_t bytes) { block_memory::SetLimit(bytes); }
  ~MemoryLimit() { block_memory::SetLimit(block_memory::kNoLimit); }
};

// A stored matrix read and written through overriding Get and ElemPtr, so the
// kernels take their general way through the virtual operations.
class Indirect : public FloatMatrix {
 public:
  using FloatMatrix::FloatMatrix;
  Float Get(int i, int j) const override { return FloatMatrix::Get(i, j); }
  Float* ElemPtr(int i, int j) override { return FloatMatrix::ElemPtr(i, j); }
};

inline void FillRandom(FloatMatrix& m, std::mt19937& gen, double lo = -1.0, double hi = 1.0) {
  std::uniform_real_distribution<double> dist(lo, hi);
  for (int i = 1; i <= m.Rows(); ++i)
    for (int j = 1; j <= m.Cols(); ++j) *m.StoredElemPtr(i, j) = dist(gen);
}

inline void CopyInto(const FloatMatrix& from, FloatMatrix& to) {
  for (int i = 1; i <= from.Rows(); ++i)
    for (int j = 1; j <= from.Cols(); ++j) *to.StoredElemPtr(i, j) = from.StoredGet(i, j);
}

// Bitwise equality of the stored values (as their exact Extended values).
inline bool SameValues(const FloatMatrix& a, const FloatMatrix& b) {
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return false;
  for (int i = 1; i <= a.Rows(); ++i)
    for (int j = 1; j <= a.Cols(); ++j)
      if (Extended(a.StoredGet(i, j)) != Extended(b.StoredGet(i, j))) return false;
  return true;
}

// The stored bytes agree (a zero keeps its sign).
inline ::testing::AssertionResult SameBits(const FloatMatrix& a, const FloatMatrix& b) {
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return ::testing::AssertionFailure() << "sizes differ";
  for (int i = 1; i <= a.Rows(); ++i) {
    if (std::memcmp(a.RowPtr(i), b.RowPtr(i), FloatMatrix::RowBytes(a.Cols())) != 0) {
      return ::testing::AssertionFailure() << "row " << i << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

// Values of mixed size (binary exponents -spread..spread) so that the
// roundings differ from one element to the next.
inline void FillMixed(FloatMatrix& m, std::mt19937& gen, int spread = 8) {
  std::uniform_real_distribution<double> mant(-1.0, 1.0);
  std::uniform_int_distribution<int> ex(-spread, spread);
  for (int i = 1; i <= m.Rows(); ++i)
    for (int j = 1; j <= m.Cols(); ++j) *m.StoredElemPtr(i, j) = std::ldexp(mant(gen), ex(gen));
}

}  // namespace matrix_test
