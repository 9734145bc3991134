// InvertLU: the inverse of a square matrix by LU decomposition with partial
// pivoting, then the inverses of L and U and their product, then the row
// permutation undone. Every element written is rounded to Float, every inner
// sum is Extended.

#include <cassert>
#include <cmath>
#include <cstdint>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "matrix/block_memory.h"
#include "matrix/float_fast.h"
#include "matrix/kernels.h"
#include "matrix/progress.h"
#include "platform/float_traits.h"

namespace {

using float_fast::Load;
using float_fast::RoundToFloat;

// The row permutation, from block memory (error 203 before anything is written).
class Permutation {
 public:
  explicit Permutation(int n)
      : bytes_(static_cast<size_t>(n) * sizeof(int32_t)),
        p_(static_cast<int32_t*>(block_memory::Take(bytes_))) {
    for (int i = 1; i <= n; ++i) p_[i - 1] = i;
  }
  ~Permutation() { block_memory::Release(p_, bytes_); }
  Permutation(const Permutation&) = delete;
  Permutation& operator=(const Permutation&) = delete;
  int32_t& operator[](int i) { return p_[i - 1]; }

 private:
  size_t bytes_;
  int32_t* p_;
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

// The same steps on double working copies of plain stored matrices.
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
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  void Run(int& err) {
    const int n = n_;
    Permutation P(n);
    for (int i = 1; i <= n; ++i) {
      const Float* row = A_.RowPtr(i);
      for (int j = 1; j <= n; ++j) a(i, j) = Load(row[j - 1]);
    }
    const int T = 9 * (n / 10);
    for (int k = 1; k <= n - 1; ++k) {
      if (k <= T) ProgressTick();
      int p = k;
      double big = std::fabs(a(k, k));
      for (int i = k + 1; i <= n; ++i) {
        const double v = std::fabs(a(i, k));
        if (v > big) {
          big = v;
          p = i;
        }
      }
      if (big == 0.0) {
        StoreA();
        err = 2;
        return;
      }
      if (p != k) {
        std::swap(P[k], P[p]);
        for (int j = 1; j <= n; ++j) std::swap(a(k, j), a(p, j));
      }
      const double* rk = &a(k, 1);
      const Extended pivot = rk[k - 1];
      for (int i = k + 1; i <= n; ++i) {
        double* ri = &a(i, 1);
        const Extended f = ri[k - 1] / pivot;
        ri[k - 1] = RoundToFloat(f);
        for (int j = k; j < n; ++j) ri[j] = RoundToFloat(ri[j] - f * static_cast<Extended>(rk[j]));
      }
    }
    if (a(n, n) == 0.0) {
      StoreA();
      err = 2;
      return;
    }
    err = 0;
    // The inverse of L, column by column; col holds column i of B as stored.
    std::vector<double>& col = col_;
    col.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n - 1; ++i) {
      if (i < T) ProgressTick();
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
    // The inverse of U, column by column from the diagonal up.
    for (int i = 1; i <= n; ++i) {
      if (i > n / 10) ProgressTick();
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
    // U^-1 L^-1 into A: element (i, j) is the sum over l from i (j < i) or
    // from j + 1 (j >= i) to n of B(i, l) B(l, j), in the order of l; row i
    // of U^-1 is row i of b_, column j of L^-1 is row j of lt_.
    for (int i = 1; i <= n; ++i) {
      ProgressTick();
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
    StoreA();
    for (int r = 1; r <= n; ++r) {
      Float* out = B_.RowPtr(r);
      const double* ar = &a(r, 1);
      for (int i = 1; i <= n; ++i) out[P[i] - 1] = ar[i - 1];
    }
  }

 private:
  double& a(int i, int j) { return a_[static_cast<size_t>(i - 1) * n_ + (j - 1)]; }
  double& b(int i, int j) { return b_[static_cast<size_t>(i - 1) * n_ + (j - 1)]; }
  // lt(j, l) is element (l, j) of the inverse of L (l > j).
  double& lt(int j, int l) { return lt_[static_cast<size_t>(j - 1) * n_ + (l - 1)]; }

  void StoreA() {
    for (int i = 1; i <= n_; ++i) {
      Float* row = A_.RowPtr(i);
      for (int j = 1; j <= n_; ++j) row[j - 1] = a(i, j);
    }
  }

  FloatMatrix& A_;
  FloatMatrix& B_;
  int n_;
  std::vector<double> a_, b_, lt_, col_;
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
      fast.Run(err);
      return;
    }
  }
  InvertGeneral(A, B, n, err);
}
