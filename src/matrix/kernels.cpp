#include "matrix/kernels.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <new>
#include <typeinfo>
#include <vector>

#include "matrix/block_memory.h"
#include "matrix/float_fast.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"
#include "platform/base/run_time_error.h"

// Two ways through every kernel with the same numbers:
// - the general way reads and writes every element through the virtual Get and
//   ElemPtr, in the order the algorithm states, so on-demand matrices compute
//   their elements as they are read;
// - when every matrix is a plain stored FloatMatrix, the operands are read from
//   their rows into double working copies (exact), the same Extended sums are
//   formed in the same order, and every value that the general way stores is
//   rounded to Float at the same step.
// A sum starts at +0 and, in round to nearest, x + y is -0 only when x and y
// both are: a running sum is never -0, so adding a term +0 or -0 changes no
// bit of it. The fast ways therefore leave out the terms of an exact zero
// whose other factor is finite (its product is such a term and raises no
// fault); the matrices of the general form are mostly zeros.

namespace {

using float_fast::Load;
using float_fast::RoundToFloat;

bool CountOk(int n) { return n >= 1 && n <= MaxCoords; }

bool Plain(const FloatMatrix& m) { return typeid(m) == typeid(FloatMatrix); }

// Working copies above this many doubles are not made (the general way is
// taken instead).
constexpr size_t kMaxWorkDoubles = size_t{1} << 27;  // 1 GiB

// A buffer of Float values from block memory (error 203 before anything is
// written), returned on every way out.
using FloatBuffer = block_memory::BlockBuffer<Float>;

inline Float OpGet(const FloatMatrix& m, bool trans, int i, int j) {
  return trans ? m.Get(j, i) : m.Get(i, j);
}

// Reserves working memory; false when it is too large or not to be had.
bool TryAlloc(std::vector<double>& v, size_t n) {
  if (n > kMaxWorkDoubles) return false;
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
bool TryAlloc(std::vector<Extended>& v, size_t n) {
  if (n > kMaxWorkDoubles) return false;
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// One thread's buffers of a product: a row of an operand (vec), the rounded
// intermediate row (buf) and the sums (acc).
struct RowScratch {
  std::vector<double> vec, buf;
  std::vector<Extended> acc;
};

// Buffers for every thread; false when they cannot be had.
bool TryAlloc(std::vector<RowScratch>& s, int n_vec, int n_acc) {
  try {
    s.resize(static_cast<size_t>(parallel::ThreadCount()));
    for (RowScratch& w : s) {
      if (!TryAlloc(w.vec, static_cast<size_t>(n_vec)) || !TryAlloc(w.buf, static_cast<size_t>(n_acc)) ||
          !TryAlloc(w.acc, static_cast<size_t>(n_acc))) {
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// op(M), nr x nc, into a row-major double copy.
void CopyOp(const FloatMatrix& m, bool trans, int nr, int nc, double* out) {
  if (!trans) {
    assert(m.Rows() >= nr && m.Cols() >= nc);
    for (int i = 1; i <= nr; ++i) {
      const Float* row = m.RowPtr(i);
      double* o = out + static_cast<size_t>(i - 1) * nc;
      for (int j = 0; j < nc; ++j) o[j] = Load(row[j]);
    }
  } else {
    assert(m.Rows() >= nc && m.Cols() >= nr);
    for (int r = 1; r <= nc; ++r) {  // row r of m is column r of op(m)
      const Float* row = m.RowPtr(r);
      for (int c = 0; c < nr; ++c) out[static_cast<size_t>(c) * nc + (r - 1)] = Load(row[c]);
    }
  }
}


// Row i of op(M) (n values) into out.
void OpRow(const FloatMatrix& m, bool trans, int i, int n, double* out) {
  if (!trans) {
    const Float* row = m.RowPtr(i);
    for (int j = 0; j < n; ++j) out[j] = Load(row[j]);
  } else {
    for (int j = 1; j <= n; ++j) out[j - 1] = Load(m.RowPtr(j)[i - 1]);
  }
}

// out[j] := sum over k of a(j, k) * v[k], k in order, for j < nj; a row-major
// with row length nk. Four rows at a time so the sums proceed side by side
// (each sum is still added in the order of k). Since multiplication commutes,
// this also forms sum over k of v[k] * a(j, k) bit for bit.
void TimesVec(const double* a, const double* v, int nj, int nk, Extended* out) {
  int j = 0;
  for (; j + 4 <= nj; j += 4) {
    const double* a0 = a + static_cast<size_t>(j) * nk;
    const double* a1 = a0 + nk;
    const double* a2 = a1 + nk;
    const double* a3 = a2 + nk;
    Extended s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
    for (int k = 0; k < nk; ++k) {
      const Extended vk = v[k];
      s0 += static_cast<Extended>(a0[k]) * vk;
      s1 += static_cast<Extended>(a1[k]) * vk;
      s2 += static_cast<Extended>(a2[k]) * vk;
      s3 += static_cast<Extended>(a3[k]) * vk;
    }
    out[j] = s0;
    out[j + 1] = s1;
    out[j + 2] = s2;
    out[j + 3] = s3;
  }
  for (; j < nj; ++j) {
    const double* aj = a + static_cast<size_t>(j) * nk;
    Extended s = 0.0L;
    for (int k = 0; k < nk; ++k) s += static_cast<Extended>(aj[k]) * static_cast<Extended>(v[k]);
    out[j] = s;
  }
}

constexpr int kVectorBlock = 64;

// Changes of the elements 1..n of a vector made in blocks of kVectorBlock
// consecutive elements on all cores, with the old value of every element a
// block has begun to change kept, so that the changes of any blocks can be
// undone.
class BlockwiseChange {
 public:
  explicit BlockwiseChange(int n)
      : blocks_((n + kVectorBlock - 1) / kVectorBlock),
        n_(n),
        before_(new Float[static_cast<size_t>(n) + 1]),
        begun_(new int[static_cast<size_t>(blocks_)]()) {}

  int Blocks() const { return blocks_; }

  // step(i) for i = 1..n, each block in ascending order, after keeping c[i];
  // the first failing element in order answers the failure (a RunTimeError's
  // code), its block stopping there.
  template <class Step>
  parallel::Failure Run(FloatVector& c, parallel::Grain grain, Step step) {
    return parallel::OrderedForEach(blocks_, grain, [&](int, int k) {
      const int first = k * kVectorBlock + 1, last = std::min(n_, first + kVectorBlock - 1);
      // The count of the block is written once, as the block ends or fails:
      // the counts of neighbouring blocks, run by other threads, share a
      // cache line.
      struct Count {
        int& begun;
        int kept = 0;
        ~Count() { begun = kept; }
      } count{begun_[k]};
      for (int i = first; i <= last; ++i) {
        before_[i] = c[i];
        count.kept = i - first + 1;
        step(i);
      }
      return 0;
    });
  }

  // Puts back the old values of c in the blocks from first_block on.
  void Undo(FloatVector& c, int first_block) const {
    for (int k = first_block; k < blocks_; ++k) {
      for (int i = k * kVectorBlock + 1, last = i + begun_[k]; i < last; ++i) c[i] = before_[i];
    }
  }

 private:
  int blocks_;
  int n_;
  std::unique_ptr<Float[]> before_;
  std::unique_ptr<int[]> begun_;  // per block: the elements whose old value is kept
};

// c[i] := op(a[i], b[i]) rounded to Float, i = 1..n (c may be a or b), on
// all cores when n is large. A store out of range raises the error of the
// first such element in order with the elements before it written and the
// others as they were, as the loop one by one leaves them.
template <class Op>
void ElementWise(const FloatVector& a, const FloatVector& b, FloatVector& c, int n, Op op) {
  const auto one = [&](int i) { float_fast::Store(c[i], op(static_cast<Extended>(Load(a[i])), Load(b[i]))); };
  const int blocks = (n + kVectorBlock - 1) / kVectorBlock;
  const parallel::Grain grain = parallel::GrainFor(blocks, 8.0 * kVectorBlock);
  if (grain >= blocks || grain.threads == 1) {
    for (int i = 1; i <= n; ++i) one(i);
    return;
  }
  BlockwiseChange change(n);
  const parallel::Failure failure = change.Run(c, grain, one);
  if (!failure) return;
  // What the blocks after the failing one wrote goes back.
  change.Undo(c, failure.item + 1);
  throw RunTimeError(failure.code);
}

}  // namespace

// ---------------------------------------------------------------- vectors --

void VecAdd(const FloatVector& a, const FloatVector& b, FloatVector& c, int n, int& err) {
  if (!CountOk(n)) {
    err = 1;
    return;
  }
  assert(a.size() > static_cast<size_t>(n) && b.size() > static_cast<size_t>(n) &&
         c.size() > static_cast<size_t>(n));
  ElementWise(a, b, c, n, [](Extended x, double y) { return x + y; });
  err = 0;
}

void VecSub(const FloatVector& a, const FloatVector& b, FloatVector& c, int n, int& err) {
  if (!CountOk(n)) {
    err = 1;
    return;
  }
  assert(a.size() > static_cast<size_t>(n) && b.size() > static_cast<size_t>(n) &&
         c.size() > static_cast<size_t>(n));
  ElementWise(a, b, c, n, [](Extended x, double y) { return x - y; });
  err = 0;
}

void VecAddKeepChange(const FloatVector& a, const FloatVector& b, FloatVector& c, FloatVector& d, int n,
                      int& err) {
  assert(&c != &a && &c != &b && &d != &a && &d != &b && &c != &d);
  const auto in_turn = [&] {
    d = c;
    VecAdd(a, b, c, n, err);
    VecSub(c, d, d, n, err);
  };
  if (!CountOk(n)) {
    in_turn();
    return;
  }
  assert(a.size() > static_cast<size_t>(n) && b.size() > static_cast<size_t>(n) &&
         c.size() > static_cast<size_t>(n));
  const int blocks = (n + kVectorBlock - 1) / kVectorBlock;
  const parallel::Grain grain = parallel::GrainFor(blocks, 16.0 * kVectorBlock);
  if (grain >= blocks || grain.threads == 1 || d.size() != c.size()) {
    in_turn();
    return;
  }
  // Both at once for each element on all cores, each old value of c kept.
  // When a store is out of range, c is put back as it was and the three
  // steps run in turn, which raise the error of the first such store.
  BlockwiseChange change(n);
  const parallel::Failure failure = change.Run(c, grain, [&](int i) {
    const Float old = c[i];
    float_fast::Store(c[i], static_cast<Extended>(Load(a[i])) + Load(b[i]));
    float_fast::Store(d[i], static_cast<Extended>(Load(c[i])) - Load(old));
  });
  if (failure) {
    change.Undo(c, 0);
    in_turn();
    return;
  }
  d[0] = c[0];  // d := c outside 1..n
  std::copy(c.begin() + n + 1, c.end(), d.begin() + n + 1);
  err = 0;
}

void MatVec(const FloatMatrix& M, const FloatVector& v, FloatVector& out, int n_rows, int n_cols,
            int& err) {
  if (!CountOk(n_rows) || !CountOk(n_cols)) {
    err = 1;
    return;
  }
  assert(&v != &out);
  assert(v.size() > static_cast<size_t>(n_cols) && out.size() > static_cast<size_t>(n_rows));
  ProgressTick();
  if (Plain(M)) {
    assert(M.Rows() >= n_rows && M.Cols() >= n_cols);
    std::vector<double> vd(static_cast<size_t>(n_cols));
    bool finite = true;
    for (int j = 1; j <= n_cols; ++j) {
      vd[j - 1] = Load(v[j]);
      finite = finite && std::isfinite(vd[j - 1]);
    }
    parallel::ForRows(n_rows, n_cols, [&](int, int i) {
      const Float* row = M.RowPtr(i);
      Extended s = 0.0L;
      if (finite) {
        for (int j = 0; j < n_cols; ++j) {
          const double x = Load(row[j]);
          if (x != 0.0) s += static_cast<Extended>(x) * vd[j];
        }
      } else {
        for (int j = 0; j < n_cols; ++j) s += static_cast<Extended>(Load(row[j])) * vd[j];
      }
      float_fast::Store(out[i], s);
    });
  } else {
    for (int i = 1; i <= n_rows; ++i) {
      Extended s = 0.0L;
      for (int j = 1; j <= n_cols; ++j) s += M.Get(i, j) * v[j];
      out[i] = s;
    }
  }
  err = 0;
}

void MatTVec(const FloatMatrix& M, const FloatVector& v, FloatVector& out, int n_out, int n_in,
             int& err) {
  if (!CountOk(n_out) || !CountOk(n_in)) {
    err = 1;
    return;
  }
  assert(&v != &out);
  assert(v.size() > static_cast<size_t>(n_in) && out.size() > static_cast<size_t>(n_out));
  ProgressTick();
  std::vector<Extended> acc;
  if (Plain(M) && TryAlloc(acc, static_cast<size_t>(n_out))) {
    assert(M.Rows() >= n_in && M.Cols() >= n_out);
    // Sums over j, each in the order of j, for a block of outputs at a time.
    constexpr int kBlock = 256;
    const int blocks = (n_out + kBlock - 1) / kBlock;
    parallel::ForRows(blocks, static_cast<double>(kBlock) * n_in, [&](int, int b) {
      const int i0 = (b - 1) * kBlock, i1 = std::min(n_out, i0 + kBlock);
      for (int j = 1; j <= n_in; ++j) {
        const double vd = Load(v[j]);
        const Extended vj = vd;
        const Float* row = M.RowPtr(j);
        if (std::isfinite(vd)) {
          for (int i = i0; i < i1; ++i) {
            const double x = Load(row[i]);
            if (x != 0.0) acc[i] += static_cast<Extended>(x) * vj;
          }
        } else {
          for (int i = i0; i < i1; ++i) acc[i] += static_cast<Extended>(Load(row[i])) * vj;
        }
      }
      for (int i = i0; i < i1; ++i) float_fast::Store(out[i + 1], acc[i]);
    });
  } else {
    for (int i = 1; i <= n_out; ++i) {
      Extended s = 0.0L;
      for (int j = 1; j <= n_in; ++j) s += M.Get(j, i) * v[j];
      out[i] = s;
    }
  }
  err = 0;
}

// ---------------------------------------------------------------- products --

void MatMul(const FloatMatrix& X, const FloatMatrix& Y, FloatMatrix& R, int n1, int n2, int n3, int& err) {
  if (!CountOk(n1) || !CountOk(n2) || !CountOk(n3)) {
    err = 1;
    return;
  }
  assert(&R != &X && &R != &Y);
  std::vector<double> yc;
  std::vector<RowScratch> scratch;
  if (Plain(X) && Plain(Y) && Plain(R) && TryAlloc(yc, static_cast<size_t>(n2) * n3) && TryAlloc(scratch, n2, n3)) {
    assert(X.Rows() >= n1 && X.Cols() >= n2 && R.Rows() >= n1 && R.Cols() >= n3);
    CopyOp(Y, true, n3, n2, yc.data());  // Y transposed: its columns as rows
    parallel::TickedRows(n1, static_cast<double>(n2) * n3, [&](int slot, int i) {
      RowScratch& w = scratch[static_cast<size_t>(slot)];
      OpRow(X, false, i, n2, w.vec.data());
      TimesVec(yc.data(), w.vec.data(), n3, n2, w.acc.data());
      Float* out = R.RowPtr(i);
      for (int k = 0; k < n3; ++k) float_fast::Store(out[k], w.acc[k]);
    });
  } else {
    for (int i = 1; i <= n1; ++i) {
      ProgressTick();
      for (int k = 1; k <= n3; ++k) {
        Extended s = 0.0L;
        for (int j = 1; j <= n2; ++j) s += X.Get(i, j) * Y.Get(j, k);
        *R.ElemPtr(i, k) = s;
      }
    }
  }
  err = 0;
}

namespace {

bool TripleFast(const FloatMatrix& X, const FloatMatrix& Y, const FloatMatrix& Z, FloatMatrix& R, int n1, int n2,
                int n3, int n4, bool tx, bool ty, bool tz, bool right_first) {
  if (!Plain(X) || !Plain(Y) || !Plain(Z) || !Plain(R)) return false;
  assert(R.Rows() >= n1 && R.Cols() >= n4);
  std::vector<double> yc, oc;
  std::vector<RowScratch> scratch;
  if (!TryAlloc(yc, static_cast<size_t>(n2) * n3)) return false;
  if (right_first ? !TryAlloc(scratch, std::max(n2, n3), std::max(n1, n2))
                  : !TryAlloc(scratch, n2, std::max(n3, n4))) {
    return false;
  }
  const double work = static_cast<double>(n2) * n3 + static_cast<double>(right_first ? n1 * n2 : n3 * n4);
  if (!right_first) {
    if (!TryAlloc(oc, static_cast<size_t>(n3) * n4)) return false;
    // op(Y) and op(Z) transposed, so that their columns are rows.
    CopyOp(Y, !ty, n3, n2, yc.data());
    CopyOp(Z, !tz, n4, n3, oc.data());
    parallel::TickedRows(n1, work, [&](int slot, int i) {
      RowScratch& w = scratch[static_cast<size_t>(slot)];
      OpRow(X, tx, i, n2, w.vec.data());
      TimesVec(yc.data(), w.vec.data(), n3, n2, w.acc.data());
      for (int k = 0; k < n3; ++k) w.buf[k] = RoundToFloat(w.acc[k]);
      TimesVec(oc.data(), w.buf.data(), n4, n3, w.acc.data());
      Float* out = R.RowPtr(i);
      for (int l = 0; l < n4; ++l) float_fast::Store(out[l], w.acc[l]);
    });
  } else {
    if (!TryAlloc(oc, static_cast<size_t>(n1) * n2)) return false;
    CopyOp(Y, ty, n2, n3, yc.data());
    CopyOp(X, tx, n1, n2, oc.data());
    parallel::TickedRows(n4, work, [&](int slot, int l) {
      RowScratch& w = scratch[static_cast<size_t>(slot)];
      OpRow(Z, !tz, l, n3, w.vec.data());  // column l of op(Z)
      TimesVec(yc.data(), w.vec.data(), n2, n3, w.acc.data());
      for (int j = 0; j < n2; ++j) w.buf[j] = RoundToFloat(w.acc[j]);
      TimesVec(oc.data(), w.buf.data(), n1, n2, w.acc.data());
      for (int i = 1; i <= n1; ++i) float_fast::Store(R.RowPtr(i)[l - 1], w.acc[i - 1]);
    });
  }
  return true;
}

}  // namespace

void TripleProduct(const FloatMatrix& X, const FloatMatrix& Y, const FloatMatrix& Z, FloatMatrix& R, int n1,
                   int n2, int n3, int n4, bool trans_x, bool trans_y, bool trans_z,
                   bool right_first, int& err) {
  if (!CountOk(n1) || !CountOk(n2) || !CountOk(n3) || !CountOk(n4)) {
    err = 1;
    return;
  }
  assert(&R != &X && &R != &Y && &R != &Z);
  if (TripleFast(X, Y, Z, R, n1, n2, n3, n4, trans_x, trans_y, trans_z, right_first)) {
    err = 0;
    return;
  }
  if (!right_first) {
    FloatBuffer buf(n3);
    for (int i = 1; i <= n1; ++i) {
      ProgressTick();
      for (int k = 1; k <= n3; ++k) {
        Extended s = 0.0L;
        for (int j = 1; j <= n2; ++j) s += OpGet(X, trans_x, i, j) * OpGet(Y, trans_y, j, k);
        buf[k] = s;
      }
      for (int l = 1; l <= n4; ++l) {
        Extended s = 0.0L;
        for (int k = 1; k <= n3; ++k) s += OpGet(Z, trans_z, k, l) * buf[k];
        *R.ElemPtr(i, l) = s;
      }
    }
  } else {
    FloatBuffer buf(n2);
    for (int l = 1; l <= n4; ++l) {
      ProgressTick();
      for (int j = 1; j <= n2; ++j) {
        Extended s = 0.0L;
        for (int k = 1; k <= n3; ++k) s += OpGet(Y, trans_y, j, k) * OpGet(Z, trans_z, k, l);
        buf[j] = s;
      }
      for (int i = 1; i <= n1; ++i) {
        Extended s = 0.0L;
        for (int j = 1; j <= n2; ++j) s += OpGet(X, trans_x, i, j) * buf[j];
        *R.ElemPtr(i, l) = s;
      }
    }
  }
  err = 0;
}
