// InvertLU: the inverse of a square matrix by LU decomposition with partial
// pivoting, then the inverses of L and U and their product, then the row
// permutation undone. Every element written is rounded to Float, every inner
// sum is Extended.

#include <cassert>
#include <algorithm>
#include <cmath>
#include <cstdint>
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
// A value out of the range of Float may then be met in another order than
// the steps go; Run answers false for any such fault, having changed neither
// A nor B, and the caller does the inversion again the general way, which
// meets the first fault in order.
class FastInverse {
 public:
  FastInverse(FloatMatrix& A, FloatMatrix& B, int n) : A_(A), B_(B), n_(n) {}

  bool Reserve() {
    const size_t nn = static_cast<size_t>(n_) * n_;
    if (3 * nn > kMaxWorkDoubles) return false;
    try {
      a_.resize(nn);
      b_.resize(nn);
      lt_.resize(nn);
      pre_.resize(static_cast<size_t>(n_) * kPanel);
      cols_.assign(static_cast<size_t>(parallel::ThreadCount()), std::vector<double>(static_cast<size_t>(n_) + 1));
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
    Rows(n, [&](int i) {
      const Float* row = A_.RowPtr(i + 1);
      double* out = &a(i + 1, 1);
      for (int j = 0; j < n; ++j) out[j] = Load(row[j]);
    });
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
    // The inverse of L, column by column; lt(i, .) is column i.
    const double nn = static_cast<double>(n) * n;
    if (!Items(n - 1, nn / 6, [&](int slot, int item) { LowerColumn(item + 1, cols_[static_cast<size_t>(slot)].data()); },
               [&](int item) { return item + 1 < T ? 1 : 0; })) {
      return false;
    }
    // The inverse of U, column by column from the diagonal up, eight columns
    // (a cache line of every row) at a time.
    const int groups = (n + 7) / 8;
    if (!Items(groups, nn, [&](int slot, int g) {
                 for (int i = 8 * g + 1; i <= std::min(n, 8 * g + 8); ++i) UpperColumn(i, cols_[static_cast<size_t>(slot)].data());
               },
               [&](int g) {
                 int count = 0;
                 for (int i = 8 * g + 1; i <= std::min(n, 8 * g + 8); ++i) count += i > n / 10 ? 1 : 0;
                 return count;
               })) {
      return false;
    }
    // U^-1 L^-1 into a, row by row.
    if (!Items(n, nn / 2, [&](int, int item) { ProductRow(item + 1); }, [](int) { return 1; })) return false;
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
  static constexpr int kPanel = 24;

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
      }
      const double* rk = &a(k + 1, 1);
      const Extended pivot = rk[k];
      for (int i = k + 1; i < n; ++i) {
        double* ri = &a(i + 1, 1);
        pre(i, k - k0) = ri[k];
        const Extended f = ri[k] / pivot;
        ri[k] = RoundToFloat(f);
        for (int j = k + 1; j < k1; ++j) ri[j] = RoundToFloat(ri[j] - f * static_cast<Extended>(rk[j]));
      }
    }
    return -1;
  }

  // Row i (0-based) in columns c0..c1-1 receives steps k0 .. k0+steps-1.
  void UpdateRow(int i, int k0, int steps, int c0, int c1) {
    double* ri = &a(i + 1, 1);
    for (int t = 0; t < steps; ++t) {
      const Extended f = Multiplier(i, k0, t);
      const double* rk = &a(k0 + t + 1, 1);
      for (int j = c0; j < c1; ++j) ri[j] = RoundToFloat(ri[j] - f * static_cast<Extended>(rk[j]));
    }
  }

  // The columns k1..n-1 receive steps k0 .. kend-1: first the rows of those
  // steps (each needs the rows above it), then every row below them.
  bool UpdateRight(int k0, int kend, int k1) {
    const int n = n_;
    if (kend <= k0 || k1 >= n) return true;
    const int width = n - k1;
    const int chunk = 64;
    const int chunks = (width + chunk - 1) / chunk;
    const double steps = kend - k0;
    parallel::Failure f = parallel::OrderedFor(chunks, parallel::GrainFor(chunks, chunk * steps * steps / 2), [&](int, int c) {
      const int c0 = k1 + c * chunk, c1 = std::min(n, c0 + chunk);
      for (int i = k0 + 1; i < kend; ++i) UpdateRow(i, k0, i - k0, c0, c1);
      return 0;
    });
    if (f) return false;
    const int rows = n - kend;
    f = parallel::OrderedFor(rows, parallel::GrainFor(rows, steps * width), [&](int, int r) {
      UpdateRow(kend + r, k0, kend - k0, k1, n);
      return 0;
    });
    return !f;
  }

  // Column i of the inverse of L into lt(i, .) (1-based).
  void LowerColumn(int i, double* col) {
    const int n = n_;
    col[i + 1] = RoundToFloat(-static_cast<Extended>(a(i + 1, i)));
    lt(i, i + 1) = col[i + 1];
    for (int j = i + 2; j <= n; ++j) {
      const double* rj = &a(j, 1);
      Extended s = 0.0L;
      for (int l = i + 1; l <= j - 1; ++l) s += static_cast<Extended>(rj[l - 1]) * col[l];
      col[j] = RoundToFloat(-static_cast<Extended>(rj[i - 1]) - s);
      lt(i, j) = col[j];
    }
  }

  // Column i of the inverse of U into b(., i) (1-based).
  void UpperColumn(int i, double* col) {
    col[i] = RoundToFloat(1.0L / static_cast<Extended>(a(i, i)));
    b(i, i) = col[i];
    for (int j = i - 1; j >= 1; --j) {
      const double* rj = &a(j, 1);
      Extended s = 0.0L;
      for (int l = j + 1; l <= i; ++l) s += static_cast<Extended>(rj[l - 1]) * col[l];
      col[j] = RoundToFloat(-s / static_cast<Extended>(rj[j - 1]));
      b(j, i) = col[j];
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
  std::vector<std::vector<double>> cols_;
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
