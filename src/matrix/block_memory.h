// The memory of matrix rows, step tables and kernel buffers: zero-filled blocks
// taken and returned with their byte size. A block that cannot be supplied is
// run-time error 203, raised before anything is written into it.
//
// The counters and the limit are there so tests can check that every object
// returns exactly what it took, and can provoke a shortage.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace block_memory
