/*
 * Sets up and frees the table's row storage through block_memory, with Done as the common reset
 * before building and after failure.
 */
#include "matrix/int_matrix.h"

#include <cassert>

#include "matrix/block_memory.h"
#include "platform/base/run_time_error.h"

int IntMatrix::RowsPerBlock(int cols) { return block_memory::RowsPerBlock(RowBytes(cols)); }

void IntMatrix::Init(int rows, int cols) {
  assert(rows <= kMaxRows);
  Done();
  // Init(0, 5) keeps Cols() at 5 but takes no blocks.
  if (rows <= 0 || cols <= 0) {
    rows_ = rows < 0 ? 0 : rows;
    cols_ = cols < 0 ? 0 : cols;
    return;
  }
  try {
    row_ptrs_.assign(static_cast<size_t>(rows), nullptr);
    block_memory::TakeRows(rows, cols, row_ptrs_.data(), blocks_);
  } catch (const RunTimeError&) {
    Done();
    throw;
  }
  // Set last, so a failed Init leaves both counts 0.
  rows_ = rows;
  cols_ = cols;
}

void IntMatrix::Done() {
  block_memory::ReleaseRows(blocks_);
  row_ptrs_.clear();
  rows_ = 0;
  cols_ = 0;
}
