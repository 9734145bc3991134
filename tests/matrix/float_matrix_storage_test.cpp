// Row storage of FloatMatrix: rows per block, block starts and sizes, what Done
// releases, zero-filled elements, a shortage of memory.
#include <gtest/gtest.h>

#include <vector>

#include "matrix/block_memory.h"
#include "matrix/float_matrix.h"
#include "matrix/matrix_test_util.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"

namespace {

// An expected layout. The numbers in block_rows must add up to rows, since the test walks the
// blocks and ends one past the last row.
struct StorageCase {
  int rows, cols;
  int rows_per_block;
  std::vector<int> block_rows;  // rows of each block, in order
};

// Rows per block: 65536 div (cols * size of Float), at least 1.
std::vector<StorageCase> Cases() {
#if KARVO_FLOAT_SIZE == 6
  // 65536 div 60 = 1092 rows fit a block, and 2500 = 1092 + 1092 + 316.
  return {{2500, 10, 1092, {1092, 1092, 316}},  // RowBytes 60
          {3, 10922, 1, {1, 1, 1}},             // RowBytes 65532
          {1092, 10, 1092, {1092}},
          {1, 1, 10922, {1}}};
#elif KARVO_FLOAT_SIZE == 8
  // With 10 columns a row has 80 bytes, 65536 div 80 = 819, and 2500 = 3 * 819 + 43.
  return {{5000, 2, 4096, {4096, 904}},  // RowBytes 16: a full block is 65536 bytes
          {2500, 10, 819, {819, 819, 819, 43}},
          {2, 8191, 1, {1, 1}},  // RowBytes 65528
          {8192, 1, 8192, {8192}}};
#else
  // 65536 div 40 = 1638, and 2500 = 1638 + 862. In the last case a single row fills a whole block.
  return {{2500, 10, 1638, {1638, 862}},  // RowBytes 40
          {9000, 4, 4096, {4096, 4096, 808}},  // a full block is 65536 bytes
          {2, 16383, 1, {1, 1}},  // RowBytes 65532
          {5, 16384, 1, {1, 1, 1, 1, 1}}};  // RowBytes 65536
#endif
}

TEST(FloatMatrixStorage, RowsPerBlockBlockStartsAndRelease) {
  for (const StorageCase& c : Cases()) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
    // The counters are shared by the whole process, so the test compares differences from this
    // point and not absolute numbers.
    const auto before = block_memory::GetStats();
    FloatMatrix m;
    m.Init(c.rows, c.cols);
    EXPECT_EQ(m.Rows(), c.rows);
    EXPECT_EQ(m.Cols(), c.cols);
    EXPECT_EQ(FloatMatrix::RowsPerBlock(c.cols), c.rows_per_block);
    const size_t row_bytes = static_cast<size_t>(c.cols) * kFloatSize;
    ASSERT_EQ(m.Blocks().size(), c.block_rows.size());
    int first = 1;
    for (size_t b = 0; b < c.block_rows.size(); ++b) {
      const auto& blk = m.Blocks()[b];
      EXPECT_EQ(blk.first_row, first);
      EXPECT_EQ(blk.rows, c.block_rows[b]);
      EXPECT_EQ(blk.bytes, static_cast<size_t>(c.block_rows[b]) * row_bytes);
      EXPECT_LE(blk.bytes, 65536u);
      EXPECT_EQ(m.RowPtr(first), blk.start);  // the block's first row is its start
      // Inside a block the rows follow each other without gaps, so a row's address is the block's
      // start plus a multiple of the row size.
      for (int r = first; r < first + blk.rows; ++r) {
        EXPECT_EQ(reinterpret_cast<const char*>(m.RowPtr(r)),
                  reinterpret_cast<const char*>(blk.start) + (r - first) * row_bytes);
      }
      first += blk.rows;
    }
    // The blocks cover each row once: for 1092, 1092 and 316 rows, first goes 1, 1093, 2185, 2501.
    EXPECT_EQ(first, c.rows + 1);
    const auto built = block_memory::GetStats();
    EXPECT_EQ(built.blocks_taken - before.blocks_taken, c.block_rows.size() + 1);  // + row pointers
    m.Done();
    const auto after = block_memory::GetStats();
    EXPECT_EQ(after.blocks_released - built.blocks_released, c.block_rows.size() + 1);
    EXPECT_EQ(after.bytes_in_use, before.bytes_in_use);
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_TRUE(m.Blocks().empty());
  }
}

#if KARVO_FLOAT_SIZE == 8
TEST(FloatMatrixStorage, FullBlockOfTwoColumnsIsExactly64KiB) {
  FloatMatrix m(4096, 2);
  ASSERT_EQ(m.Blocks().size(), 1u);
  EXPECT_EQ(m.Blocks()[0].bytes, 65536u);
}
#endif

TEST(FloatMatrixStorage, NewMatrixIsZeroEvenWhereAnEarlierOneWasWritten) {
  // Each round writes only nonzero values, and the matrix is released at the end of the round, so
  // the next one may get the same memory back and must clear it.
  for (int round = 0; round < 3; ++round) {
    FloatMatrix m(300, 7);
    for (int i = 1; i <= 300; ++i)
      for (int j = 1; j <= 7; ++j) {
        // Read before this element is written, so a write that reached a later element would show
        // here too.
        ASSERT_EQ(Extended(m.Get(i, j)), 0.0L);
        *m.ElemPtr(i, j) = i * 10 + j;
      }
    EXPECT_EQ(Extended(m.Get(300, 7)), 3007.0L);
    EXPECT_EQ(Extended(m.StoredGet(12, 3)), 123.0L);
  }
}

