// Reading and writing the large data files: "covars.dat" as the Errs stage
// and the run read it (from the disk, and from text already in memory) and
// write it, and "pntcovar.dat" as the AdjPnts stage writes it. Throughput is
// reported in bytes of the file per second.
//
//   bench_io_<size> [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "matrix/float_matrix.h"
#include "platform/file_io.h"
#include "stages/results/covariance_files.h"
#include "stages/setup/covariance_matrix.h"
#include "support/generated_data.h"
#include "text/data_file_reader.h"

namespace {

// A covariance matrix as a run leaves one: variances of a few magnitudes on
// the diagonal, correlated neighbours, and zeros between distant points.
void FillCovariances(FloatMatrix& m) {
  const int n = m.Rows();
  Noise noise(20270104);
  std::vector<long double> s(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) s[static_cast<size_t>(i)] = Round6(1e-3 * (1 + 9 * noise.Uniform()));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      long double v = 0;
      if (i == j) {
        v = s[static_cast<size_t>(i)] * s[static_cast<size_t>(i)];
      } else if (std::abs(i - j) < n / 2) {
        const long double r = Round6(0.9 * noise.Uniform() - 0.45);
        v = r * s[static_cast<size_t>(i)] * s[static_cast<size_t>(j)];
      }
      *m.ElemPtr(i, j) = v;
      *m.ElemPtr(j, i) = v;  // symmetric: later rows overwrite with the same value
    }
  }
}

const FloatMatrix& Matrix(int n) {
  static FloatMatrix* cached = nullptr;
  if (cached == nullptr || cached->Rows() != n) {
    delete cached;
    cached = new FloatMatrix(n, n);
    FillCovariances(*cached);
  }
  return *cached;
}

const std::string& CovarsText(int n) {
  static std::string text;
  static int made = 0;
  if (made != n) {
    FloatMatrix m(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) *m.ElemPtr(i, j) = Matrix(n).Get(i, j);
    text = CovarianceFileText(n, m);
    made = n;
  }
  return text;
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("karvo_bench_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// The Errs stage: the file read whole, then its n^2 values into the matrix.
void BM_ReadCovarsFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = TempPath("covars.dat");
  std::ofstream(path, std::ios::binary) << CovarsText(n);
  FloatMatrix m(n, n);
  for (auto _ : state) {
    std::string bytes;
    if (!fileio::ReadBytes(path, bytes)) state.SkipWithError("cannot read");
    if (ReadCovarianceValues(bytes, n, m) != ReadOutcome::kOk) state.SkipWithError("not read");
    benchmark::DoNotOptimize(m.Get(n, n));
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(CovarsText(n).size()));
}

// The run reading "LAST/covars.dat" back: the values of a text in memory.
void BM_ParseCovarsValues(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& text = CovarsText(n);
  std::vector<Float> values;
  for (auto _ : state) {
    if (ReadFloatValues(text, int64_t{n} * n, values) != ReadOutcome::kOk) state.SkipWithError("not read");
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The text of "covars.dat" as the Errs stage makes it for its copies.
void BM_CovarsFileText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FloatMatrix m(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) *m.ElemPtr(i, j) = Matrix(n).Get(i, j);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = CovarianceFileText(n, m);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// "pntcovar.dat": the items of the matrix written piece by piece to the disk.
void BM_WritePntcovarFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const FloatMatrix& m = Matrix(n);
  const std::string path = TempPath("pntcovar.dat");
  for (auto _ : state) {
    if (!WriteItemFile(path, " Approximation result - the adjusted-point covariances", n, n,
                       [&m](int i, int j) { return Extended(m.Get(i, j)); })) {
      state.SkipWithError("not written");
    }
  }
  const auto size = std::filesystem::file_size(path);
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

BENCHMARK(BM_ReadCovarsFile)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseCovarsValues)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CovarsFileText)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePntcovarFile)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
