// The memory of matrix rows, step tables and kernel buffers: zero-filled blocks
// taken and returned with their byte size. A block that cannot be supplied is
// run-time error 203, raised before anything is written into it.
//
// The counters and the limit are there so tests can check that every object
// returns exactly what it took, and can provoke a shortage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace block_memory {

// A zero-filled block of `bytes` bytes (at least 1 byte is taken for 0).
// Raises RunTimeError(203) when the block cannot be supplied.
void* Take(size_t bytes);
// Returns a block from Take with the byte size it was taken with.
void Release(void* block, size_t bytes);

struct Stats {
  uint64_t blocks_taken = 0;     // calls of Take that succeeded
  uint64_t blocks_released = 0;  // calls of Release
  uint64_t bytes_in_use = 0;     // taken and not yet released
  uint64_t blocks_in_use = 0;
};
Stats GetStats();

// Test hook: Take fails (error 203) once bytes_in_use would exceed `bytes`.
// NoLimit() lifts it.
constexpr uint64_t kNoLimit = UINT64_MAX;
void SetLimit(uint64_t bytes);

// A buffer of n values of T in one block, returned on every way out: the
// scratch rows and tables of the kernels and of the adjusted-point
// covariances. Its values start at 0. A shortage is run-time error 203,
// raised before anything is written.
template <class T>
class BlockBuffer {
 public:
  explicit BlockBuffer(int n) : bytes_(static_cast<size_t>(n) * sizeof(T)), p_(static_cast<T*>(Take(bytes_))) {}
  ~BlockBuffer() { Release(p_, bytes_); }
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;

  T* data() { return p_; }
  size_t bytes() const { return bytes_; }
  // Value i, 1-based as the tables of the program are.
  T& operator[](int i) { return p_[i - 1]; }

 private:
  size_t bytes_;
  T* p_;
};

// The storage rule of table rows: k = 65536 div row_bytes rows (at least 1)
// share one block of exactly k * row_bytes bytes; the last block holds the
// remaining rows.
int RowsPerBlock(size_t row_bytes);

// One block of row storage.
template <class T>
struct RowBlock {
  T* start;       // first element of the block's first row
  size_t bytes;   // exactly rows * row bytes
  int first_row;  // 1-based row that begins at start
  int rows;       // rows held in the block
};

// Takes the blocks of a rows x cols table by the storage rule and points
// row_ptrs[i - 1] at row i. On a shortage (RunTimeError 203) the blocks taken
// so far stay listed in `blocks` for the caller's release.
template <class T>
void TakeRows(int rows, int cols, T** row_ptrs, std::vector<RowBlock<T>>& blocks) {
  const size_t row_bytes = static_cast<size_t>(cols) * sizeof(T);
  const int k = RowsPerBlock(row_bytes);
  blocks.reserve(static_cast<size_t>(rows / k + 1));
  for (int r = 0; r < rows; r += k) {
    const int q = rows - r < k ? rows - r : k;
    const size_t bytes = static_cast<size_t>(q) * row_bytes;
    T* start = static_cast<T*>(Take(bytes));
    blocks.push_back({start, bytes, r + 1, q});
    for (int t = 0; t < q; ++t) row_ptrs[r + t] = start + static_cast<size_t>(t) * cols;
  }
}

// Releases the listed blocks, the last first, and empties the list.
template <class T>
void ReleaseRows(std::vector<RowBlock<T>>& blocks) {
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) Release(it->start, it->bytes);
  blocks.clear();
}

}  // namespace block_memory
