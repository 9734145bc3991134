// Timings of one evaluation, one evaluation again after a changed element and
// one numeric derivative of the straight line and the implicit ellipse of
// the fit benchmarks, in a worker context and in the main context.
//
//   bench_eval_<size> [--benchmark_repetitions=5 ...]
#include <benchmark/benchmark.h>

#include <string>

#include "engine/derivatives.h"
#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"

namespace {

const char* const kLine = "a1+a2*x1-x2";
const char* const kEllipse = "a3*(x1-a1)^2+2*a4*(x1-a1)*(x2-a2)+a5*(x2-a2)^2-1";

// Compiles the text as function 1 and loads a point and the parameters.
void Load(const char* text, EvalContext& ctx) {
  InitEvalUnit();
  AllocResultSlots();
  FillUserFuncTable();
  FunctionCount = 1;
  CompileFunctionText(text, 2, 5, FunctionTextSource{}, CompiledFunctions[1]);
  NoteCompiledFunction(1);
  const Extended a[] = {1.0L, -2.0L, 0.12L, -0.04L, 0.24L};
  for (int p = 1; p <= 5; ++p) ctx.A[p] = a[p - 1];
  ctx.X[1] = 2.5L;
  ctx.X[2] = -0.75L;
}

const char* Text(const benchmark::State& state) { return state.range(0) == 0 ? kLine : kEllipse; }

void BM_Evaluate(benchmark::State& state) {
  WorkerEvalContext ctx;
  ctx.Reserve(2, 5, 64);
  Load(Text(state), ctx);
  for (auto _ : state) benchmark::DoNotOptimize(ctx.Evaluate(1));
}

void BM_EvaluateMain(benchmark::State& state) {
  Load(Text(state), MainEvalContext);
  for (auto _ : state) benchmark::DoNotOptimize(MainEvalContext.Evaluate(1));
}

void BM_EvaluateAgain(benchmark::State& state) {
  WorkerEvalContext ctx;
  ctx.Reserve(2, 5, 64);
  Load(Text(state), ctx);
  ctx.Evaluate(1);
  const std::vector<int32_t>& varying = CompiledFunctions[1].Exec.VaryingA(1);
  for (auto _ : state) benchmark::DoNotOptimize(ctx.EvaluateAgain(1, varying));
}

void BM_Derivative(benchmark::State& state) {
  WorkerEvalContext ctx;
  ctx.Reserve(2, 5, 64);
  Load(Text(state), ctx);
  const Extended row[4] = {1e-3L, 2e-3L, 3e-3L, 2e-15L};
  Float d;
  for (auto _ : state) {
    DerivByParameter(ctx, 1, 1, d, row);
    benchmark::DoNotOptimize(d);
  }
}

BENCHMARK(BM_Evaluate)->Arg(0)->Arg(1);
BENCHMARK(BM_EvaluateMain)->Arg(0)->Arg(1);
BENCHMARK(BM_EvaluateAgain)->Arg(0)->Arg(1);
BENCHMARK(BM_Derivative)->Arg(0)->Arg(1);

}  // namespace
