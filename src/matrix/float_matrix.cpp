#include "matrix/float_matrix.h"

#include <cassert>

#include "matrix/block_memory.h"

int FloatMatrix::RowsPerBlock(int cols) {
  const size_t row_bytes = RowBytes(cols);
  if (row_bytes == 0) return 1;
  const size_t k = 65536 / row_bytes;
  return k == 0 ? 1 : static_cast<int>(k);
}

Float FloatMatrix::Get(int i, int j) { return row_ptrs_[i - 1][j - 1]; }

Float* FloatMatrix::ElemPtr(int i, int j) { return row_ptrs_[i - 1] + (j - 1); }

void FloatMatrix::Init(int rows, int cols) {
  Done();
  if (rows <= 0 || cols <= 0) {  // nothing to store
    rows_ = rows < 0 ? 0 : rows;
    cols_ = cols < 0 ? 0 : cols;
    return;
  }
  const size_t row_bytes = RowBytes(cols);
  const int k = RowsPerBlock(cols);
  try {
    row_ptrs_bytes_ = static_cast<size_t>(rows) * sizeof(Float*);
    row_ptrs_ = static_cast<Float**>(block_memory::Take(row_ptrs_bytes_));
    blocks_.reserve(static_cast<size_t>(rows / k + 1));
    for (int r = 0; r < rows; r += k) {
      const int q = rows - r < k ? rows - r : k;
      const size_t bytes = static_cast<size_t>(q) * row_bytes;
      Float* start = static_cast<Float*>(block_memory::Take(bytes));
      blocks_.push_back({start, bytes, r + 1, q});
      for (int t = 0; t < q; ++t) row_ptrs_[r + t] = start + static_cast<size_t>(t) * cols;
    }
  } catch (const RunTimeError&) {
    Done();
    throw;
  }
  rows_ = rows;
  cols_ = cols;
}

void FloatMatrix::Done() {
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
    block_memory::Release(it->start, it->bytes);
  }
  blocks_.clear();
  if (row_ptrs_ != nullptr) block_memory::Release(row_ptrs_, row_ptrs_bytes_);
  row_ptrs_ = nullptr;
  row_ptrs_bytes_ = 0;
  rows_ = 0;
  cols_ = 0;
}

// The strip row of element (i, j): i mod Rows, 0 taken as Rows.
Float BlockDiagonalMatrix::Get(int i, int j) {
  assert(rows_ > 0 && (i - 1) / rows_ == (j - 1) / rows_);
  return FloatMatrix::Get((i - 1) % rows_ + 1, j);
}

Float* BlockDiagonalMatrix::ElemPtr(int i, int j) {
  assert(rows_ > 0 && (i - 1) / rows_ == (j - 1) / rows_);
  return FloatMatrix::ElemPtr((i - 1) % rows_ + 1, j);
}

Float ZeroMatrix::Get(int, int) { return Float(0.0L); }

Float* ZeroMatrix::ElemPtr(int, int) { return scratch_; }

void ZeroMatrix::Init(int rows, int cols) {
  Done();
  scratch_ = static_cast<Float*>(block_memory::Take(sizeof(Float)));
  rows_ = rows;
  cols_ = cols;
}

void ZeroMatrix::Done() {
  FloatMatrix::Done();
  if (scratch_ != nullptr) block_memory::Release(scratch_, sizeof(Float));
  scratch_ = nullptr;
  rows_ = 0;
  cols_ = 0;
}
