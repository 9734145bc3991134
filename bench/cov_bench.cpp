// Times of the covariances of the adjusted points: the fast form of a
// compact run of 2000 points (a parabola through them, d = 2, r = 3) and the
// stored form of a general run of 600 points, built from run objects made by
// hand (weights and inverse normal matrix of the problem itself). Each is
// built five times; the minimum and the median are printed.
//
//   bench_cov_<size> [--threads N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/adj_point_cov.h"
#include "matrix/float_matrix.h"
#include "matrix/kernels.h"
#include "matrix/parallel.h"
#include "platform/base/float_traits.h"
#include "platform/headless/headless.h"

namespace {

struct Objects {
  std::unique_ptr<FloatMatrix> A, B, W, N, S;
};

// Equation e of point e: A(e) = (1, x, x^2), B = (0.7 - 0.2x, -1), the block
// of S from the two uncertainties and a correlation; W and N from them.
Objects Make(int m, bool compact) {
  const int n = 2 * m, r = 3;
  Objects o;
  o.A = std::make_unique<FloatMatrix>(m, r);
  o.B = std::make_unique<FloatMatrix>(compact ? 1 : m, n);
  o.W = std::make_unique<FloatMatrix>(compact ? 1 : m, m);
  o.N = std::make_unique<FloatMatrix>(r, r);
  if (compact) {
    o.S = std::make_unique<BlockDiagonalMatrix>(2, n);
  } else {
    o.S = std::make_unique<FloatMatrix>(n, n);
  }
  FloatMatrix q(r, r);
  std::vector<long double> sums(r * r, 0.0L);
  for (int e = 1; e <= m; ++e) {
    const long double x = 2.0L * e / m;
    const long double a[3] = {1, x, x * x};
    const long double b0 = 0.7L - 0.2L * x, sx2 = 1e-4L, sy2 = 4e-4L * (1 + e % 5), sxy = 2e-5L;
    for (int s = 1; s <= r; ++s) *o.A->ElemPtr(e, s) = a[s - 1];
    *o.B->ElemPtr(compact ? 1 : e, 2 * e - 1) = b0;
    *o.B->ElemPtr(compact ? 1 : e, 2 * e) = -1;
    *o.S->ElemPtr(2 * e - 1, 2 * e - 1) = sx2;
    *o.S->ElemPtr(2 * e, 2 * e) = sy2;
    *o.S->ElemPtr(2 * e - 1, 2 * e) = *o.S->ElemPtr(2 * e, 2 * e - 1) = sxy;
    const long double w = 1 / (b0 * b0 * sx2 - 2 * b0 * sxy + sy2);
    *o.W->ElemPtr(compact ? 1 : e, compact ? e : e) = w;
    for (int s = 0; s < r; ++s)
      for (int t = 0; t < r; ++t) sums[s * r + t] += a[s] * w * a[t];
  }
  for (int s = 1; s <= r; ++s)
    for (int t = 1; t <= r; ++t) *q.ElemPtr(s, t) = sums[(s - 1) * r + (t - 1)];
  int err = 0;
  InvertLU(q, *o.N, r, err);
  return o;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <class Build>
void Time(const char* name, Build build) {
  std::vector<double> t;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    build();
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("%-40s min %.4f s, median %.4f s\n", name, *std::min_element(t.begin(), t.end()), Median(t));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--threads")) parallel::SetThreadCount(std::atoi(argv[i + 1]));
  headless::Session session;
  std::printf("Float %s, threads %d\n", kFloat.name, parallel::ThreadCount());
  Time("fast form, 2000 points (compact)", [] {
    Objects o = Make(2000, true);
    std::unique_ptr<FloatMatrix> fast;
    BuildFastAdjPointCov(o.A, o.B, static_cast<BlockDiagonalMatrix&>(*o.S), o.W, *o.N, fast, 2000, 4000, 3);
  });
  Time("stored form, 600 points (general)", [] {
    Objects o = Make(600, false);
    std::unique_ptr<FloatMatrix> stored;
    CovAdjustedPointsFull(o.A, o.B, *o.S, o.W, *o.N, stored, 600, 1200, 3);
  });
  return 0;
}
