// Timings of InvertLU and TripleProduct on n x n matrices, for stored matrices
// (read directly) and for a matrix type with its own Get (read element by
// element through the virtual operations).
#include <benchmark/benchmark.h>

#include <random>

#include "matrix/float_matrix.h"
#include "matrix/kernels.h"

namespace {

class Indirect : public FloatMatrix {
 public:
  using FloatMatrix::FloatMatrix;
  Float Get(int i, int j) const override { return FloatMatrix::Get(i, j); }
  Float* ElemPtr(int i, int j) override { return FloatMatrix::ElemPtr(i, j); }
};

void Fill(FloatMatrix& m, unsigned seed, Extended diagonal) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int i = 1; i <= m.Rows(); ++i)
    for (int j = 1; j <= m.Cols(); ++j)
      *m.StoredElemPtr(i, j) = dist(gen) + (i == j ? diagonal : 0.0L);
}

template <class M>
void BM_InvertLU(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  M source(n, n), a(n, n), b(n, n);
  Fill(source, 1, n);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) *a.StoredElemPtr(i, j) = source.StoredGet(i, j);
    state.ResumeTiming();
    int err = 0;
    InvertLU(a, b, n, err);
    if (err != 0) state.SkipWithError("singular");
    benchmark::DoNotOptimize(b.StoredGet(1, 1));
  }
}

template <class M>
void BM_TripleProduct(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool right_first = state.range(1) != 0;
  M a(n, n), w(n, n), r(n, n);
  Fill(a, 2, 0);
  Fill(w, 3, 2);
  for (auto _ : state) {
    int err = 0;
    // A^T W A, as the normal equations are formed.
    TripleProduct(a, w, a, r, n, n, n, n, true, false, false, right_first, err);
    benchmark::DoNotOptimize(r.StoredGet(1, 1));
  }
}

BENCHMARK(BM_InvertLU<FloatMatrix>)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TripleProduct<FloatMatrix>)
    ->ArgsProduct({{100, 400, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertLU<Indirect>)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TripleProduct<Indirect>)
    ->ArgsProduct({{100, 400, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
