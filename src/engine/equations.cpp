#include "engine/equations.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/derivative_block.h"
#include "engine/derivatives.h"
#include "expr/block_eval.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "matrix/float_fast.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/run_time_error.h"

EquationForming EquationFormingWay = EquationForming::kBatched;

namespace {

constexpr int kFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// One function-point connection: function k through used point p, equation e.
struct Connection {
  int k, p, e;
};

// The connections in the order their equations are formed, found by their
// running number t = 0 .. Count()-1 (function by function; nothing of the
// size of the problem is kept).
class Connections {
 public:
  explicit Connections(CommonState& st) : st_(st) {
    start_.push_back(0);
    for (int k = 1; k <= st.nf; ++k) {
      const int16_t* row = st.FunctionPoints.RowPtr(k);
      int j = 0;
      while (j < st.FunctionPoints.Cols() && row[j] != 0) ++j;
      start_.push_back(start_.back() + j);
    }
  }
  int Count() const { return start_.back(); }
  Connection At(int t) const {
    int k = 1;
    while (start_[static_cast<size_t>(k)] <= t) ++k;
    const int p = st_.FunctionPoints.RowPtr(k)[t - start_[static_cast<size_t>(k - 1)]];
    return {k, p, st_.CompactMode ? p : t + 1};
  }
  // The running number of function k's last connection; -1 when it has none.
  int LastOf(int k) const {
    const int end = start_[static_cast<size_t>(k)];
    return end > start_[static_cast<size_t>(k - 1)] ? end - 1 : -1;
  }

