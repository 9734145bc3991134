// InvertLU: the inverse of a square matrix by LU decomposition with partial
// pivoting, then the inverses of L and U and their product, then the row
// permutation undone. Every element written is rounded to Float, every inner
// sum is Extended.

#include <cassert>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "matrix/block_memory.h"
#include "matrix/float_fast.h"
#include "matrix/kernels.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"

namespace {

using float_fast::Load;
using float_fast::RoundToFloat;

// The row permutation, from block memory (error 203 before anything is
// written), starting as the identity.
struct Permutation : block_memory::BlockBuffer<int32_t> {
  explicit Permutation(int n) : BlockBuffer(n) {
    for (int i = 1; i <= n; ++i) (*this)[i] = i;
  }
};

constexpr size_t kMaxWorkDoubles = size_t{1} << 27;  // 1 GiB for the working copies

// The working copies of the last inversion, kept for the next one when they
// are small: fresh memory of a few megabytes costs its page faults every time,
// a large part of inverting a matrix of a few hundred rows. Their contents are
// never read before they are written.
class WorkCache {
 public:
  static constexpr size_t kMaxDoubles = size_t{6} << 20;  // 48 MiB

  // The cached vectors into a, b and lt when none else has them.
  bool Take(std::vector<double>& a, std::vector<double>& b, std::vector<double>& lt) {
    if (!m_.try_lock()) return false;
    a.swap(a_);
    b.swap(b_);
    lt.swap(lt_);
    return true;
  }
  // Back after Take: kept when small enough, else freed.
  void Give(std::vector<double>& a, std::vector<double>& b, std::vector<double>& lt) {
    if (a.capacity() + b.capacity() + lt.capacity() <= kMaxDoubles) {
      a_.swap(a);
      b_.swap(b);
      lt_.swap(lt);
    }
    m_.unlock();
  }

 private:
  std::mutex m_;
  std::vector<double> a_, b_, lt_;
};

WorkCache& Cache() {
  static WorkCache cache;
  return cache;
}

// Every element read and written through Get and ElemPtr.
void InvertGeneral(FloatMatrix& A, FloatMatrix& B, int n, int& err) {
  Permutation P(n);
  const int T = 9 * (n / 10);
  for (int k = 1; k <= n - 1; ++k) {
    if (k <= T) ProgressTick();
    int p = k;
    Extended big = std::fabs(Extended(A.Get(k, k)));
    for (int i = k + 1; i <= n; ++i) {
      const Extended a = std::fabs(Extended(A.Get(i, k)));
      if (a > big) {
        big = a;
        p = i;
      }
    }
    if (big == 0.0L) {
      err = 2;
      return;
    }
    if (p != k) {
      std::swap(P[k], P[p]);
      for (int j = 1; j <= n; ++j) {
        const Float t = A.Get(k, j);
        *A.ElemPtr(k, j) = A.Get(p, j);
        *A.ElemPtr(p, j) = t;
      }
    }
    for (int i = k + 1; i <= n; ++i) {
      const Extended f = A.Get(i, k) / A.Get(k, k);
      *A.ElemPtr(i, k) = f;
      for (int j = k + 1; j <= n; ++j) *A.ElemPtr(i, j) = A.Get(i, j) - f * A.Get(k, j);
    }
  }
  if (A.Get(n, n) == 0) {
    err = 2;
    return;
  }
  err = 0;
  // The inverse of L (unit lower triangle) into the strict lower triangle of B.
  for (int i = 1; i <= n - 1; ++i) {
    if (i < T) ProgressTick();
    *B.ElemPtr(i + 1, i) = -A.Get(i + 1, i);
    for (int j = i + 2; j <= n; ++j) {
      Extended s = 0.0L;
      for (int l = i + 1; l <= j - 1; ++l) s += A.Get(j, l) * B.Get(l, i);
      *B.ElemPtr(j, i) = -A.Get(j, i) - s;
    }
  }
  // The inverse of U into the upper triangle of B.
  for (int i = 1; i <= n; ++i) {
    if (i > n / 10) ProgressTick();
    *B.ElemPtr(i, i) = 1.0L / A.Get(i, i);
    for (int j = i - 1; j >= 1; --j) {
      Extended s = 0.0L;
      for (int l = j + 1; l <= i; ++l) s += A.Get(j, l) * B.Get(l, i);
      *B.ElemPtr(j, i) = -s / A.Get(j, j);
    }
  }
  // U^-1 L^-1 into A.
  for (int i = 1; i <= n; ++i) {
    ProgressTick();
    for (int j = 1; j <= n; ++j) {
      Extended s = 0.0L;
      if (i > j) {
        for (int l = i; l <= n; ++l) s += B.Get(i, l) * B.Get(l, j);
        *A.ElemPtr(i, j) = s;
      } else {
        for (int l = j + 1; l <= n; ++l) s += B.Get(i, l) * B.Get(l, j);
        *A.ElemPtr(i, j) = B.Get(i, j) + s;
      }
    }
  }
  // Undo the row permutation: column i of A is column P[i] of the inverse.
  for (int i = 1; i <= n; ++i) {
    const int c = P[i];
    for (int r = 1; r <= n; ++r) *B.ElemPtr(r, c) = A.Get(r, i);
  }
}

// The same steps on double working copies of plain stored matrices, the work
// of each shared among the cores. Every element goes through the same
// operations in the same order as in InvertGeneral, so the bits agree:
// - the decomposition goes by panels of kPanel columns: a panel's steps are
//   done on its own columns first, then the rows to its right receive the
//   updates of those steps, still in the order of the steps;
// - the columns of the inverses of L and U, and the rows of their product,
//   are independent of one another.
// - work on exact zeros is skipped (see "Exact zeros" below), so that a
//   banded or block matrix costs about its non-zero part;
// A value out of the range of Float may then be met in another order than
// the steps go; Run answers false for any such fault, having changed neither
// A nor B, and the caller does the inversion again the general way, which
// meets the first fault in order.
//
// Exact zeros. Every sum here starts at +0 and is formed in round to
// nearest, where x + y is -0 only when both x and y are -0: a running sum is
// therefore never -0, and adding a term that is +0 or -0 leaves it as it is,
// bit for bit. A product of a zero with a finite value is such a term, so
// the inverses of L and U and their product skip every term with a zero
// factor (the matrix is checked to hold finite values only). The updates of
// the decomposition, x := x - f y, are no sums from +0: x - (+-0) is x except
// for x = -0 and a term -0, which gives +0. A row's updates with f = 0 or
// y = 0 are therefore skipped only while the row holds no -0 on the right of
// the step; a row is flagged when it is given a -0 (in the data, or a
// negative value too small for Float stored as -0) and from then on receives
// every update. A skipped operation can raise no fault (it would give back
// an element as it is), so the faults are those of the general way.
class FastInverse {
 public:
  FastInverse(FloatMatrix& A, FloatMatrix& B, int n) : A_(A), B_(B), n_(n) {}
  ~FastInverse() {
    if (cached_) Cache().Give(a_, b_, lt_);
  }
  FastInverse(const FastInverse&) = delete;
  FastInverse& operator=(const FastInverse&) = delete;

