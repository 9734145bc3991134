#include "matrix/int_matrix.h"

#include <cassert>

#include "matrix/block_memory.h"
#include "platform/run_time_error.h"

int IntMatrix::RowsPerBlock(int cols) {
  const size_t row_bytes = RowBytes(cols);
  if (row_bytes == 0) return 1;
  const size_t k = 65536 / row_bytes;
  return k == 0 ? 1 : static_cast<int>(k);
}

void IntMatrix::Init(int rows, int cols) {
  assert(rows <= kMaxRows);
  Done();
  if (rows <= 0 || cols <= 0) {
    rows_ = rows < 0 ? 0 : rows;
    cols_ = cols < 0 ? 0 : cols;
    return;
  }
  const size_t row_bytes = RowBytes(cols);
  const int k = RowsPerBlock(cols);
  try {
    row_ptrs_.assign(static_cast<size_t>(rows), nullptr);
    for (int r = 0; r < rows; r += k) {
      const int q = rows - r < k ? rows - r : k;
      const size_t bytes = static_cast<size_t>(q) * row_bytes;
      int16_t* start = static_cast<int16_t*>(block_memory::Take(bytes));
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

void IntMatrix::Done() {
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
    block_memory::Release(it->start, it->bytes);
  }
  blocks_.clear();
  row_ptrs_.clear();
  rows_ = 0;
  cols_ = 0;
}
