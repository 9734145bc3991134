// What callers must keep and debug builds check.
#include <gtest/gtest.h>

#include "matrix/float_matrix.h"
#include "matrix/index_set.h"
#include "matrix/int_matrix.h"
#include "matrix/kernels.h"

namespace {

#ifndef NDEBUG

// The blocks are 3 by 3 along the diagonal: row 1 has columns 1 to 3, so column 4 is outside, and
// row 7 has columns 7 to 9, so column 3 is outside.
TEST(DebugChecksDeathTest, BlockDiagonalOutsideTheBlocks) {
  BlockDiagonalMatrix s(3, 12);
  EXPECT_DEATH(s.Get(1, 4), "");
  EXPECT_DEATH(s.ElemPtr(7, 3), "");
}

TEST(DebugChecksDeathTest, IndexSetOutOfRange) {
  IndexSet set;
  EXPECT_DEATH(set.Include(0), "");
  EXPECT_DEATH(set.Include(kIndexSetCapacity + 1), "");
  EXPECT_DEATH(set.Contains(-1), "");
}

TEST(DebugChecksDeathTest, IntMatrixOfMoreThan20Rows) {
  IntMatrix m;
  EXPECT_DEATH(m.Init(21, 5), "");
}

// In each call the result is also an operand, so writing it would change elements that later steps
// still read.
TEST(DebugChecksDeathTest, ResultThatIsAnOperand) {
  FloatMatrix a(3, 3), b(3, 3);
  FloatVector v = MakeFloatVector(3);
  int err;
  EXPECT_DEATH(MatMul(a, b, a, 3, 3, 3, err), "");
  EXPECT_DEATH(TripleProduct(a, b, a, b, 3, 3, 3, 3, false, false, false, false, err), "");
  EXPECT_DEATH(InvertLU(a, a, 3, err), "");
  EXPECT_DEATH(MatVec(a, v, v, 3, 3, err), "");
}

#else

TEST(DebugChecks, OutOfRangeIndexSetMembersAreIgnored) {
  IndexSet set;
  set.Include(0);
  set.Include(kIndexSetCapacity + 1);
  EXPECT_FALSE(set.Contains(0));
  EXPECT_FALSE(set.Contains(kIndexSetCapacity + 1));
  // The ignored calls must not have set a bit of some valid member instead.
  for (int p = 1; p <= kIndexSetCapacity; ++p) ASSERT_FALSE(set.Contains(p));
}

#endif

}  // namespace