  bool Reserve() {
    const size_t nn = static_cast<size_t>(n_) * n_;
    if (3 * nn > kMaxWorkDoubles) return false;
    if (3 * nn <= WorkCache::kMaxDoubles) cached_ = Cache().Take(a_, b_, lt_);
    try {
      a_.resize(nn);
      b_.resize(nn);
      lt_.resize(nn);
      pre_.resize(static_cast<size_t>(n_) * kPanel);
      neg_zero_.assign(static_cast<size_t>(n_) + 1, 0);
      l_runs_.resize(static_cast<size_t>(n_) + 1);
      u_runs_.resize(static_cast<size_t>(n_) + 1);
      lt_runs_.resize(static_cast<size_t>(n_) + 1);
      b_runs_.resize(static_cast<size_t>(n_) + 1);
      pieces_.resize(static_cast<size_t>(parallel::ThreadCount()));
      // A thread's column is made when the thread first needs one: a small
      // matrix is inverted on one thread, and should not pay for them all.
      cols_.assign(static_cast<size_t>(parallel::ThreadCount()), {});
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // err as InvertLU answers it. False after a fault: A and B are unchanged
  // and ticks_shown() ticks have been shown.
  bool Run(int& err) {
    const int n = n_;
    Permutation P(n);
    std::vector<char> finite(static_cast<size_t>(n), 1);
    Rows(n, [&](int i) {
      const Float* row = A_.RowPtr(i + 1);
      double* out = &a(i + 1, 1);
      bool fin = true, neg_zero = false;
      for (int j = 0; j < n; ++j) {
        const double v = Load(row[j]);
        out[j] = v;
        fin = fin && std::isfinite(v);
        neg_zero = neg_zero || (v == 0.0 && std::signbit(v));
      }
      finite[static_cast<size_t>(i)] = fin ? 1 : 0;
      neg_zero_[static_cast<size_t>(i) + 1] = neg_zero ? 1 : 0;
    });
    skip_ = std::all_of(finite.begin(), finite.end(), [](char c) { return c != 0; });
    const int T = 9 * (n / 10);
    // The decomposition, one panel after the other (0-based steps k).
    for (int k0 = 0; k0 < n - 1; k0 += kPanel) {
      const int k1 = std::min(k0 + kPanel, n - 1);
      int singular = -1;
      if (!Guard([&] { singular = FactorPanel(P, k0, k1); })) return false;
      const int kend = singular >= 0 ? singular : k1;
      if (!UpdateRight(k0, kend, k1)) return false;
      // The ticks at the start of the steps done (and of the step that
      // found the matrix singular).
      const int steps = singular >= 0 ? singular + 1 : k1;
      TicksUpTo(std::min(steps, T));
      if (singular >= 0) {
        StoreA();
        err = 2;
        return true;
      }
    }
    if (a(n, n) == 0.0) {
      StoreA();
      err = 2;
      return true;
    }
    if (skip_) {
      // The non-zero runs of every row of L (left of the diagonal) and of U
      // (right of it).
      Rows(n, [&](int i) {
        const double* r = &a(i + 1, 1);
        FindRuns(r, 1, i, l_runs_[static_cast<size_t>(i) + 1]);
        FindRuns(r, i + 2, n, u_runs_[static_cast<size_t>(i) + 1]);
      });
    }
    // The inverse of L, four columns at a time (their sums side by side);
    // lt(i, .) is column i.
    const double nn = static_cast<double>(n) * n;
    // The work of an item, for the sharing among the cores: with zeros
    // skipped, about the non-zero part of the operands it meets.
    const double l_work = skip_ ? n + Count(l_runs_) / 3.0 : nn / 6;
    const double u_work = skip_ ? n + Count(u_runs_) / 3.0 : nn;
    const int lower_groups = (n - 1 + 3) / 4;
    if (!Items(lower_groups, 4 * l_work,
               [&](int slot, int g) {
                 const int i = 4 * g + 1;
                 if (i + 3 <= n - 1) {
                   LowerColumns4(i, Column(slot));
                 } else {
                   for (int c = i; c <= n - 1; ++c) LowerColumn(c, Column(slot));
                 }
               },
               [&](int g) {
                 int count = 0;
                 for (int c = 4 * g + 1; c <= std::min(n - 1, 4 * g + 4); ++c) count += c < T ? 1 : 0;
                 return count;
               })) {
      return false;
    }
    // The inverse of U, column by column from the diagonal up, eight columns
    // (a cache line of every row) at a time, four of them side by side.
    const int groups = (n + 7) / 8;
    if (!Items(groups, 8 * u_work, [&](int slot, int g) {
                 for (int i = 8 * g + 1; i <= std::min(n, 8 * g + 8); i += 4) {
                   if (i + 3 <= n) {
                     UpperColumns4(i, Column(slot));
                   } else {
                     for (int c = i; c <= n; ++c) UpperColumn(c, Column(slot));
                   }
                 }
               },
               [&](int g) {
                 int count = 0;
                 for (int i = 8 * g + 1; i <= std::min(n, 8 * g + 8); ++i) count += i > n / 10 ? 1 : 0;
                 return count;
               })) {
      return false;
    }
    if (skip_) {
      // The non-zero runs of the columns of L^-1 (below the diagonal) and
      // of the rows of U^-1 (from the diagonal on).
      Rows(n, [&](int i) {
        FindRuns(&lt(i + 1, 1), i + 2, n, lt_runs_[static_cast<size_t>(i) + 1]);
        FindRuns(&b(i + 1, 1), i + 1, n, b_runs_[static_cast<size_t>(i) + 1]);
      });
    }
    // U^-1 L^-1 into a, row by row.
    const double product_work = skip_ ? 4.0 * n + Count(b_runs_) * Count(lt_runs_) * 4.0 / (3.0 * nn) : nn / 2;
    if (!Items(n, product_work,
               [&](int slot, int item) {
                 if (skip_) {
                   ProductRowSkippingZeros(item + 1, pieces_[static_cast<size_t>(slot)]);
                 } else {
                   ProductRow(item + 1);
                 }
               },
               [](int) { return 1; })) {
      return false;
    }
    err = 0;
    Rows(n, [&](int i) {
      const double* ar = &a(i + 1, 1);
      Float* row = A_.RowPtr(i + 1);
      Float* out = B_.RowPtr(i + 1);
      for (int j = 1; j <= n; ++j) {
        row[j - 1] = out[P[j] - 1] = float_fast::FromExact(ar[j - 1]);
      }
    });
    return true;
  }

  int ticks_shown() const { return ticks_; }

 private:
  // The four working columns of the thread in slot, n + 1 values each
  // (zero-filled when first made).
  double* Column(int slot) {
    std::vector<double>& col = cols_[static_cast<size_t>(slot)];
    if (col.empty()) col.assign(4 * (static_cast<size_t>(n_) + 1), 0.0);
    return col.data();
  }

  static constexpr int kPanel = 24;
  static constexpr int kChunk = 64;  // columns of a chunk of the updates right of a panel
  // Zeros between two non-zero runs of a row fewer than this are taken into
  // one run (a zero term costs less than another run).
  static constexpr int kGap = 8;

  // The columns first..last (1-based, inclusive) of a row that may hold
  // non-zero values; outside the runs the row is exactly zero.
  struct Stretch {
    int first, last;
  };
  using RunList = std::vector<Stretch>;

  // The elements within the runs of the lists.
  static double Count(const std::vector<RunList>& lists) {
    double count = 0;
    for (const RunList& list : lists) {
      for (const Stretch& r : list) count += r.last - r.first + 1;
    }
    return count;
  }

  // The runs of r[from-1 .. to-1] (1-based columns from..to).
  static void FindRuns(const double* r, int from, int to, RunList& out) {
    out.clear();
    for (int j = from; j <= to; ++j) {
      if (r[j - 1] == 0.0) continue;
      if (!out.empty() && j - out.back().last <= kGap) {
        out.back().last = j;
      } else {
        out.push_back({j, j});
      }
    }
  }

  double& a(int i, int j) { return a_[static_cast<size_t>(i - 1) * n_ + (j - 1)]; }
  double& b(int i, int j) { return b_[static_cast<size_t>(i - 1) * n_ + (j - 1)]; }
  // lt(j, l) is element (l, j) of the inverse of L (l > j).
  double& lt(int j, int l) { return lt_[static_cast<size_t>(j - 1) * n_ + (l - 1)]; }
  // Element (i, k0 + t) of the panel (0-based) as it was before step k0 + t
  // divided it by the pivot: the multiplier of row i in that step, unrounded,
  // is this over the pivot, as the step itself computed it.
  double& pre(int i, int t) { return pre_[static_cast<size_t>(i) * kPanel + static_cast<size_t>(t)]; }
  Extended Multiplier(int i, int k0, int t) {
    const int k = k0 + t;
    return pre(i, t) / static_cast<Extended>(a(k + 1, k + 1));
  }

  // work(); false when it met a value out of the range of Float.
  template <class Work>
  static bool Guard(Work&& work) {
    try {
      work();
    } catch (const RunTimeError&) {
      return false;
    }
    return true;
  }

  // row(i) for the 0-based rows i < count, on all cores (nothing can fail).
  template <class Row>
  void Rows(int count, Row&& row) {
    parallel::OrderedFor(count, parallel::GrainFor(count, n_), [&](int, int i) {
      row(i);
      return 0;
    });
  }

  // item(slot, i) for i < count on all cores, each of about `work`
  // multiply-adds, with ticks(i) ticks for every item of the completed
  // prefix; false after a fault.
  template <class Item, class TicksOf>
  bool Items(int count, double work, Item&& item, TicksOf&& ticks) {
    const parallel::Failure f = parallel::OrderedFor(
        count, parallel::GrainFor(count, work),
        [&](int slot, int i) {
          item(slot, i);
          return 0;
        },
        [&](int first, int end) {
          int count = 0;
          for (int i = first; i < end; ++i) count += ticks(i);
          Ticks(count);
        });
    return !f;
  }

  void Ticks(int count) {
    ProgressTicks(count);
    ticks_ += count;
  }
  void TicksUpTo(int count) {
    if (ticks_ < count) Ticks(count - ticks_);
  }

  // Steps k0 .. k1-1 on the columns of the panel (0-based); answers the step
  // that found a pivot column of zeros, or -1.
  int FactorPanel(Permutation& P, int k0, int k1) {
    const int n = n_;
    for (int k = k0; k < k1; ++k) {
      int p = k;
      double big = std::fabs(a_[static_cast<size_t>(k) * n + k]);
      for (int i = k + 1; i < n; ++i) {
        const double v = std::fabs(a_[static_cast<size_t>(i) * n + k]);
        if (v > big) {
          big = v;
          p = i;
        }
      }
      if (big == 0.0) return k;
      if (p != k) {
        std::swap(P[k + 1], P[p + 1]);
        std::swap_ranges(&a(k + 1, 1), &a(k + 1, 1) + n, &a(p + 1, 1));
        std::swap_ranges(&pre(k, 0), &pre(k, 0) + (k - k0), &pre(p, 0));
        std::swap(neg_zero_[static_cast<size_t>(k) + 1], neg_zero_[static_cast<size_t>(p) + 1]);
      }
      const double* rk = &a(k + 1, 1);
      const Extended pivot = rk[k];
      for (int i = k + 1; i < n; ++i) {
        double* ri = &a(i + 1, 1);
        pre(i, k - k0) = ri[k];
        const Extended f = ri[k] / pivot;
        ri[k] = RoundToFloat(f);
        char& neg_zero = neg_zero_[static_cast<size_t>(i) + 1];
        if (f == 0.0L && skip_ && !neg_zero) continue;
        for (int j = k + 1; j < k1; ++j) {
          ri[j] = RoundToFloat(ri[j] - f * static_cast<Extended>(rk[j]));
          if (ri[j] == 0.0 && std::signbit(ri[j])) neg_zero = 1;
        }
      }
    }
    return -1;
  }

  // The non-zero columns lo..hi (0-based) of row k0 + t in chunk c right of
  // the panel (lo > hi: none); all of the chunk when nothing is skipped.
  struct Span {
    int lo, hi;
  };
  Span& SpanOf(int t, int c) { return spans_[static_cast<size_t>(c) * kPanel + static_cast<size_t>(t)]; }
  void FindSpan(int row, int t, int c, int c0, int c1) {
    Span& sp = SpanOf(t, c);
    if (!skip_) {
      sp = {c0, c1 - 1};
      return;
    }
    const double* r = &a(row + 1, 1);
    int lo = c0, hi = c1 - 1;
    while (lo <= hi && r[lo] == 0.0) ++lo;
    while (hi >= lo && r[hi] == 0.0) --hi;
    sp = {lo, hi};
  }

  // Row i (0-based) receives steps k0 .. k0+steps-1 in the chunks c0..c1-1;
  // neg_zero: the row holds a -0 right of the steps (set here when it is
  // given one).
  void UpdateRow(int i, int k0, int k1, int steps, int chunk0, int chunk1, char& neg_zero) {
    double* ri = &a(i + 1, 1);
    for (int t = 0; t < steps; ++t) {
      const Extended f = Multiplier(i, k0, t);
      if (f == 0.0L && skip_ && !neg_zero) continue;
      const double* rk = &a(k0 + t + 1, 1);
      for (int c = chunk0; c < chunk1; ++c) {
        int lo, hi;
        if (neg_zero || !skip_) {
          lo = k1 + c * kChunk;
          hi = std::min(n_, lo + kChunk) - 1;
        } else {
          const Span sp = SpanOf(t, c);
          lo = sp.lo;
          hi = sp.hi;
        }
        for (int j = lo; j <= hi; ++j) {
          ri[j] = RoundToFloat(ri[j] - f * static_cast<Extended>(rk[j]));
          if (ri[j] == 0.0 && std::signbit(ri[j])) [[unlikely]] neg_zero = 1;
        }
      }
    }
  }

  // The columns k1..n-1 receive steps k0 .. kend-1: first the rows of those
  // steps (each needs the rows above it), then every row below them.
  bool UpdateRight(int k0, int kend, int k1) {
    const int n = n_;
    if (kend <= k0 || k1 >= n) return true;
    const int width = n - k1;
    const int chunks = (width + kChunk - 1) / kChunk;
    spans_.resize(static_cast<size_t>(chunks) * kPanel);
    const double steps = kend - k0;
    parallel::Failure f = parallel::OrderedFor(chunks, parallel::GrainFor(chunks, kChunk * steps * steps / 2), [&](int, int c) {
      const int c0 = k1 + c * kChunk, c1 = std::min(n, c0 + kChunk);
      // The flags of the panel's rows, for this chunk alone (the chunks of a
      // row run on several threads).
      char neg_zero[kPanel];
      for (int i = k0; i < kend; ++i) neg_zero[i - k0] = neg_zero_[static_cast<size_t>(i) + 1];
      FindSpan(k0, 0, c, c0, c1);
      for (int i = k0 + 1; i < kend; ++i) {
        UpdateRow(i, k0, k1, i - k0, c, c + 1, neg_zero[i - k0]);
        FindSpan(i, i - k0, c, c0, c1);
      }
      return 0;
    });
    if (f) return false;
    const int rows = n - kend;
    double row_work = steps * width;
    if (skip_) {
      // The rows with a multiplier other than 0 receive the spans.
      double spans = 0;
      for (int c = 0; c < chunks; ++c) {
        for (int t = 0; t < kend - k0; ++t) spans += std::max(0, SpanOf(t, c).hi - SpanOf(t, c).lo + 1);
      }
      int busy = 0;
      for (int i = kend; i < n; ++i) {
        for (int t = 0; t < kend - k0; ++t) {
          if (pre(i, t) != 0.0) {
            ++busy;
            break;
          }
        }
      }
      row_work = steps + spans * busy / rows;
    }
    f = parallel::OrderedFor(rows, parallel::GrainFor(rows, row_work), [&](int, int r) {
      const int i = kend + r;
      UpdateRow(i, k0, k1, kend - k0, 0, chunks, neg_zero_[static_cast<size_t>(i) + 1]);
      return 0;
    });
    return !f;
  }

  // Column i of the inverse of L into lt(i, .) (1-based).
  void LowerColumn(int i, double* col) {
    const int n = n_;
    col[i + 1] = RoundToFloat(-static_cast<Extended>(a(i + 1, i)));
    lt(i, i + 1) = col[i + 1];
    // The non-zero elements of the column so far lie in lo..hi.
    int lo = n + 1, hi = 0;
    if (col[i + 1] != 0.0) lo = hi = i + 1;
    for (int j = i + 2; j <= n; ++j) {
      const double* rj = &a(j, 1);
      Extended s = 0.0L;
      if (!skip_) {
        for (int l = i + 1; l <= j - 1; ++l) s += static_cast<Extended>(rj[l - 1]) * col[l];
      } else if (lo <= hi) {
        for (const Stretch& run : l_runs_[static_cast<size_t>(j)]) {
          if (run.first > hi) break;
          for (int l = std::max(run.first, lo); l <= std::min(run.last, hi); ++l) {
            s += static_cast<Extended>(rj[l - 1]) * col[l];
          }
        }
      }
      col[j] = RoundToFloat(-static_cast<Extended>(rj[i - 1]) - s);
      lt(i, j) = col[j];
      if (col[j] != 0.0) {
        if (lo > hi) lo = j;
        hi = j;
      }
    }
  }

  // Column i of the inverse of U into b(., i) (1-based).
  void UpperColumn(int i, double* col) {
    col[i] = RoundToFloat(1.0L / static_cast<Extended>(a(i, i)));
    b(i, i) = col[i];
    // The non-zero elements of the column so far lie in lo..hi.
    int lo = i + 1, hi = i;
    if (col[i] != 0.0) lo = i;
    for (int j = i - 1; j >= 1; --j) {
      const double* rj = &a(j, 1);
      Extended s = 0.0L;
      if (!skip_) {
        for (int l = j + 1; l <= i; ++l) s += static_cast<Extended>(rj[l - 1]) * col[l];
      } else if (lo <= hi) {
        for (const Stretch& run : u_runs_[static_cast<size_t>(j)]) {
          if (run.first > hi) break;
          for (int l = std::max(run.first, lo); l <= std::min(run.last, hi); ++l) {
            s += static_cast<Extended>(rj[l - 1]) * col[l];
          }
        }
      }
      col[j] = RoundToFloat(-s / static_cast<Extended>(rj[j - 1]));
      b(j, i) = col[j];
      if (col[j] != 0.0) {
        if (lo > hi) hi = j;
        lo = j;
      }
    }
  }

  // Columns i .. i+3 of the inverse of L (i + 3 <= n - 1), each as
  // LowerColumn makes it, four sums side by side: the sum of element j of
  // column c runs over l = c+1 .. j-1, and the four share l from i + 4 on.
  // With zeros skipped, that shared part runs over the runs of row j within
  // the reach of the non-zero elements of any of the four columns: the terms
  // one column alone would have left out are products with an exact zero,
  // which leave its sum as it is (see "Exact zeros").
  void LowerColumns4(int i, double* cols) {
    const int n = n_;
    const size_t stride = static_cast<size_t>(n) + 1;
    double* const c0 = cols;
    double* const c1 = cols + stride;
    double* const c2 = cols + 2 * stride;
    double* const c3 = cols + 3 * stride;
    double* const col[4] = {c0, c1, c2, c3};
    int lo = n + 1, hi = 0;  // the non-zero elements of the four so far lie in lo..hi
    const auto put = [&](int t, int j, double v) {
      col[t][j] = v;
      lt(i + t, j) = v;
      if (v != 0.0) {
        if (lo > hi) lo = j;
        hi = j;
      }
    };
    // Rows i+1 .. i+4: each column's first elements one by one.
    for (int j = i + 1; j <= i + 4; ++j) {
      const double* rj = &a(j, 1);
      for (int t = 0; t < 4 && i + t + 1 <= j; ++t) {
        const int c = i + t;
        if (j == c + 1) {
          put(t, j, RoundToFloat(-static_cast<Extended>(rj[c - 1])));
          continue;
        }
        Extended s = 0.0L;
        for (int l = c + 1; l <= j - 1; ++l) s += static_cast<Extended>(rj[l - 1]) * col[t][l];
        put(t, j, RoundToFloat(-static_cast<Extended>(rj[c - 1]) - s));
      }
    }
    for (int j = i + 5; j <= n; ++j) {
      const double* rj = &a(j, 1);
      // l = c+1 .. i+3 for the first three columns.
      Extended s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
      s0 += static_cast<Extended>(rj[i]) * c0[i + 1];
      s0 += static_cast<Extended>(rj[i + 1]) * c0[i + 2];
      s1 += static_cast<Extended>(rj[i + 1]) * c1[i + 2];
      s0 += static_cast<Extended>(rj[i + 2]) * c0[i + 3];
      s1 += static_cast<Extended>(rj[i + 2]) * c1[i + 3];
      s2 += static_cast<Extended>(rj[i + 2]) * c2[i + 3];
      const auto shared = [&](int from, int to) {
        for (int l = from; l <= to; ++l) {
          const Extended r = rj[l - 1];
          s0 += r * static_cast<Extended>(c0[l]);
          s1 += r * static_cast<Extended>(c1[l]);
          s2 += r * static_cast<Extended>(c2[l]);
          s3 += r * static_cast<Extended>(c3[l]);
        }
      };
      if (!skip_) {
        shared(i + 4, j - 1);
      } else if (lo <= hi) {
        const int from = std::max(lo, i + 4), to = std::min(hi, j - 1);
        for (const Stretch& run : l_runs_[static_cast<size_t>(j)]) {
          if (run.first > to) break;
          shared(std::max(run.first, from), std::min(run.last, to));
        }
      }
      const double v0 = RoundToFloat(-static_cast<Extended>(rj[i - 1]) - s0);
      const double v1 = RoundToFloat(-static_cast<Extended>(rj[i]) - s1);
      const double v2 = RoundToFloat(-static_cast<Extended>(rj[i + 1]) - s2);
      const double v3 = RoundToFloat(-static_cast<Extended>(rj[i + 2]) - s3);
      put(0, j, v0);
      put(1, j, v1);
      put(2, j, v2);
      put(3, j, v3);
    }
  }

  // Columns i .. i+3 of the inverse of U (i + 3 <= n), each as UpperColumn
  // makes it, four sums side by side: the sum of element j of column c runs
  // over l = j+1 .. c; above row i the four share l = j+1 .. i, after which
  // each goes on alone to its own c. Zeros are skipped as in LowerColumns4.
  void UpperColumns4(int i, double* cols) {
    const size_t stride = static_cast<size_t>(n_) + 1;
    double* const c0 = cols;
    double* const c1 = cols + stride;
    double* const c2 = cols + 2 * stride;
    double* const c3 = cols + 3 * stride;
    double* const col[4] = {c0, c1, c2, c3};
    int lo = n_ + 1, hi = 0;  // the non-zero elements of the four so far lie in lo..hi
    const auto note = [&](int j, double v) {
      if (v != 0.0) {
        lo = std::min(lo, j);
        hi = std::max(hi, j);
      }
    };
    // Rows i+3 .. i: each column's first elements one by one.
    for (int t = 0; t < 4; ++t) {
      const int c = i + t;
      col[t][c] = RoundToFloat(1.0L / static_cast<Extended>(a(c, c)));
      b(c, c) = col[t][c];
      note(c, col[t][c]);
      for (int j = c - 1; j >= i; --j) {
        const double* rj = &a(j, 1);
        Extended s = 0.0L;
        for (int l = j + 1; l <= c; ++l) s += static_cast<Extended>(rj[l - 1]) * col[t][l];
        col[t][j] = RoundToFloat(-s / static_cast<Extended>(rj[j - 1]));
        b(j, c) = col[t][j];
        note(j, col[t][j]);
      }
    }
    for (int j = i - 1; j >= 1; --j) {
      const double* rj = &a(j, 1);
      Extended s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
      const auto shared = [&](int from, int to) {
        for (int l = from; l <= to; ++l) {
          const Extended r = rj[l - 1];
          s0 += r * static_cast<Extended>(c0[l]);
          s1 += r * static_cast<Extended>(c1[l]);
          s2 += r * static_cast<Extended>(c2[l]);
          s3 += r * static_cast<Extended>(c3[l]);
        }
      };
      if (!skip_) {
        shared(j + 1, i);
      } else if (lo <= hi) {
        const int from = std::max(lo, j + 1), to = std::min(hi, i);
        for (const Stretch& run : u_runs_[static_cast<size_t>(j)]) {
          if (run.first > to) break;
          shared(std::max(run.first, from), std::min(run.last, to));
        }
      }
      // l = i+1 .. c for the last three columns.
      s1 += static_cast<Extended>(rj[i]) * c1[i + 1];
      s2 += static_cast<Extended>(rj[i]) * c2[i + 1];
      s2 += static_cast<Extended>(rj[i + 1]) * c2[i + 2];
      s3 += static_cast<Extended>(rj[i]) * c3[i + 1];
      s3 += static_cast<Extended>(rj[i + 1]) * c3[i + 2];
      s3 += static_cast<Extended>(rj[i + 2]) * c3[i + 3];
      const Extended d = rj[j - 1];
      const double v0 = RoundToFloat(-s0 / d);
      const double v1 = RoundToFloat(-s1 / d);
      const double v2 = RoundToFloat(-s2 / d);
      const double v3 = RoundToFloat(-s3 / d);
      c0[j] = v0;
      c1[j] = v1;
      c2[j] = v2;
      c3[j] = v3;
      double* bj = &b(j, i);
      bj[0] = v0;
      bj[1] = v1;
      bj[2] = v2;
      bj[3] = v3;
      note(j, v0);
      note(j, v1);
      note(j, v2);
      note(j, v3);
    }
  }

  // Row i of U^-1 L^-1 into row i of a: element (i, j) is the sum over l from
  // i (j < i) or from j + 1 (j >= i) to n of B(i, l) B(l, j), in the order of
  // l; row i of U^-1 is row i of b_, column j of L^-1 is row j of lt_.
  void ProductRow(int i) {
    const int n = n_;
    const double* u = &b(i, 1);
    double* ai = &a(i, 1);
    int j = 1;
    for (; j + 3 < i; j += 4) {  // four sums over the same l = i..n
      const double* l0 = &lt(j, 1);
      const double* l1 = l0 + n;
      const double* l2 = l1 + n;
      const double* l3 = l2 + n;
      Extended s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
      for (int l = i - 1; l < n; ++l) {
        const Extended ul = u[l];
        s0 += ul * static_cast<Extended>(l0[l]);
        s1 += ul * static_cast<Extended>(l1[l]);
        s2 += ul * static_cast<Extended>(l2[l]);
        s3 += ul * static_cast<Extended>(l3[l]);
      }
      ai[j - 1] = RoundToFloat(s0);
      ai[j] = RoundToFloat(s1);
      ai[j + 1] = RoundToFloat(s2);
      ai[j + 2] = RoundToFloat(s3);
    }
    for (; j < i; ++j) {
      const double* lj = &lt(j, 1);
      Extended s = 0.0L;
      for (int l = i - 1; l < n; ++l) s += static_cast<Extended>(u[l]) * lj[l];
      ai[j - 1] = RoundToFloat(s);
    }
    // j >= i: the sums start one column further each; four side by side.
    for (; j + 3 <= n; j += 4) {
      const double* l0 = &lt(j, 1);
      const double* l1 = l0 + n;
      const double* l2 = l1 + n;
      const double* l3 = l2 + n;
      Extended s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
      // 0-based l: s0 from j, s1 from j + 1, s2 from j + 2, s3 from j + 3.
      s0 += static_cast<Extended>(u[j]) * l0[j];
      s0 += static_cast<Extended>(u[j + 1]) * l0[j + 1];
      s1 += static_cast<Extended>(u[j + 1]) * l1[j + 1];
      s0 += static_cast<Extended>(u[j + 2]) * l0[j + 2];
      s1 += static_cast<Extended>(u[j + 2]) * l1[j + 2];
      s2 += static_cast<Extended>(u[j + 2]) * l2[j + 2];
      for (int l = j + 3; l < n; ++l) {
        const Extended ul = u[l];
        s0 += ul * static_cast<Extended>(l0[l]);
        s1 += ul * static_cast<Extended>(l1[l]);
        s2 += ul * static_cast<Extended>(l2[l]);
        s3 += ul * static_cast<Extended>(l3[l]);
      }
      ai[j - 1] = RoundToFloat(static_cast<Extended>(u[j - 1]) + s0);
      ai[j] = RoundToFloat(static_cast<Extended>(u[j]) + s1);
      ai[j + 1] = RoundToFloat(static_cast<Extended>(u[j + 1]) + s2);
      ai[j + 2] = RoundToFloat(static_cast<Extended>(u[j + 2]) + s3);
    }
    for (; j <= n; ++j) {
      const double* lj = &lt(j, 1);
      Extended s = 0.0L;
      for (int l = j; l < n; ++l) s += static_cast<Extended>(u[l]) * lj[l];
      ai[j - 1] = RoundToFloat(static_cast<Extended>(u[j - 1]) + s);
    }
  }

  // ProductRow with the terms of zero factors left out: the sum of element
  // (i, j) runs over the runs that row i of U^-1 and column j of L^-1 have
  // in common (pieces: one thread's list of them). Four sums of a single
  // piece each go side by side over the part they share.
  void ProductRowSkippingZeros(int i, RunList& pieces) {
    const int n = n_;
    const double* u = &b(i, 1);
    double* ai = &a(i, 1);
    const RunList& ur = b_runs_[static_cast<size_t>(i)];
    // Element (i, j): the sum over its pieces, in the order of l.
    const auto sum_of = [&](int j, Extended s) {
      const double* lj = &lt(j, 1);
      for (const Stretch& p : pieces) {
        for (int l = p.first; l <= p.last; ++l) s += static_cast<Extended>(u[l - 1]) * lj[l - 1];
      }
      return s;
    };
    const auto store = [&](int j, Extended s) {
      ai[j - 1] = RoundToFloat(j < i ? s : static_cast<Extended>(u[j - 1]) + s);
    };
    // The pieces of element (i, j): runs in common from l = max(i, j + 1).
    const auto find = [&](int j) {
      pieces.clear();
      const RunList& lr = lt_runs_[static_cast<size_t>(j)];
      const int from = std::max(i, j + 1);
      size_t x = 0, y = 0;
      while (x < ur.size() && y < lr.size()) {
        const int lo = std::max({ur[x].first, lr[y].first, from});
        const int hi = std::min(ur[x].last, lr[y].last);
        if (lo <= hi) pieces.push_back({lo, hi});
        if (ur[x].last < lr[y].last) {
          ++x;
        } else {
          ++y;
        }
      }
    };
    // Elements whose column of L^-1 has no run within the runs' reach of
    // row i are sums of nothing: found before the pieces are looked for.
    const int u_first = ur.empty() ? n + 1 : ur.front().first, u_last = ur.empty() ? 0 : ur.back().last;
    const auto none = [&](int j) {
      const RunList& lr = lt_runs_[static_cast<size_t>(j)];
      return lr.empty() || lr.back().last < std::max(u_first, j + 1) || lr.front().first > u_last;
    };
    int j = 1;
    while (j <= n) {
      if (none(j)) {
        store(j, 0.0L);
        ++j;
        continue;
      }
      // Four elements whose sums are single pieces: side by side.
      Stretch one[4];
      int q = 0;
      for (; q < 4 && j + q <= n; ++q) {
        find(j + q);
        if (pieces.size() != 1) break;
        one[q] = pieces[0];
      }
      if (q == 4) {
        const int cs = std::max({one[0].first, one[1].first, one[2].first, one[3].first});
        const int ce = std::min({one[0].last, one[1].last, one[2].last, one[3].last});
        if (cs <= ce) {
          Extended s[4];
          const double* lc[4];
          for (int t = 0; t < 4; ++t) {
            lc[t] = &lt(j + t, 1);
            s[t] = 0.0L;
            for (int l = one[t].first; l < cs; ++l) s[t] += static_cast<Extended>(u[l - 1]) * lc[t][l - 1];
          }
          Extended s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
          for (int l = cs - 1; l < ce; ++l) {
            const Extended ul = u[l];
            s0 += ul * static_cast<Extended>(lc[0][l]);
            s1 += ul * static_cast<Extended>(lc[1][l]);
            s2 += ul * static_cast<Extended>(lc[2][l]);
            s3 += ul * static_cast<Extended>(lc[3][l]);
          }
          s[0] = s0, s[1] = s1, s[2] = s2, s[3] = s3;
          for (int t = 0; t < 4; ++t) {
            for (int l = ce + 1; l <= one[t].last; ++l) s[t] += static_cast<Extended>(u[l - 1]) * lc[t][l - 1];
            store(j + t, s[t]);
          }
          j += 4;
          continue;
        }
      }
      // One element at a time up to the one that broke the group.
      const int upto = std::min(n, j + std::max(q, 1) - 1);
      for (; j <= upto; ++j) {
        find(j);
        store(j, sum_of(j, 0.0L));
      }
    }
  }

  void StoreA() {
    Rows(n_, [&](int i) {
      Float* row = A_.RowPtr(i + 1);
      const double* ar = &a(i + 1, 1);
      for (int j = 0; j < n_; ++j) row[j] = float_fast::FromExact(ar[j]);
    });
  }

  FloatMatrix& A_;
  FloatMatrix& B_;
  int n_;
  int ticks_ = 0;
  std::vector<double> a_, b_, lt_;
  std::vector<double> pre_;
  std::vector<std::vector<double>> cols_;  // per thread, n + 1 values once used
  bool cached_ = false;                // a_, b_, lt_ from the cache, to be given back
  bool skip_ = false;                  // every value finite: work on zeros is skipped
  std::vector<char> neg_zero_;         // per row (1-based): may hold a -0 right of the steps done
  std::vector<Span> spans_;
  std::vector<RunList> l_runs_, u_runs_, lt_runs_, b_runs_;
  std::vector<RunList> pieces_;        // per thread
};

}  // namespace

void InvertLU(FloatMatrix& A, FloatMatrix& B, int n, int& err) {
  if (n < 1 || n > MaxCoords) {
    err = 1;
    return;
  }
  assert(&A != &B);
  if (n == 1) {
    // A zero element is singular, as for larger matrices (B stays as it was).
    const Extended a = A.Get(1, 1);
    if (a == 0.0L) {
      err = 2;
      return;
    }
    *B.ElemPtr(1, 1) = 1.0L / a;
    return;
  }
  if (typeid(A) == typeid(FloatMatrix) && typeid(B) == typeid(FloatMatrix)) {
    assert(A.Rows() >= n && A.Cols() >= n && B.Rows() >= n && B.Cols() >= n);
    FastInverse fast(A, B, n);
    if (fast.Reserve()) {
      if (fast.Run(err)) return;
      // A fault, met out of order: the general way meets the first one, and
      // ticks only where the fast way had not come.
      ProgressTicksShown shown(fast.ticks_shown());
      InvertGeneral(A, B, n, err);
      return;
    }
  }
  InvertGeneral(A, B, n, err);
}
