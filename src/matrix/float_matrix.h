// The matrix objects of Float elements. Every matrix the program keeps is a
// FloatMatrix or a descendant; consumers read an element through the virtual
// Get (a const read: what only reads a matrix takes it as const) and write one
// through the virtual ElemPtr, so stored, block-diagonal, all-zero and
// on-demand matrices look alike. StoredGet and StoredElemPtr reach the stored
// rows directly, bypassing whatever a descendant maps on top.
//
// Storage: a row of Cols values is RowBytes = Cols * sizeof(Float) bytes
// (packed, 6 bytes a value in the 6-byte build); k = 65536 div RowBytes rows
// share one zero-filled block of k * RowBytes bytes, the last block holds the
// remaining Rows mod k rows. The blocks taken are listed, and Done returns
// exactly those blocks and the row-pointer array.
//
// Indices are 1-based and not checked (users keep 1 <= i <= Rows, 1 <= j <= Cols).
#pragma once

#include <cstddef>
#include <vector>

#include "matrix/block_memory.h"

#include "platform/base/float.h"

class FloatMatrix {
 public:
  // One block of row storage.
  using Block = block_memory::RowBlock<Float>;

  FloatMatrix() = default;
  // A matrix that is already built: FloatMatrix M(rows, cols).
  FloatMatrix(int rows, int cols) { Init(rows, cols); }
  FloatMatrix(const FloatMatrix&) = delete;
  FloatMatrix& operator=(const FloatMatrix&) = delete;

  // The two virtual operations, in this slot order (slot 0 Get, slot 1 ElemPtr).
  virtual Float Get(int i, int j) const;  // element (i, j) by value
  virtual Float* ElemPtr(int i, int j);  // element (i, j), for writing

  // Releases what Init took (so a matrix may also live in a scope or a
  // unique_ptr to the base); declared after the two operations.
  virtual ~FloatMatrix() { FloatMatrix::Done(); }

  // Allocates Rows x Cols zero-filled elements by the storage rule. A matrix
  // that was built before is released first. Raises RunTimeError(203) when
  // memory runs out; the matrix is then empty (Rows = Cols = 0).
  void Init(int rows, int cols);
  // Releases every row block once and then the row-pointer array; Rows and
  // Cols become 0. Harmless on an empty matrix.
  void Done();

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  Float StoredGet(int i, int j) const { return row_ptrs_[i - 1][j - 1]; }
  Float* StoredElemPtr(int i, int j) { return row_ptrs_[i - 1] + (j - 1); }
  // Row i of the stored part: Cols consecutive values.
  Float* RowPtr(int i) { return row_ptrs_[i - 1]; }
  const Float* RowPtr(int i) const { return row_ptrs_[i - 1]; }

  // The storage, for the memory count and for tests.
  const std::vector<Block>& Blocks() const { return blocks_; }
  static size_t RowBytes(int cols) { return static_cast<size_t>(cols) * sizeof(Float); }
  static int RowsPerBlock(int cols);  // k of the storage rule (at least 1)

 protected:
  int rows_ = 0;
  int cols_ = 0;

 private:
  Float** row_ptrs_ = nullptr;  // row i at row_ptrs_[i - 1]
  size_t row_ptrs_bytes_ = 0;
  std::vector<Block> blocks_;
};

// An n x n block-diagonal matrix of d x d blocks kept as a strip of d rows and
// n columns: Init(d, n). Element (i, j) of a diagonal block is strip element
// ((i-1) mod d) + 1, j; the block of point p is columns (p-1)d+1..pd. Only
// elements within the diagonal blocks have a meaning (checked in debug builds).
class BlockDiagonalMatrix : public FloatMatrix {
 public:
  using FloatMatrix::FloatMatrix;
  Float Get(int i, int j) const override;
  Float* ElemPtr(int i, int j) override;
};

// A matrix all of whose elements read 0; a write lands in a scratch cell that
// is never read back. It stores no rows.
class ZeroMatrix : public FloatMatrix {
 public:
  ZeroMatrix() = default;
  ZeroMatrix(int rows, int cols) { Init(rows, cols); }
  ~ZeroMatrix() override { ZeroMatrix::Done(); }

  Float Get(int i, int j) const override;
  Float* ElemPtr(int i, int j) override;

  // Sets the sizes and takes the scratch cell (starting at 0).
  void Init(int rows, int cols);
  // Rows := 0, Cols := 0, releases the scratch cell.
  void Done();

  const Float* Scratch() const { return scratch_; }

 private:
  Float* scratch_ = nullptr;
};