TEST(FloatMatrixStorage, DestructorReleasesWhatInitTook) {
  const auto before = block_memory::GetStats();
  {
    FloatMatrix a(100, 100);
    // Held through the base type, so the derived storage is released only if the destructor is
    // virtual.
    std::unique_ptr<FloatMatrix> z = std::make_unique<ZeroMatrix>(5, 5);
    std::unique_ptr<FloatMatrix> d = std::make_unique<BlockDiagonalMatrix>(3, 30);
    FloatMatrix twice(10, 10);
    twice.Init(20, 20);  // releases the first storage
  }
  EXPECT_EQ(block_memory::GetStats().bytes_in_use, before.bytes_in_use);
  EXPECT_EQ(block_memory::GetStats().blocks_in_use, before.blocks_in_use);
}

TEST(FloatMatrixStorage, ShortageRaises203AndLeavesNothingTaken) {
  const auto before = block_memory::GetStats();
  // Room for the row pointers and a little over one block of 10 columns.
  const size_t one_block = FloatMatrix::RowsPerBlock(10) * FloatMatrix::RowBytes(10);
  FloatMatrix m;
  {
    // The row pointers and the first block fit but the second block does not, so Init fails part
    // way and has to give back what it already took. The limit ends with this scope, before the
    // second Init.
    matrix_test::MemoryLimit limit(before.bytes_in_use + 5000 * sizeof(Float*) + one_block + 100);
    try {
      m.Init(5000, 10);
      FAIL() << "no error raised";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.Code(), 203);
    }
  }
  EXPECT_EQ(m.Rows(), 0);
  EXPECT_EQ(m.Cols(), 0);
  EXPECT_TRUE(m.Blocks().empty());
  EXPECT_EQ(block_memory::GetStats().bytes_in_use, before.bytes_in_use);
  m.Init(5000, 10);  // usable again once memory is there
  EXPECT_EQ(Extended(m.Get(5000, 10)), 0.0L);
}

// Only the diagonal blocks are stored, side by side in a strip of 3 rows: row i goes to strip row
// (i - 1) mod 3 + 1 and the column stays. Element (5, 6) is in strip row 2 and reads 206.
TEST(BlockDiagonalMatrix, MapsRowsIntoTheStrip) {
  BlockDiagonalMatrix s;
  s.Init(3, 12);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 12; ++j) *s.StoredElemPtr(i, j) = 100 * i + j;
  struct Map { int i, j, strip_row; };
  // Every pair lies inside a diagonal block, as Get and ElemPtr require.
  for (const Map& m : {Map{5, 6, 2}, Map{3, 3, 3}, Map{6, 4, 3}, Map{1, 1, 1}, Map{12, 10, 3},
                       Map{10, 12, 1}, Map{7, 9, 1}}) {
    EXPECT_EQ(Extended(s.Get(m.i, m.j)), 100 * m.strip_row + m.j) << m.i << "," << m.j;
    EXPECT_EQ(s.ElemPtr(m.i, m.j), s.StoredElemPtr(m.strip_row, m.j));
  }
  // Through the base, the virtual operations still map.
  FloatMatrix& base = s;
  *base.ElemPtr(8, 7) = -1.5L;
  // Row 8 maps to strip row (8 - 1) mod 3 + 1 = 2.
  EXPECT_EQ(Extended(s.StoredGet(2, 7)), -1.5L);
  EXPECT_EQ(Extended(base.Get(8, 7)), -1.5L);
}

TEST(ZeroMatrix, ReadsZeroAndDiscardsWrites) {
  const auto before = block_memory::GetStats();
  {
    ZeroMatrix z;
    z.Init(4, 6);
    EXPECT_EQ(z.Rows(), 4);
    EXPECT_EQ(z.Cols(), 6);
    ASSERT_NE(z.Scratch(), nullptr);
    EXPECT_EQ(Extended(*z.Scratch()), 0.0L);
    FloatMatrix& m = z;
    *m.ElemPtr(2, 3) = 42.0L;
    *m.ElemPtr(100, 200) = 7.0L;
    // Read after the two writes, so neither 42 nor 7 may come back, and indexes outside 4 by 6
    // read as zero too.
    for (int i : {1, 2, 4, 0, 100, -3})
      for (int j : {1, 3, 6, 7, 200}) EXPECT_EQ(Extended(m.Get(i, j)), 0.0L);
    // Different elements share one address, so a value written through ElemPtr is not kept for its
    // element.
    EXPECT_EQ(m.ElemPtr(1, 1), m.ElemPtr(4, 6));
    EXPECT_TRUE(z.Blocks().empty());
    z.Done();
    EXPECT_EQ(z.Rows(), 0);
    EXPECT_EQ(z.Cols(), 0);
    EXPECT_EQ(block_memory::GetStats().bytes_in_use, before.bytes_in_use);
  }
  // The destructor runs after Done and must not release the storage a second time.
  EXPECT_EQ(block_memory::GetStats().bytes_in_use, before.bytes_in_use);
}

}  // namespace