 private:
  CommonState& st_;
  std::vector<int> start_;  // start_[k]: the running number of function k+1's first
};

// The equation of connection c in context ctx: the coordinates of its point
// into ctx.X, the derivatives into A and B, the value into Misclosures. False
// when the evaluation met a domain error (ctx.Error). With a base (a
// deferring context) the function is evaluated at the point first and every
// derivative starts from that evaluation, whose value is the misclosure; the
// main context evaluates in the order the derivatives state.
bool FormOne(EvalContext& ctx, CommonState& st, const Connection& c, EvaluationBase* point = nullptr) {
  const int d = st.d;
  FloatMatrix& a = *st.ParamJacobian;
  FloatMatrix& b = *st.CoordJacobian;
  const IndexSet& uses = FunctionParams[static_cast<size_t>(c.k)];
  ctx.Function = c.k;
  const int base = (c.p - 1) * d;
  for (int i = 1; i <= d; ++i) ctx.X[i] = float_fast::Load(st.AdjCoords[static_cast<size_t>(base + i)]);
  if (point != nullptr) {
    point->Take(ctx, c.k);
    if (ctx.Error) return false;
  }
  for (int s = 1; s <= st.rUsed; ++s) {
    const int q = st.ParamList[static_cast<size_t>(s)];
    Float& dst = *a.ElemPtr(c.e, s);
    if (uses.Contains(q)) {
      DerivByParameter(ctx, c.k, q, dst, st.UsedParamSteps.RowPtr(s), point);
      if (ctx.Error) return false;
    } else {
      dst = 0;
    }
  }
  for (int i = 1; i <= d; ++i) {
    const int u = base + i;
    Float& dst = st.CompactMode ? *b.ElemPtr(1, u) : *b.ElemPtr(c.e, u);
    DerivByCoordinate(ctx, c.k, i, dst, st.UsedCoordSteps.RowPtr(u), point);
    if (ctx.Error) return false;
  }
  float_fast::Store(st.Misclosures[static_cast<size_t>(c.e)], point != nullptr ? point->Value() : ctx.Evaluate(c.k));
  return !ctx.Error;
}

// What a thread keeps for the blocks of equations it forms.
struct BlockScratch {
  DerivativeBlock derivatives;
  std::vector<Extended> x;  // the coordinates of the block's points, x_i of column c at (i - 1) * columns + c
};

// The columns of a block of equations of function k: fewer for a long
// function, so that a block's trial values stay in the cache.
int BlockColumns(int k) {
  const int count = CompiledFunctions[static_cast<size_t>(k)].Count;
  return std::clamp(4096 / (count + 1), 1, kMaxDerivativeColumns);
}

// The equations of connections from .. end-1 (all of function k) in ctx as a
// block: the same numbers as FormOne gives each of them. False when a point
// met a domain error or the function is not evaluated in blocks; a store out
// of range raises its RunTimeError. What the block stored then means nothing.
bool FormBlock(EvalContext& ctx, BlockScratch& scratch, CommonState& st, const Connections& list, int k, int from,
               int end) {
  BlockEvaluation& block = scratch.derivatives.Evaluation();
  const int n = end - from;
  if (!block.Begin(ctx, k, n)) return false;
  const int d = st.d;
  FloatMatrix& a = *st.ParamJacobian;
  FloatMatrix& b = *st.CoordJacobian;
  std::array<Connection, kMaxDerivativeColumns> c;
  for (int j = 0; j < n; ++j) c[static_cast<size_t>(j)] = list.At(from + j);
  scratch.x.resize(static_cast<size_t>(d) * n);
  for (int i = 1; i <= d; ++i) {
    Extended* x = scratch.x.data() + static_cast<size_t>(i - 1) * n;
    for (int j = 0; j < n; ++j) {
      x[j] = float_fast::Load(st.AdjCoords[static_cast<size_t>((c[static_cast<size_t>(j)].p - 1) * d + i)]);
    }
    if (i <= block.MaxCoordinate()) std::copy_n(x, n, block.Coordinate(i));
  }
  if (!block.EvaluatePoints()) return false;
  std::array<Extended, kMaxDerivativeColumns> x0, deriv;
  std::array<const Extended*, kMaxDerivativeColumns> rows;
  const IndexSet& uses = FunctionParams[static_cast<size_t>(k)];
  for (int s = 1; s <= st.rUsed; ++s) {
    const int q = st.ParamList[static_cast<size_t>(s)];
    if (!uses.Contains(q)) {
      for (int j = 0; j < n; ++j) *a.ElemPtr(c[static_cast<size_t>(j)].e, s) = 0;
      continue;
    }
    for (int j = 0; j < n; ++j) std::memcpy(&x0[static_cast<size_t>(j)], &ctx.A[q], sizeof(Extended));
    rows.fill(st.UsedParamSteps.RowPtr(s));
    if (!scratch.derivatives.Derive(true, q, x0.data(), rows.data(), deriv.data())) return false;
    for (int j = 0; j < n; ++j) float_fast::Store(*a.ElemPtr(c[static_cast<size_t>(j)].e, s), deriv[static_cast<size_t>(j)]);
  }
  for (int i = 1; i <= d; ++i) {
    for (int j = 0; j < n; ++j) rows[static_cast<size_t>(j)] = st.UsedCoordSteps.RowPtr((c[static_cast<size_t>(j)].p - 1) * d + i);
    if (!scratch.derivatives.Derive(false, i, scratch.x.data() + static_cast<size_t>(i - 1) * n, rows.data(), deriv.data())) {
      return false;
    }
    for (int j = 0; j < n; ++j) {
      const Connection& cj = c[static_cast<size_t>(j)];
      const int u = (cj.p - 1) * d + i;
      float_fast::Store(st.CompactMode ? *b.ElemPtr(1, u) : *b.ElemPtr(cj.e, u), deriv[static_cast<size_t>(j)]);
    }
  }
  for (int j = 0; j < n; ++j) float_fast::Store(st.Misclosures[static_cast<size_t>(c[static_cast<size_t>(j)].e)], block.PointValues()[j]);
  return true;
}

// Connections from..end in the main context, one by one.
bool FormOneByOne(CommonState& st, const Connections& list, int from) {
  for (int t = from; t < list.Count(); ++t) {
    if (!FormOne(MainEvalContext, st, list.At(t))) return false;
    ProgressTick();
  }
  return true;
}

bool DrawsRandomNumbers(const CommonState& st) {
  for (int k = 1; k <= st.nf; ++k) {
    PrepareEvaluation(k);
    if (CompiledFunctions[static_cast<size_t>(k)].Exec.draws_random) return true;
  }
  return false;
}

// One context for each of the loop's threads, holding what the functions
// address, with the parameters and coordinates of the main context.
std::vector<std::unique_ptr<WorkerEvalContext>> ThreadContexts(const CommonState& st, int threads) {
  int x_count = st.d, a_count = st.r, slots = 1;
  for (int k = 1; k <= st.nf; ++k) {
    const CompiledFunction& f = CompiledFunctions[static_cast<size_t>(k)];
    x_count = std::max(x_count, f.Exec.max_coordinate);
    a_count = std::max(a_count, f.Exec.max_parameter);
    slots = std::max(slots, static_cast<int>(f.Exec.steps.size()) - 1);
  }
  x_count = std::min(x_count, MaxParams);
  a_count = std::min(a_count, MaxParams);
  std::vector<std::unique_ptr<WorkerEvalContext>> contexts;
  for (int t = 0; t < threads; ++t) {
    auto ctx = std::make_unique<WorkerEvalContext>();
    ctx->Reserve(x_count, a_count, slots);
    std::copy(XVector.begin() + 1, XVector.begin() + 1 + x_count, ctx->X + 1);
    std::copy(AVector.begin() + 1, AVector.begin() + 1 + a_count, ctx->A + 1);
    contexts.push_back(std::move(ctx));
  }
  return contexts;
}

// The main context as the one-by-one way leaves it: the result slots of each
// function's last evaluation (the value at its last point), in the order of
// the functions, so the last point's coordinates stay in XVector.
void LeaveMainContext(CommonState& st, const Connections& list) {
  for (int k = 1; k <= st.nf; ++k) {
    const int t = list.LastOf(k);
    if (t < 0) continue;
    const Connection c = list.At(t);
    const int base = (c.p - 1) * st.d;
    for (int i = 1; i <= st.d; ++i) XVector[static_cast<size_t>(i)] = st.AdjCoords[static_cast<size_t>(base + i)];
    MainEvalContext.Evaluate(c.k);
  }
}

// About the multiply-adds of one equation: 11 evaluations per derivative.
double EquationWork(const CommonState& st) {
  int instructions = 1;
  for (int k = 1; k <= st.nf; ++k) instructions = std::max(instructions, CompiledFunctions[static_cast<size_t>(k)].Count);
  return (st.rUsed + st.d) * (11.0 * instructions + 100);
}

bool FormBatched(CommonState& st, const Connections& list) {
  const int count = list.Count();
  // On one thread the blocks are as long as they can be; shared, a chunk
  // holds a few blocks' columns at the least.
  parallel::Grain grain = parallel::GrainFor(count, EquationWork(st));
  constexpr int kLeastColumns = 4;
  grain.items = grain.threads == 1 ? std::max(count, 1) : (grain.items + kLeastColumns - 1) / kLeastColumns * kLeastColumns;
  const int threads = grain.threads > 0 ? grain.threads : parallel::ThreadCount();
  const auto contexts = ThreadContexts(st, threads);
  std::vector<EvaluationBase> points(contexts.size());
  std::vector<BlockScratch> blocks(contexts.size());
  std::array<int, kMaxFunctions + 1> columns{};
  for (int k = 1; k <= st.nf; ++k) columns[static_cast<size_t>(k)] = BlockColumns(k);
  std::fexcept_t caller_flags;
  std::fegetexceptflag(&caller_flags, FE_ALL_EXCEPT);
  // Every thread starts the loop with clear flags (the workers start every
  // job so); a block after which they are still clear leaves them clear for
  // the next.
  std::feclearexcept(FE_ALL_EXCEPT);
  // The equations of a chunk in blocks of neighbouring connections of one
  // function. A block that fails is formed again equation by equation, each
  // tested on its own: the first of them that fails is the chunk's failure.
  const parallel::Items items = [&](int slot, int first, int end, int& at) {
    EvalContext& ctx = *contexts[static_cast<size_t>(slot)];
    for (int i = first; i < end;) {
      const int k = list.At(i).k;
      const int last = std::min({end, i + columns[static_cast<size_t>(k)], list.LastOf(k) + 1});
      at = i;
      bool ok = false;
      try {
        ok = FormBlock(ctx, blocks[static_cast<size_t>(slot)], st, list, k, i, last) && std::fetestexcept(kFaults) == 0;
      } catch (const RunTimeError&) {
        ok = false;
      }
      if (!ok) {
        std::feclearexcept(FE_ALL_EXCEPT);
        ctx.Error = false;
        for (int t = i; t < last; ++t) {
          at = t;
          bool formed = false;
          try {
            formed = FormOne(ctx, st, list.At(t), &points[static_cast<size_t>(slot)]) && std::fetestexcept(kFaults) == 0;
          } catch (const RunTimeError&) {
            std::feclearexcept(FE_ALL_EXCEPT);
            throw;
          }
          if (!formed) {
            std::feclearexcept(FE_ALL_EXCEPT);
            ctx.Error = false;
            return 1;
          }
        }
      }
      i = last;
    }
    return 0;
  };
  const std::function<void(int, int)> tick = [](int first, int end) { ProgressTicks(end - first); };
  const parallel::Failure failure = parallel::OrderedChunks(count, grain, items, tick);
  std::fesetexceptflag(&caller_flags, FE_ALL_EXCEPT);
  // From the first equation that failed on, one by one with every evaluation
  // checked: it reports (or raises) what it met, or, when the flags only told
  // of a fault that no evaluation had, it succeeds and the rest follow.
  if (failure && !FormOneByOne(st, list, failure.item)) return false;
  LeaveMainContext(st, list);
  return true;
}

}  // namespace

bool FormEquations(CommonState& st) {
  const Connections list(st);
  const bool one_by_one = EquationFormingWay == EquationForming::kOneByOne || DrawsRandomNumbers(st);
  const bool formed = one_by_one ? FormOneByOne(st, list, 0) : FormBatched(st, list);
  if (formed) CurrentFunction = st.nf;
  return formed;
}
