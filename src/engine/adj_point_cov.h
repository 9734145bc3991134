// The covariance matrix of the adjusted coordinates, computed after a run from
// what the last least-squares step left: A = ParamJacobian, B = CoordJacobian,
// S = the used input covariance, W = WeightMatrix, N = NormalInverse.
//
// With M = A N A^T W - I and K = I + S B^T W M B, the covariance is
// C = K S K^T (nUsed x nUsed, coordinate (p-1)d + c of used point p).
//
// Four forms, all read through Get with indices 1..nUsed:
// - stored (general form): a plain FloatMatrix from CovAdjustedPointsFull;
// - blocks (compact form): the d x d diagonal blocks of C in a
//   BlockDiagonalMatrix from CovAdjustedPointBlocks;
// - fast (compact form): FastAdjPointCov keeps the EqCount x EqCount couplings
//   F(p, q) of the points; element (c of p, c' of q) is
//   [p = q] S_p(c, c') + g_p(c) g_q(c') F(p, q), with g_p = S_p b_p^T;
// - slow (compact form): SlowAdjPointCov keeps T = N A^T W and computes each
//   element when it is read, caching the last two rows of M and their coupling.
// Every form answers the absolute value of a diagonal element, so the listing
// (which reads the blocks) and the covariance file (which reads the fast or
// slow form) show the same variances; the diagonal blocks of the three compact
// forms are the same numbers bit for bit.
//
// Ownership follows the builds: the stored build destroys A, B and W; the fast
// build destroys A and W and keeps B; the slow build keeps A, B and W. N and S
// are never destroyed here and must outlive the fast and slow objects.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "matrix/block_memory.h"
#include "matrix/float_matrix.h"
#include "platform/base/float.h"

// A row of values in block memory, returned when it goes. Each holds a Float
// value exactly, as a double (which the inner loops read fastest).
using RowBuffer = block_memory::BlockBuffer<double>;

// Couplings kept as stored elements; element (i, j) of C computed from them.
class FastAdjPointCov : public FloatMatrix {
 public:
  // Stored part EqCount x EqCount (filled by BuildFastAdjPointCov); takes B.
  FastAdjPointCov(int eq_count, int block_size, std::unique_ptr<FloatMatrix> b,
                  const BlockDiagonalMatrix* s);
  Float Get(int i, int j) const override;

  int BlockSize() const { return block_size_; }
  FloatMatrix& CoordJacobian() { return *b_; }

 private:
  int block_size_;
  std::unique_ptr<FloatMatrix> b_;  // owned
  const BlockDiagonalMatrix* s_;    // not owned
};

// Element (i, j) of C computed when it is read; T = N A^T W is the stored part.
// Not re-entrant: a read changes the caches (mutable, as they hold nothing but
// what a read computed).
class SlowAdjPointCov : public FloatMatrix {
 public:
  // Stored part r_used x eq_count (filled by BuildSlowAdjPointCov); takes A, B, W.
  SlowAdjPointCov(int r_used, int eq_count, int block_size, std::unique_ptr<FloatMatrix> a,
                  std::unique_ptr<FloatMatrix> b, std::unique_ptr<FloatMatrix> w,
                  const BlockDiagonalMatrix* s);
  Float Get(int i, int j) const override;

  int BlockSize() const { return block_size_; }
  FloatMatrix& ParamJacobian() { return *a_; }
  FloatMatrix& CoordJacobian() { return *b_; }
  FloatMatrix& WeightMatrix() { return *w_; }
  // The weights were changed in place (a rescaling): the next read forms its
  // rows and coupling anew. The weights compared on every read catch a change
  // of the two points' own weights only; the coupling sums over all of them.
  void WeightsChanged() { cached_e_ = cached_f_ = 0; }

  // What the caches hold (0: nothing), for tests.
  int CachedE() const { return cached_e_; }
  int CachedF() const { return cached_f_; }
  // How many rows of M and couplings were computed so far, for tests.
  long RowsComputed() const { return rows_computed_; }
  long CouplingsComputed() const { return couplings_computed_; }

 private:
  void ComputeRow(int p, RowBuffer& row) const;

  int block_size_;
  mutable int cached_e_ = 0;
  mutable int cached_f_ = 0;
  mutable Extended cached_coupling_ = 0;
  // The weights the cached coupling was formed with: a rescaling of the
  // weights in place makes the coupling stale even for the same two points.
  mutable Extended cached_wp_ = 0, cached_wq_ = 0;
  std::unique_ptr<FloatMatrix> a_, b_, w_;  // owned
  const BlockDiagonalMatrix* s_;            // not owned
  // Rows of M, eq_count values each (released first, then W, B and A).
  mutable RowBuffer row_e_, row_f_;
  mutable std::vector<Extended> acc_;    // scratch of a row
  mutable std::vector<Extended> inv_w_;  // scratch: 1 / W_f
  mutable long rows_computed_ = 0;
  mutable long couplings_computed_ = 0;
};

// General form: c := a new nUsed x nUsed FloatMatrix holding C; destroys A, W
// and B on the way (they are null afterwards).
void CovAdjustedPointsFull(std::unique_ptr<FloatMatrix>& a, std::unique_ptr<FloatMatrix>& b,
                           const FloatMatrix& s, std::unique_ptr<FloatMatrix>& w, const FloatMatrix& n,
                           std::unique_ptr<FloatMatrix>& c, int eq_count, int n_used, int r_used);

// Compact form: blocks := a new BlockDiagonalMatrix d x nUsed with the
// diagonal blocks of C (diagonal elements in absolute value). Destroys nothing.
void CovAdjustedPointBlocks(const FloatMatrix& a, const FloatMatrix& b, const BlockDiagonalMatrix& s, const FloatMatrix& w,
                            const FloatMatrix& n, std::unique_ptr<BlockDiagonalMatrix>& blocks,
                            int eq_count, int n_used, int r_used);

// Compact form: target := a FastAdjPointCov with its couplings; destroys A and
// W, hands B to the object.
void BuildFastAdjPointCov(std::unique_ptr<FloatMatrix>& a, std::unique_ptr<FloatMatrix>& b,
                          const BlockDiagonalMatrix& s, std::unique_ptr<FloatMatrix>& w, const FloatMatrix& n,
                          std::unique_ptr<FloatMatrix>& target, int eq_count, int n_used,
                          int r_used);

// Compact form: target := a SlowAdjPointCov holding T = N A^T W; hands A, B
// and W to the object.
void BuildSlowAdjPointCov(std::unique_ptr<FloatMatrix>& a, std::unique_ptr<FloatMatrix>& b,
                          const BlockDiagonalMatrix& s, std::unique_ptr<FloatMatrix>& w, const FloatMatrix& n,
                          std::unique_ptr<FloatMatrix>& target, int eq_count, int n_used,
                          int r_used);
