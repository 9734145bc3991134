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
    rows_ = rows;  // rows not taken yet are null and skipped by Done
    for (int i = 0; i < rows; ++i) {
      row_ptrs_[i] = static_cast<Extended*>(block_memory::Take(RowBytes(cols)));
    }
  } catch (const RunTimeError&) {
    Done();
    throw;
  }
}

void ExtMatrix::Done() {
  if (row_ptrs_ != nullptr) {
    for (int i = rows_; i >= 1; --i) {
      if (row_ptrs_[i - 1] != nullptr) block_memory::Release(row_ptrs_[i - 1], RowBytes(cols_));
    }
    block_memory::Release(row_ptrs_, static_cast<size_t>(rows_) * sizeof(Extended*));
  }
  row_ptrs_ = nullptr;
  rows_ = 0;
  cols_ = 0;
}
