// A table of at most 20 rows of 16-bit integers (the function-point
// connections), stored like a FloatMatrix: k = 65536 div (2 * Cols) rows per
// zero-filled block, the last block holding the rest. Indices are 1-based and
// not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "matrix/block_memory.h"

class IntMatrix {
 public:
  static constexpr int kMaxRows = 20;

  // One block of row storage.
  using Block = block_memory::RowBlock<int16_t>;

  IntMatrix() = default;
  ~IntMatrix() { Done(); }
  IntMatrix(const IntMatrix&) = delete;
  IntMatrix& operator=(const IntMatrix&) = delete;

  // Rows above kMaxRows are a fault of the caller (checked in debug builds).
  // A table built before is released first. RunTimeError(203) when memory runs
  // out (the table is then empty).
  void Init(int rows, int cols);
  // Releases the blocks the rows start, from the last row up.
  void Done();

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int Get(int i, int j) const { return row_ptrs_[i - 1][j - 1]; }
  int16_t* ElemPtr(int i, int j) { return row_ptrs_[i - 1] + (j - 1); }
  int16_t* RowPtr(int i) { return row_ptrs_[i - 1]; }

  const std::vector<Block>& Blocks() const { return blocks_; }
  static size_t RowBytes(int cols) { return static_cast<size_t>(cols) * sizeof(int16_t); }
  static int RowsPerBlock(int cols);

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<int16_t*> row_ptrs_;
  std::vector<Block> blocks_;
};
