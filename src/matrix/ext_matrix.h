// A table of rows of Extended values (the numeric-derivative step tables): a
// row-pointer array and zero-filled rows, which share blocks of at most 64 KiB
// by the storage rule of the matrices (block_memory::TakeRows): a table has a
// row per coordinate, and a block of its own for each row would cost an
// allocation each. Indices are 1-based and not checked.
#pragma once

#include <cstddef>
#include <vector>

#include "matrix/block_memory.h"
#include "platform/base/float.h"

class ExtMatrix {
 public:
  ExtMatrix() = default;
  ~ExtMatrix() { Done(); }
  ExtMatrix(const ExtMatrix&) = delete;
  ExtMatrix& operator=(const ExtMatrix&) = delete;

  // Takes the row-pointer array and then rows 1..Rows, zero-filled. A table
  // built before is released first. RunTimeError(203) when memory runs out
  // (the table is then empty).
  void Init(int rows, int cols);
  // Releases the row blocks, the last first, then the row-pointer array.
  void Done();

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  Extended* RowPtr(int i) { return row_ptrs_[i - 1]; }
  Extended Get(int i, int j) const { return row_ptrs_[i - 1][j - 1]; }
  Extended* ElemPtr(int i, int j) { return row_ptrs_[i - 1] + (j - 1); }

  static size_t RowBytes(int cols) { return static_cast<size_t>(cols) * sizeof(Extended); }

 private:
  int rows_ = 0;
  int cols_ = 0;
  Extended** row_ptrs_ = nullptr;
  std::vector<block_memory::RowBlock<Extended>> blocks_;
};
