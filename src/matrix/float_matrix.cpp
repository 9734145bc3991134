/*
 * Allocates and releases Float matrix storage and maps element indices onto it. The block-diagonal
 * variant folds row indices into its strip and delegates to the base accessors; the all-zero
 * variant takes one cell and no rows. Init and Done are not virtual, so the static type decides
 * which version runs.
 */
#include "matrix/float_matrix.h"

#include <cassert>

#include "matrix/block_memory.h"

int FloatMatrix::RowsPerBlock(int cols) { return block_memory::RowsPerBlock(RowBytes(cols)); }

Float FloatMatrix::Get(int i, int j) const { return row_ptrs_[i - 1][j - 1]; }

Float* FloatMatrix::ElemPtr(int i, int j) { return row_ptrs_[i - 1] + (j - 1); }

void FloatMatrix::Init(int rows, int cols) {
  Done();
  if (rows <= 0 || cols <= 0) {  // nothing to store
    rows_ = rows < 0 ? 0 : rows;
    cols_ = cols < 0 ? 0 : cols;
    return;
  }
  try {
    // Kept apart from rows_, which is still 0 when TakeRows throws and Done has to release the
    // array.
    row_ptrs_bytes_ = static_cast<size_t>(rows) * sizeof(Float*);
    row_ptrs_ = static_cast<Float**>(block_memory::Take(row_ptrs_bytes_));
    block_memory::TakeRows(rows, cols, row_ptrs_, blocks_);
  } catch (const RunTimeError&) {
    Done();
    throw;
  }
  rows_ = rows;
  cols_ = cols;
}

void FloatMatrix::Done() {
  block_memory::ReleaseRows(blocks_);
  if (row_ptrs_ != nullptr) block_memory::Release(row_ptrs_, row_ptrs_bytes_);
  row_ptrs_ = nullptr;
  row_ptrs_bytes_ = 0;
  rows_ = 0;
  cols_ = 0;
}

// The strip row of element (i, j): i mod Rows, 0 taken as Rows.
Float BlockDiagonalMatrix::Get(int i, int j) const {
  // With rows_ = 2, element (5, 6) passes because 4 / 2 == 5 / 2, and maps to strip element (1,
  // 6).
  assert(rows_ > 0 && (i - 1) / rows_ == (j - 1) / rows_);
  return FloatMatrix::Get((i - 1) % rows_ + 1, j);
}

Float* BlockDiagonalMatrix::ElemPtr(int i, int j) {
  assert(rows_ > 0 && (i - 1) / rows_ == (j - 1) / rows_);
  return FloatMatrix::ElemPtr((i - 1) % rows_ + 1, j);
}

Float ZeroMatrix::Get(int, int) const { return Float(0.0L); }

Float* ZeroMatrix::ElemPtr(int, int) { return scratch_; }

void ZeroMatrix::Init(int rows, int cols) {
  Done();
  // Taken before the sizes are set, so a shortage leaves the matrix 0 x 0.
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
