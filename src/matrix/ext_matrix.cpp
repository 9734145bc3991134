/*
 * Builds and frees a row table on block_memory; Init clears any earlier table first and calls Done
 * again when an allocation fails.
 */
#include "matrix/ext_matrix.h"

#include "matrix/block_memory.h"
#include "platform/base/run_time_error.h"

void ExtMatrix::Init(int rows, int cols) {
  Done();
  if (rows <= 0 || cols <= 0) {
    rows_ = rows < 0 ? 0 : rows;
    cols_ = cols < 0 ? 0 : cols;
    return;
  }
  cols_ = cols;
  try {
    row_ptrs_ = static_cast<Extended**>(
        block_memory::Take(static_cast<size_t>(rows) * sizeof(Extended*)));
    // Set before TakeRows, because Done derives the pointer array's release size from rows_ if
    // that call throws.
    rows_ = rows;
    block_memory::TakeRows(rows, cols, row_ptrs_, blocks_);
  } catch (const RunTimeError&) {
    Done();
    throw;
  }
}

void ExtMatrix::Done() {
  if (row_ptrs_ != nullptr) {
    block_memory::ReleaseRows(blocks_);
    block_memory::Release(row_ptrs_, static_cast<size_t>(rows_) * sizeof(Extended*));
  }
  row_ptrs_ = nullptr;
  rows_ = 0;
  cols_ = 0;
}
