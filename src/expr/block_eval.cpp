#include "expr/block_eval.h"

#include <algorithm>
#include <cstring>

#include "expr/elementary.h"
#include "expr/evaluator.h"
#include "expr/exec_form.h"
#include "expr/op_codes.h"
#include "expr/primitives.h"

namespace {

// An operand of a step over a block: the values of the lanes of row r start
// at p + r * row_stride (row_stride 0: the same values in every row).
struct LaneArg {
  const Extended* p;
  int row_stride;
};

struct LaneStep {
  uint8_t op;
  int16_t n1, n2;
  LaneArg arg[3];
  Extended* out;  // lane r * cols + j at out[r * cols + j]
};

// out := f(a1, a2) lane by lane (a unary f ignores a2, whose loads then
// go). Column by column: an operand that is the same in every row is loaded
// once for all the rows (a load of an extended value costs about as much as
// the operation).
template <bool RowsA, bool RowsB, class F>
[[gnu::always_inline]] inline void MapRows(const LaneStep& s, int rows, int cols, F f) {
  const Extended* a = s.arg[0].p;
  const Extended* b = s.arg[1].p;
  const int ra = s.arg[0].row_stride, rb = s.arg[1].row_stride;
  Extended* o = s.out;
  for (int j = 0; j < cols; ++j) {
    const Extended a0 = a[j], b0 = b[j];
    o[j] = f(a0, b0);
    for (int r = 1; r < rows; ++r) o[r * cols + j] = f(RowsA ? a[r * ra + j] : a0, RowsB ? b[r * rb + j] : b0);
  }
}

// (The loops by which operands vary from row to row, each without a test
// inside.)
template <class F>
[[gnu::always_inline]] inline void Map(const LaneStep& s, int rows, int cols, F f) {
  const bool ra = s.arg[0].row_stride != 0, rb = s.arg[1].row_stride != 0;
  if (rows == 1 || (!ra && !rb)) {
    MapRows<false, false>(s, rows, cols, f);
  } else if (ra && !rb) {
    MapRows<true, false>(s, rows, cols, f);
  } else if (!ra) {
    MapRows<false, true>(s, rows, cols, f);
  } else {
    MapRows<true, true>(s, rows, cols, f);
  }
}

// The primitive of the step at one lane, skipped at a lane that failed
// before; a domain error it reports marks the lane. `error` is the
// context's flag, clear before and after.
[[gnu::always_inline]] inline Extended Primitive(const LaneStep& s, Extended a1, Extended a2, Extended a3,
                                                 uint8_t& failed, bool& error, bool& any_failed) {
  if (failed) return 0.0L;
  const Extended v = PrimitiveTable[s.op](PrimArgs{a1, a2, a3, s.n1, s.n2});
  if (error) {
    failed = 1;
    error = false;
    any_failed = true;
  }
  return v;
}

// One step over rows x cols lanes: the operations of ApplyStep, lane by lane.
void RunLanes(const LaneStep& s, int rows, int cols, uint8_t* failed, bool& error, bool& any_failed) {
  switch (s.op) {
    case kOpIden:
      Map(s, rows, cols, [](Extended a, Extended) { return a; });
      return;
    case kOpNeg:
      Map(s, rows, cols, [](Extended a, Extended) { return -a; });
      return;
    case kOpAdd:
      Map(s, rows, cols, [](Extended a, Extended b) { return a + b; });
      return;
    case kOpSub:
      Map(s, rows, cols, [](Extended a, Extended b) { return a - b; });
      return;
    case kOpMult:
      Map(s, rows, cols, [](Extended a, Extended b) { return a * b; });
      return;
    case kOpSqr:
      Map(s, rows, cols, [](Extended a, Extended) { return a * a; });
      return;
    case kExecProductPower:
      if (s.n1 == 2) {
        Map(s, rows, cols, [](Extended a, Extended) { return ProductPower(a, 2); });
      } else {
        const long n = s.n1;
        Map(s, rows, cols, [n](Extended a, Extended) { return ProductPower(a, n); });
      }
      return;
    case kOpPi:
      Map(s, rows, cols, [](Extended, Extended) { return kPi; });
      return;
    case kOpDiv:
      for (int r = 0; r < rows; ++r) {
        const Extended* a = s.arg[0].p + r * s.arg[0].row_stride;
        const Extended* b = s.arg[1].p + r * s.arg[1].row_stride;
        Extended* o = s.out + r * cols;
        uint8_t* f = failed + r * cols;
        for (int j = 0; j < cols; ++j) {
          const Extended d = b[j];
          // A zero divisor goes to the primitive, which reports it.
          o[j] = d != 0 ? a[j] / d : Primitive(s, a[j], d, 0.0L, f[j], error, any_failed);
        }
      }
      return;
    default:
      for (int r = 0; r < rows; ++r) {
        const Extended* a = s.arg[0].p + r * s.arg[0].row_stride;
        const Extended* b = s.arg[1].p + r * s.arg[1].row_stride;
        const Extended* c = s.arg[2].p + r * s.arg[2].row_stride;
        Extended* o = s.out + r * cols;
        uint8_t* f = failed + r * cols;
        for (int j = 0; j < cols; ++j) o[j] = Primitive(s, a[j], b[j], c[j], f[j], error, any_failed);
      }
      return;
  }
}

// The operations that two neighbouring steps may share a pass over the
// lanes with: the result of the first then goes to the second in a register
// (a store and a load of an extended value cost more than the operation).
template <int Op>
[[gnu::always_inline]] inline Extended Operation(Extended a, Extended b) {
  if constexpr (Op == kOpIden) return a;
  if constexpr (Op == kOpNeg) return -a;
  if constexpr (Op == kOpAdd) return a + b;
  if constexpr (Op == kOpSub) return a - b;
  if constexpr (Op == kOpMult) return a * b;
  if constexpr (Op == kOpSqr) return a * a;
  if constexpr (Op == kExecProductPower) return ProductPower(a, 2);
  (void)b;
  return a;
}

constexpr bool Unary(int op) { return op == kOpIden || op == kOpNeg || op == kOpSqr || op == kExecProductPower; }

// Whether a step may share a pass: its operation is one of those above (a
// product power only as the square).
bool Fusable(uint8_t op, int16_t n1) {
  switch (op) {
    case kOpIden:
    case kOpNeg:
    case kOpAdd:
    case kOpSub:
    case kOpMult:
    case kOpSqr:
      return true;
    case kExecProductPower:
      return n1 == 2;
    default:
      return false;
  }
}

// second(first(a, b), c) lane by lane, the first's result as the second's
// operand `at` (0 or 1), c its other operand; column by column as Map.
template <int Op1, int Op2, int At>
void MapPair(const LaneStep& s1, const LaneStep& s2, int rows, int cols) {
  const Extended* a = s1.arg[0].p;
  const Extended* b = s1.arg[1].p;
  const Extended* c = s2.arg[1 - At].p;
  const int ra = s1.arg[0].row_stride, rb = s1.arg[1].row_stride, rc = s2.arg[1 - At].row_stride;
  Extended* o = s2.out;
  const auto f = [](Extended x, Extended y, Extended z) {
    const Extended t = Operation<Op1>(x, y);
    return At == 0 ? Operation<Op2>(t, z) : Operation<Op2>(z, t);
  };
  for (int j = 0; j < cols; ++j) {
    const Extended a0 = a[j], b0 = b[j], c0 = c[j];
    o[j] = f(a0, b0, c0);
    for (int r = 1; r < rows; ++r) {
      o[r * cols + j] = f(ra != 0 ? a[r * ra + j] : a0, rb != 0 ? b[r * rb + j] : b0, rc != 0 ? c[r * rc + j] : c0);
    }
  }
}

template <int Op1, int Op2>
void PairAt(const LaneStep& s1, const LaneStep& s2, int at, int rows, int cols) {
  if constexpr (Unary(Op2)) {
    MapPair<Op1, Op2, 0>(s1, s2, rows, cols);
  } else {
    at == 0 ? MapPair<Op1, Op2, 0>(s1, s2, rows, cols) : MapPair<Op1, Op2, 1>(s1, s2, rows, cols);
  }
}

template <int Op1>
void PairOf(const LaneStep& s1, const LaneStep& s2, int at, int rows, int cols) {
  switch (s2.op) {
    case kOpIden:
      return PairAt<Op1, kOpIden>(s1, s2, at, rows, cols);
    case kOpNeg:
      return PairAt<Op1, kOpNeg>(s1, s2, at, rows, cols);
    case kOpAdd:
      return PairAt<Op1, kOpAdd>(s1, s2, at, rows, cols);
    case kOpSub:
      return PairAt<Op1, kOpSub>(s1, s2, at, rows, cols);
    case kOpMult:
      return PairAt<Op1, kOpMult>(s1, s2, at, rows, cols);
    case kOpSqr:
      return PairAt<Op1, kOpSqr>(s1, s2, at, rows, cols);
    default:
      return PairAt<Op1, kExecProductPower>(s1, s2, at, rows, cols);
  }
}

// Two fusable steps in one pass, the first's result not stored.
void RunPair(const LaneStep& s1, const LaneStep& s2, int at, int rows, int cols) {
  switch (s1.op) {
    case kOpIden:
      return PairOf<kOpIden>(s1, s2, at, rows, cols);
    case kOpNeg:
      return PairOf<kOpNeg>(s1, s2, at, rows, cols);
    case kOpAdd:
      return PairOf<kOpAdd>(s1, s2, at, rows, cols);
    case kOpSub:
      return PairOf<kOpSub>(s1, s2, at, rows, cols);
    case kOpMult:
      return PairOf<kOpMult>(s1, s2, at, rows, cols);
    case kOpSqr:
      return PairOf<kOpSqr>(s1, s2, at, rows, cols);
    default:
      return PairOf<kExecProductPower>(s1, s2, at, rows, cols);
  }
}

}  // namespace

