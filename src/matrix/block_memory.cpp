#include "matrix/block_memory.h"

#include <cassert>
#include <cstdlib>
#include <unordered_map>

#include "platform/base/run_time_error.h"

namespace block_memory {
namespace {

Stats g_stats;
uint64_t g_limit = kNoLimit;
// The size each block was taken with, so a release of the wrong size is caught.
// Never destroyed: the objects of the common state, which the program's end
// destroys with the other static objects, release their blocks here.
std::unordered_map<void*, size_t>& Sizes() {
  static auto* sizes = new std::unordered_map<void*, size_t>;
  return *sizes;
}

}  // namespace

void* Take(size_t bytes) {
  if (g_limit != kNoLimit && (bytes > g_limit || g_stats.bytes_in_use > g_limit - bytes)) {
    throw RunTimeError(kHeapOverflow);
  }
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (p == nullptr) throw RunTimeError(kHeapOverflow);
  Sizes()[p] = bytes;
  ++g_stats.blocks_taken;
  ++g_stats.blocks_in_use;
  g_stats.bytes_in_use += bytes;
  return p;
}

void Release(void* block, size_t bytes) {
  if (block == nullptr) return;
  auto it = Sizes().find(block);
  assert(it != Sizes().end() && it->second == bytes);
  if (it != Sizes().end()) {
    bytes = it->second;
    Sizes().erase(it);
  }
  std::free(block);
  ++g_stats.blocks_released;
  --g_stats.blocks_in_use;
  g_stats.bytes_in_use -= bytes;
}

Stats GetStats() { return g_stats; }

void SetLimit(uint64_t bytes) { g_limit = bytes; }

int RowsPerBlock(size_t row_bytes) {
  if (row_bytes == 0) return 1;
  const size_t k = 65536 / row_bytes;
  return k == 0 ? 1 : static_cast<int>(k);
}

}  // namespace block_memory
