// IndexSet bit positions, IntMatrix and ExtMatrix storage.
#include <gtest/gtest.h>

#include "matrix/block_memory.h"
#include "matrix/ext_matrix.h"
#include "matrix/index_set.h"
#include "matrix/int_matrix.h"
#include "matrix/matrix_test_util.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"

namespace {

TEST(IndexSet, HoldsEveryPointNumber) {
  // Blocks of 256 bits, enough for MaxCoords div 2.
  EXPECT_GE(kIndexSetCapacity, MaxCoords / 2);
#if KARVO_FLOAT_SIZE == 6
  // At 256 bits a block, 22 blocks hold the numbers 1..5632, 16 blocks 1..4096 and 32 blocks
  // 1..8192.
  EXPECT_EQ(kIndexSetBlocks, 22);
#elif KARVO_FLOAT_SIZE == 8
  EXPECT_EQ(kIndexSetBlocks, 16);
#else
  EXPECT_EQ(kIndexSetBlocks, 32);
#endif
}

// Numbers, blocks and their positions start at 1, bits at 0: p is bit (p - 1) mod 256 of block (p
// - 1) div 256 + 1. So 256 is the last bit of block 1 and 257 the first of block 2, the boundary
// where an error of one would show.
TEST(IndexSet, BitPositions) {
  IndexSet s;
  // A new set is empty without a call of Clear.
  for (int p = 1; p <= kIndexSetCapacity; ++p) ASSERT_FALSE(s.Contains(p));
  s.Include(257);
  EXPECT_TRUE(s.Contains(257));
  EXPECT_TRUE(s.Bit(2, 0));
  EXPECT_FALSE(s.Contains(1));
  EXPECT_FALSE(s.Contains(256));
  s.Include(256);
  EXPECT_TRUE(s.Bit(1, 255));
  s.Include(1);
  EXPECT_TRUE(s.Bit(1, 0));
  s.Include(kIndexSetCapacity);
  EXPECT_TRUE(s.Bit(kIndexSetBlocks, 255));
  // Exactly the four numbers included above, so no Include has set a second bit.
  int count = 0;
  for (int p = 1; p <= kIndexSetCapacity; ++p) count += s.Contains(p);
  EXPECT_EQ(count, 4);
  s.Clear();
  for (int p : {1, 256, 257, kIndexSetCapacity}) EXPECT_FALSE(s.Contains(p));
}

TEST(IntMatrix, StorageRule) {
  struct Case { int rows, cols, per_block; std::vector<int> block_rows; };
  // Elements take 2 bytes and a block holds as many whole rows as fit into 65536 bytes: 65536 / (2
  // * 2048) = 16, so 20 rows split into 16 and 4; 65536 / (2 * 11) rounds down to 2978; at 32768
  // columns one row fills a block.
  for (const Case& c : {Case{20, 2048, 16, {16, 4}}, Case{3, 11, 2978, {3}},
                        Case{20, 32768, 1, std::vector<int>(20, 1)}}) {
    const auto before = block_memory::GetStats();
    IntMatrix m;
    m.Init(c.rows, c.cols);
    EXPECT_EQ(IntMatrix::RowsPerBlock(c.cols), c.per_block);
    ASSERT_EQ(m.Blocks().size(), c.block_rows.size());
    // Number of the first row in the current block: 1 and then 17 for the 20 x 2048 matrix. Its
    // row pointer has to be the start of the block.
    int first = 1;
    for (size_t b = 0; b < c.block_rows.size(); ++b) {
      EXPECT_EQ(m.Blocks()[b].rows, c.block_rows[b]);
      EXPECT_EQ(m.Blocks()[b].bytes, static_cast<size_t>(c.block_rows[b]) * 2 * c.cols);
      EXPECT_EQ(m.RowPtr(first), m.Blocks()[b].start);
      first += c.block_rows[b];
    }
    for (int i = 1; i <= c.rows; ++i)
      for (int j = 1; j <= c.cols; j += 97) ASSERT_EQ(m.Get(i, j), 0);
    *m.ElemPtr(c.rows, c.cols) = -5461;
    EXPECT_EQ(m.Get(c.rows, c.cols), -5461);
    m.Done();
    const auto after = block_memory::GetStats();
    // As many blocks come back as Blocks() listed.
    EXPECT_EQ(after.blocks_released - before.blocks_released, c.block_rows.size());
    EXPECT_EQ(after.bytes_in_use, before.bytes_in_use);
  }
  // The first block of 20 x 2048 is exactly 64 KiB.
  IntMatrix m;
  m.Init(20, 2048);
  EXPECT_EQ(m.Blocks()[0].bytes, 65536u);
}

TEST(ExtMatrix, RowsOfExtendedValues) {
  const auto before = block_memory::GetStats();
  {
    ExtMatrix t;
    t.Init(50, 4);
    EXPECT_EQ(t.Rows(), 50);
    EXPECT_EQ(t.Cols(), 4);
    const auto built = block_memory::GetStats();
    // The 50 rows of 4 values share one block (the storage rule of the
    // matrices), then the row pointers.
    EXPECT_EQ(built.blocks_taken - before.blocks_taken, 2u);
    EXPECT_EQ(built.bytes_in_use - before.bytes_in_use,
              50 * 4 * sizeof(Extended) + 50 * sizeof(Extended*));
    for (int i = 1; i <= 50; ++i)
      for (int j = 1; j <= 4; ++j) ASSERT_EQ(t.Get(i, j), 0.0L);
    *t.ElemPtr(7, 3) = 1.0L / 3.0L;  // kept in full extended precision
    EXPECT_EQ(t.Get(7, 3), 1.0L / 3.0L);
    EXPECT_EQ(t.RowPtr(7) + 2, t.ElemPtr(7, 3));
    t.Done();
    const auto after = block_memory::GetStats();
    EXPECT_EQ(after.blocks_released - built.blocks_released, 2u);
  }
  // Checked again once t is destroyed: the destructor running after Done must not release anything
  // a second time.
  EXPECT_EQ(block_memory::GetStats().bytes_in_use, before.bytes_in_use);
}

TEST(ExtMatrix, LargeTableInBlocksOf64KiB) {
  const auto before = block_memory::GetStats();
  ExtMatrix t;
  t.Init(3000, 4);
  const size_t per_block = 65536 / (4 * sizeof(Extended));  // 1024 rows of 64 bytes
  // Rounded up, 3000 rows at 1024 a block need (3000 + 1023) / 1024 = 3 blocks; the one added is
  // for the row pointers.
  EXPECT_EQ(block_memory::GetStats().blocks_taken - before.blocks_taken, (3000 + per_block - 1) / per_block + 1);
  for (int i = 1; i <= 3000; ++i) {
    for (int j = 1; j <= 4; ++j) *t.ElemPtr(i, j) = i * 10 + j;  // every row its own storage
  }
  // Read only after all rows are written, so rows sharing storage would show the value of a later
  // one. Row 7 has to give 74.
  for (int i = 1; i <= 3000; ++i) ASSERT_EQ(t.Get(i, 4), i * 10 + 4) << "row " << i;
  t.Done();
  EXPECT_EQ(block_memory::GetStats().bytes_in_use, before.bytes_in_use);
}

TEST(StepTables, ShortageRaises203AndLeavesNothingTaken) {
  const auto before = block_memory::GetStats();
  ExtMatrix t;
  IntMatrix m;
  {
    // The limit counts all bytes in use, hence the sum. Both tables need far more than the spare
    // 1000 bytes: the first 100 * 4 Extended values, the second 20 * 5000 * 2 bytes.
    matrix_test::MemoryLimit limit(before.bytes_in_use + 1000);
    EXPECT_THROW(t.Init(100, 4), RunTimeError);
    EXPECT_THROW(m.Init(20, 5000), RunTimeError);
  }
  // After a failed Init the objects report no rows, as if it had not been called.
  EXPECT_EQ(t.Rows(), 0);
  EXPECT_EQ(m.Rows(), 0);
  EXPECT_EQ(block_memory::GetStats().bytes_in_use, before.bytes_in_use);
  try {
    // Destroyed when the error leaves the try block, so the limit is already lifted in the
    // handler.
    matrix_test::MemoryLimit limit(before.bytes_in_use);
    t.Init(1, 4);
    ADD_FAILURE() << "no run-time error with no memory left";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Code(), 203);
  }
}

}  // namespace