bool BlockEvaluation::Begin(EvalContext& ctx, int k, int columns) {
  if (!ctx.DefersReports() || k < 1 || k > kMaxFunctions || columns < 1) return false;
  const CompiledFunction& f = CompiledFunctions[static_cast<size_t>(k)];
  if (!ExecFormCurrent(f) || f.Exec.draws_random) return false;
  ctx_ = &ctx;
  ctx.Function = k;
  form_ = &f.Exec;
  columns_ = columns;
  steps_ = static_cast<int>(form_->steps.size()) - 1;
  const size_t c = static_cast<size_t>(columns);
  auto broadcast = [c](std::vector<Extended>& v, size_t count, const Extended* from) {
    v.resize(count * c);
    // Copied as bytes: a store of an extended value from the floating-point
    // unit costs more than a copy.
    for (size_t i = 1; i < count; ++i) {
      for (size_t j = 0; j < c; ++j) std::memcpy(&v[i * c + j], &from[i], sizeof(Extended));
    }
  };
  broadcast(coordinates_, static_cast<size_t>(form_->max_coordinate) + 1, ctx.X);
  broadcast(parameters_, static_cast<size_t>(form_->max_parameter) + 1, ctx.A);
  broadcast(constants_, form_->constants.size(), form_->constants.data());
  zeros_.assign(c, 0.0L);
  const size_t slots = static_cast<size_t>(steps_) + 1;
  if (base_.size() < slots * c) base_.resize(slots * c);
  if (trials_.size() < slots * c * kMaxRows) trials_.resize(slots * c * kMaxRows);
  if (failed_.size() < c * kMaxRows) failed_.resize(c * kMaxRows);
  dependent_.assign(slots, 0);
  return true;
}

