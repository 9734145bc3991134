#include "matrix/block_memory.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/base/run_time_error.h"

namespace block_memory {
namespace {

Stats g_stats;
uint64_t g_limit = kNoLimit;
// Every block is preceded by a header that holds the size it was taken with,
// so a release of the wrong size is caught; the header keeps the block at the
// alignment malloc gives.
constexpr size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(size_t));

}  // namespace

void* Take(size_t bytes) {
  if (g_limit != kNoLimit && (bytes > g_limit || g_stats.bytes_in_use > g_limit - bytes)) {
    throw RunTimeError(kHeapOverflow);
  }
  auto* p = static_cast<unsigned char*>(std::calloc(kHeader + (bytes == 0 ? 1 : bytes), 1));
  if (p == nullptr) throw RunTimeError(kHeapOverflow);
  std::memcpy(p, &bytes, sizeof bytes);
  ++g_stats.blocks_taken;
  ++g_stats.blocks_in_use;
  g_stats.bytes_in_use += bytes;
  return p + kHeader;
}

void Release(void* block, size_t bytes) {
  if (block == nullptr) return;
  unsigned char* p = static_cast<unsigned char*>(block) - kHeader;
  size_t taken;
  std::memcpy(&taken, p, sizeof taken);
  assert(taken == bytes);
  (void)bytes;
  std::free(p);
  ++g_stats.blocks_released;
  --g_stats.blocks_in_use;
  g_stats.bytes_in_use -= taken;
}

Stats GetStats() { return g_stats; }

void SetLimit(uint64_t bytes) { g_limit = bytes; }

int RowsPerBlock(size_t row_bytes) {
  if (row_bytes == 0) return 1;
  const size_t k = 65536 / row_bytes;
  return k == 0 ? 1 : static_cast<int>(k);
}

}  // namespace block_memory