bool BlockEvaluation::EvaluatePoints() {
  EvalContext& ctx = *ctx_;
  const int cols = columns_;
  std::fill_n(failed_.begin(), cols, 0);
  if (ctx.Error) {  // an evaluation would run nothing
    std::fill_n(failed_.begin(), cols, 1);
    return false;
  }
  const Extended* kind[6] = {zeros_.data(), base_.data(), constants_.data(), coordinates_.data(), parameters_.data(),
                             base_.data()};
  const int stride[6] = {0, cols, cols, cols, cols, cols};
  DeferredReports reports(ctx);
  bool any_failed = false;
  for (int n = steps_; n >= 1; --n) {
    const ExecStep& e = form_->steps[static_cast<size_t>(n)];
    LaneStep s{e.op, e.n1, e.n2, {}, base_.data() + static_cast<size_t>(n) * cols};
    for (size_t t = 0; t < 3; ++t) s.arg[t] = {kind[e.kind[t]] + static_cast<ptrdiff_t>(e.index[t]) * stride[e.kind[t]], 0};
    RunLanes(s, 1, cols, failed_.data(), ctx.Error, any_failed);
  }
  if (any_failed) ctx.Error = true;
  return !any_failed;
}

bool BlockEvaluation::EvaluateTrials(bool parameter, int element, int rows, int first, int count,
                                     const Extended* elements, Extended* values) {
  EvalContext& ctx = *ctx_;
  const int lanes = rows * count;
  std::fill_n(failed_.begin(), lanes, 0);
  if (ctx.Error) {
    std::fill_n(failed_.begin(), lanes, 1);
    return false;
  }
  const std::vector<int32_t>& dependents = parameter ? form_->VaryingA(element) : form_->VaryingX(element);
  const int cols = columns_;
  const size_t trial_stride = static_cast<size_t>(cols) * kMaxRows;
  for (const int32_t n : dependents) dependent_[static_cast<size_t>(n)] = 1;
  const uint8_t varied_kind = static_cast<uint8_t>(parameter ? OperandKind::kParameter : OperandKind::kCoordinate);
  // An operand of a dependent step: the trial values of a dependent result or
  // of the element, else the column's value at its point.
  auto operand = [&](uint8_t kind, int32_t index) -> LaneArg {
    const size_t at = static_cast<size_t>(index) * cols + static_cast<size_t>(first);
    switch (kind) {
      case static_cast<uint8_t>(OperandKind::kResult):
      case kExecPrevious:
        if (dependent_[static_cast<size_t>(index)]) return {trials_.data() + static_cast<size_t>(index) * trial_stride, count};
        return {base_.data() + at, 0};
      case static_cast<uint8_t>(OperandKind::kConstant):
        return {constants_.data() + at, 0};
      case static_cast<uint8_t>(OperandKind::kCoordinate):
      case static_cast<uint8_t>(OperandKind::kParameter):
        if (kind == varied_kind && index == element) return {elements, count};
        return {(kind == static_cast<uint8_t>(OperandKind::kParameter) ? parameters_.data() : coordinates_.data()) + at, 0};
      default:
        return {zeros_.data(), 0};
    }
  };
  // The function's value, step 1's (always the last of the dependent steps
  // when it is one), goes to values at once: nothing reads it after.
  const bool value_dependent = !dependents.empty() && dependents.back() == 1;
  auto bind = [&](size_t i) {
    const int32_t n = dependents[i];
    const ExecStep& e = form_->steps[static_cast<size_t>(n)];
    Extended* const out = n == 1 ? values : trials_.data() + static_cast<size_t>(n) * trial_stride;
    LaneStep s{e.op, e.n1, e.n2, {}, out};
    for (size_t t = 0; t < 3; ++t) s.arg[t] = operand(e.kind[t], e.index[t]);
    return s;
  };
  const std::vector<uint8_t>& reuse = parameter ? form_->ReuseA(element) : form_->ReuseX(element);
  bool any_failed = false;
  {
    DeferredReports reports(ctx);
    for (size_t i = 0; i < dependents.size(); ++i) {
      const LaneStep s = bind(i);
      // A step whose result only the next one reads, as one of its two
      // operands: both in one pass.
      if (i + 1 < dependents.size() && !(reuse[i] & kReuseKeep) && Fusable(s.op, s.n1)) {
        const ExecStep& e = form_->steps[static_cast<size_t>(dependents[i + 1])];
        const uint8_t at = reuse[i + 1] & (kReusePrevious | kReusePrevious << 1 | kReusePrevious << 2);
        if (Fusable(e.op, e.n1) && (at == kReusePrevious || (at == kReusePrevious << 1 && !Unary(e.op)))) {
          RunPair(s, bind(i + 1), at == kReusePrevious ? 0 : 1, rows, count);
          ++i;
          continue;
        }
      }
      RunLanes(s, rows, count, failed_.data(), ctx.Error, any_failed);
    }
  }
  for (const int32_t n : dependents) dependent_[static_cast<size_t>(n)] = 0;
  // The function's value: step 1's when it depends on the element (in
  // values already), else the point's.
  if (!value_dependent) {
    const Extended* at_point = base_.data() + cols + first;
    for (int r = 0; r < rows; ++r) std::copy_n(at_point, count, values + r * count);
  }
  if (any_failed) ctx.Error = true;
  return !any_failed;
}
