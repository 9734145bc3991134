// Evaluations of a function over a block of points give, point by point, the
// bits of evaluations of each point alone: the same values, a domain error at
// exactly the points whose own evaluation meets one (also in the middle of a
// block), the same fault flags; and the derivatives of a block of points have
// the bits of the derivative at each point alone. The functions are generated
// from every operation code.
#include <algorithm>
#include <cfenv>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "engine/derivative_block.h"
#include "engine/derivative_steps.h"
#include "engine/derivatives.h"
#include "expr/block_eval.h"
#include "expr/op_codes.h"
#include "stages/reports/report_test.h"

namespace expr_test {
namespace {

constexpr int kFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// The codes that have an operation, but the two that draw random numbers.
std::vector<int> BlockCodes() {
  std::vector<int> codes;
  for (int c = 0; c < kOpCodeCount; ++c) {
    if (IsDefinedOpCode(c) && c != kOpRandom && c != kOpRand) codes.push_back(c);
  }
  return codes;
}

// Random expressions over x1..x3 and a1..a3 with any operation, whose
// arguments leave the domains now and then (negative logarithms and roots,
// zero divisors, the special functions' limits, integer arguments out of
// range), and powers with every kind of exponent.
class AllOperations {
 public:
  explicit AllOperations(unsigned seed) : gen_(seed), codes_(BlockCodes()) {}

  // root: the operation of the root (-1: any).
  Node Any(int depth, int root = -1) {
    if (root < 0 && (depth == 0 || Pick(4) == 0)) return Leaf();
    const int code = root >= 0 ? root : codes_[static_cast<size_t>(Pick(static_cast<int>(codes_.size())))];
    const OperationInfo& op = kOperations[static_cast<size_t>(code)];
    std::vector<Node> reals;
    for (int r = 0; r < op.real_args; ++r) reals.push_back(depth > 0 ? Any(depth - 1) : Leaf());
    if (code == kOpPower && Pick(2) == 0) reals[1] = C(kExponents[Pick(8)]);
    std::vector<int32_t> ints;
    for (int i = 0; i < op.int_args; ++i) ints.push_back(kIntegers[Pick(8)]);
    return Call(code, std::move(reals), std::move(ints));
  }

  Extended Value() { return std::uniform_real_distribution<double>(-3, 3)(gen_); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }

 private:
  static constexpr Extended kExponents[8] = {0, 2, 3, 12, 13, -1, 2.5L, 0.5L};
  static constexpr int32_t kIntegers[8] = {0, 1, 2, 3, 5, 2, -1, 40000};

  Node Leaf() {
    switch (Pick(4)) {
      case 0:
        if (Pick(16) == 0) return C(1E4000L);  // beyond the range of products and sums
        return X(1 + Pick(3));
      case 1:
        return A(1 + Pick(3));
      case 2:
        return C(static_cast<Extended>(Pick(3)));  // 0, 1, 2: exact zeros and poles
      default:
        return C(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(gen_), Pick(4) - 1));
    }
  }
  std::mt19937 gen_;
  std::vector<int> codes_;
};

// The evaluation of function 1 at one point alone, in a worker context: its
// value, whether it met a domain error, the fault flags it raised.
struct Alone {
  Extended value = 0;
  bool failed = false;
  int flags = 0;
};

class BlockEvalTest : public ReportTest {
 protected:
  void Prepare(int count) {
    ctx_.Reserve(3, 3, count);
    alone_.Reserve(3, 3, count);
  }
  Alone EvaluateAlone(const Extended* x, const Extended* a) {
    std::copy(x, x + 4, alone_.X);
    std::copy(a, a + 4, alone_.A);
    alone_.Error = false;
    std::feclearexcept(FE_ALL_EXCEPT);
    Alone r;
    r.value = alone_.Evaluate(1);
    r.failed = alone_.Error;
    r.flags = std::fetestexcept(kFaults);
    std::feclearexcept(FE_ALL_EXCEPT);
    alone_.Error = false;
    return r;
  }

  WorkerEvalContext ctx_, alone_;
};

// One point of a block: its coordinates x[1..3].
struct Point {
  Extended x[4] = {};
};

// Whole evaluations of generated functions over blocks of 1..16 points.
TEST_F(BlockEvalTest, EveryPointHasTheBitsOfItsOwnEvaluation) {
  AllOperations make(71);
  const std::vector<int> codes = BlockCodes();
  std::vector<int> failures_at(17, 0);  // blocks with a failed point, by the place of the first
  int blocks_with_flags = 0, compared = 0;
  for (int t = 0; t < 3000; ++t) {
    // Every code is the root of a function in turn.
    InstallFunction(1, Build(make.Any(3, codes[static_cast<size_t>(t) % codes.size()])));
    const int count = CompiledFunctions[1].Count;
    Prepare(count);
    Extended a[4] = {0, make.Value(), make.Value(), make.Value()};
    std::copy(a, a + 4, ctx_.A);
    const int columns = 1 + make.Pick(16);
    std::vector<Point> points(static_cast<size_t>(columns));
    BlockEvaluation block;
    ASSERT_TRUE(block.Begin(ctx_, 1, columns)) << t;
    for (int c = 0; c < columns; ++c) {
      for (int i = 1; i <= 3; ++i) {
        // Now and then the same coordinate in several points, or a zero.
        const Extended v = make.Pick(5) == 0 ? Extended(make.Pick(3)) : make.Value();
        points[static_cast<size_t>(c)].x[i] = v;
        if (i <= block.MaxCoordinate()) block.Coordinate(i)[c] = v;
      }
    }
    ctx_.Error = false;
    std::feclearexcept(FE_ALL_EXCEPT);
    const bool ok = block.EvaluatePoints();
    const int flags = std::fetestexcept(kFaults);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(ctx_.Error, !ok) << t;
    ctx_.Error = false;
    int want_flags = 0, first_failed = -1;
    for (int c = 0; c < columns; ++c) {
      const Alone want = EvaluateAlone(points[static_cast<size_t>(c)].x, a);
      ASSERT_EQ(block.Failed(c) && !ok, want.failed) << t << " point " << c;
      if (want.failed) {
        if (first_failed < 0) first_failed = c;
        continue;
      }
      want_flags |= want.flags;
      ASSERT_TRUE(SameBits(block.PointValues()[c], want.value)) << t << " point " << c;
      ++compared;
    }
    EXPECT_EQ(ok, first_failed < 0) << t;
    if (ok) {
      EXPECT_EQ(flags, want_flags) << t;
    }
    if (first_failed >= 0) ++failures_at[static_cast<size_t>(first_failed)];
    blocks_with_flags += ok && flags != 0;
  }
  // Domain errors met first in the middle of blocks, and blocks that raise faults.
  EXPECT_GT(std::accumulate(failures_at.begin() + 1, failures_at.end(), 0), 50);
  EXPECT_GT(blocks_with_flags, 10);
  EXPECT_GT(compared, 15000);
  EXPECT_TRUE(session_->Tones().empty());  // a worker context shows nothing
}

// Trial points of one element in rows of a range of columns, from the base
// of the block's points.
TEST_F(BlockEvalTest, EveryTrialPointHasTheBitsOfItsOwnEvaluation) {
  AllOperations make(72);
  const std::vector<int> codes = BlockCodes();
  int failed_blocks = 0, compared = 0;
  for (int t = 0; t < 1500; ++t) {
    InstallFunction(1, Build(make.Any(3, codes[static_cast<size_t>(t) % codes.size()])));
    Prepare(CompiledFunctions[1].Count);
    Extended a[4] = {0, make.Value(), make.Value(), make.Value()};
    std::copy(a, a + 4, ctx_.A);
    const int columns = 1 + make.Pick(16);
    std::vector<Point> points(static_cast<size_t>(columns));
    BlockEvaluation block;
    ASSERT_TRUE(block.Begin(ctx_, 1, columns));
    for (int c = 0; c < columns; ++c) {
      for (int i = 1; i <= 3; ++i) {
        points[static_cast<size_t>(c)].x[i] = make.Value();
        if (i <= block.MaxCoordinate()) block.Coordinate(i)[c] = points[static_cast<size_t>(c)].x[i];
      }
    }
    ctx_.Error = false;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!block.EvaluatePoints()) {  // a base that failed is not used
      ctx_.Error = false;
      continue;
    }
    // The trial points run only what depends on the element: the faults of
    // the rest come from the base, as with the base of a derivative.
    const int base_flags = std::fetestexcept(kFaults);
    int want_base = 0;
    for (const Point& p : points) want_base |= EvaluateAlone(p.x, a).flags;
    ASSERT_EQ(base_flags, want_base) << t;
    for (int k = 1; k <= 6; ++k) {  // x1..x3, then a1..a3
      const bool parameter = k > 3;
      const int e = parameter ? k - 3 : k;
      const int rows = 1 + make.Pick(BlockEvaluation::kMaxRows);
      const int first = make.Pick(columns);
      const int count = 1 + make.Pick(columns - first);
      std::vector<Extended> at(static_cast<size_t>(rows * count)), value(at.size());
      for (Extended& v : at) v = make.Pick(6) == 0 ? Extended(make.Pick(3)) : make.Value();
      std::feclearexcept(FE_ALL_EXCEPT);
      const bool ok = block.EvaluateTrials(parameter, e, rows, first, count, at.data(), value.data());
      const int flags = std::fetestexcept(kFaults);
      std::feclearexcept(FE_ALL_EXCEPT);
      EXPECT_EQ(ctx_.Error, !ok);
      ctx_.Error = false;
      int want_flags = 0;
      bool any_failed = false;
      for (int lane = 0; lane < rows * count; ++lane) {
        Point p = points[static_cast<size_t>(first + lane % count)];
        Extended pa[4];
        std::copy(a, a + 4, pa);
        (parameter ? pa : p.x)[e] = at[static_cast<size_t>(lane)];
        const Alone want = EvaluateAlone(p.x, pa);
        ASSERT_EQ(!ok && block.Failed(lane), want.failed) << t << " element " << k << " lane " << lane;
        any_failed = any_failed || want.failed;
        if (want.failed) continue;
        want_flags |= want.flags;
        ASSERT_TRUE(SameBits(value[static_cast<size_t>(lane)], want.value)) << t << " element " << k << " lane " << lane;
        ++compared;
      }
      EXPECT_EQ(ok, !any_failed);
      if (ok) {
        EXPECT_EQ(flags | base_flags, want_flags | want_base) << t << " element " << k;
      }
      failed_blocks += !ok;
    }
  }
  EXPECT_GT(failed_blocks, 50);
  EXPECT_GT(compared, 20000);
}

// LN fails at the points of x1 <= 4, which stand in the middle of the block:
// exactly those are marked, the others keep their bits, nothing is shown;
// the first of them, evaluated alone in the main context, reports.
TEST_F(BlockEvalTest, ADomainErrorInTheMiddleOfABlockMarksItsPoints) {
  InstallFunction(1, Build(Op(kOpAdd, Op(kOpLn, Op(kOpSub, X(1), C(4))), Op(kOpMult, A(1), X(1)))));
  Prepare(CompiledFunctions[1].Count);
  ctx_.A[1] = 0.5L;
  const Extended x[8] = {7, 6.5L, 5, 4, 3.5L, 4.25L, 2, 9};
  BlockEvaluation block;
  ASSERT_TRUE(block.Begin(ctx_, 1, 8));
  std::copy(x, x + 8, block.Coordinate(1));
  EXPECT_FALSE(block.EvaluatePoints());
  EXPECT_TRUE(ctx_.Error);
  const Extended a[4] = {0, 0.5L, 0, 0};
  for (int c = 0; c < 8; ++c) {
    const Extended point[4] = {0, x[c], 0, 0};
    const Alone want = EvaluateAlone(point, a);
    EXPECT_EQ(block.Failed(c), x[c] <= 4) << c;
    EXPECT_EQ(want.failed, x[c] <= 4) << c;
    if (!want.failed) {
      EXPECT_TRUE(SameBits(block.PointValues()[c], want.value)) << c;
    }
  }
  EXPECT_TRUE(session_->Tones().empty());
  EXPECT_FALSE(session_->ScreenContains("Approximation interruption!"));
  ctx_.Error = false;

  // Trial points of x1 from a base that succeeded, failing in rows 2 and 4.
  const Extended base[3] = {5, 6, 8};
  ASSERT_TRUE(block.Begin(ctx_, 1, 3));
  std::copy(base, base + 3, block.Coordinate(1));
  ASSERT_TRUE(block.EvaluatePoints());
  std::vector<Extended> at(15), value(15);
  for (int r = 0; r < 5; ++r)
    for (int j = 0; j < 3; ++j) at[static_cast<size_t>(r * 3 + j)] = base[j] + (r % 2 == 1 ? -4.5L : 0.25L * r);
  EXPECT_FALSE(block.EvaluateTrials(false, 1, 5, 0, 3, at.data(), value.data()));
  for (int lane = 0; lane < 15; ++lane) {
    EXPECT_EQ(block.Failed(lane), at[static_cast<size_t>(lane)] <= 4) << lane;
    const Extended point[4] = {0, at[static_cast<size_t>(lane)], 0, 0};
    const Alone want = EvaluateAlone(point, a);
    if (!want.failed) {
      EXPECT_TRUE(SameBits(value[static_cast<size_t>(lane)], want.value)) << lane;
    }
  }
  ctx_.Error = false;

  // The report of the first failing point, evaluated alone in the main context.
  XVector[1] = x[3];
  AVector[1] = 0.5L;
  EXPECT_TRUE(EvalReported(Op(kOpAdd, Op(kOpLn, Op(kOpSub, X(1), C(4))), Op(kOpMult, A(1), X(1)))));
  EXPECT_TRUE(BoxShows("Logarithm of less then zero number"));
}

// Functions that draw random numbers, and functions without their
// evaluators' form, are not evaluated in blocks; nor in the main context.
TEST_F(BlockEvalTest, RandomDrawsAndTheMainContextAreNotBlocks) {
  BlockEvaluation block;
  InstallFunction(1, Build(Op(kOpAdd, X(1), Call(kOpRandom))));
  Prepare(CompiledFunctions[1].Count);
  EXPECT_FALSE(block.Begin(ctx_, 1, 4));
  InstallFunction(1, Build(Op(kOpAdd, X(1), Call(kOpRand, {}, {7}))));
  EXPECT_FALSE(block.Begin(ctx_, 1, 4));
  CompiledFunctions[2] = Build(Op(kOpMult, X(1), C(3)));
  EXPECT_FALSE(block.Begin(ctx_, 2, 4));
  InstallFunction(1, Build(Op(kOpMult, X(1), C(3))));
  EXPECT_FALSE(block.Begin(MainEvalContext, 1, 4));
  EXPECT_TRUE(block.Begin(ctx_, 1, 4));
}

// The derivatives of a block of points have the bits of the adaptive
// derivative at each point alone (from a base, as the equations take it),
// also where the step is chosen a second time; a domain error at any trial
// point of any column fails the block.
TEST_F(BlockEvalTest, DerivativesOfABlockHaveTheBitsOfEachPointAlone) {
  AllOperations make(73);
  const std::vector<int> codes = BlockCodes();
  int compared = 0, redone = 0, failed = 0;
  std::vector<Extended> rows_store(4 * kMaxDerivativeColumns);
  for (int t = 0; t < 1500; ++t) {
    InstallFunction(1, Build(make.Any(3, codes[static_cast<size_t>(t) % codes.size()])));
    Prepare(CompiledFunctions[1].Count);
    Extended a[4] = {0, make.Value(), make.Value(), make.Value()};
    std::copy(a, a + 4, ctx_.A);
    const int columns = 1 + make.Pick(kMaxDerivativeColumns);
    std::vector<Point> points(static_cast<size_t>(columns));
    DerivativeBlock derivatives;
    BlockEvaluation& block = derivatives.Evaluation();
    ASSERT_TRUE(block.Begin(ctx_, 1, columns));
    for (int c = 0; c < columns; ++c) {
      for (int i = 1; i <= 3; ++i) {
        points[static_cast<size_t>(c)].x[i] = make.Pick(8) == 0 ? 0.0L : make.Value();
        if (i <= block.MaxCoordinate()) block.Coordinate(i)[c] = points[static_cast<size_t>(c)].x[i];
      }
    }
    ctx_.Error = false;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!block.EvaluatePoints()) {
      ctx_.Error = false;
      continue;
    }
    for (int k = 1; k <= 6; ++k) {
      const bool parameter = k > 3;
      const int e = parameter ? k - 3 : k;
      std::vector<Extended> x0(static_cast<size_t>(columns)), got(static_cast<size_t>(columns));
      std::vector<const Extended*> rows(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        x0[static_cast<size_t>(c)] = parameter ? a[e] : points[static_cast<size_t>(c)].x[e];
        const Extended h = std::ldexp(1.0L + make.Pick(7), -3 - make.Pick(12));
        FillStepRow(h, &rows_store[static_cast<size_t>(4 * c)]);
        rows[static_cast<size_t>(c)] = &rows_store[static_cast<size_t>(4 * c)];
      }
      const bool ok = derivatives.Derive(parameter, e, x0.data(), rows.data(), got.data());
      EXPECT_EQ(ctx_.Error, !ok);
      ctx_.Error = false;
      std::feclearexcept(FE_ALL_EXCEPT);
      bool any_failed = false;
      for (int c = 0; c < columns; ++c) {
        std::copy(points[static_cast<size_t>(c)].x, points[static_cast<size_t>(c)].x + 4, alone_.X);
        std::copy(a, a + 4, alone_.A);
        alone_.Error = false;
        EvaluationBase base;
        base.Take(alone_, 1);
        ASSERT_FALSE(alone_.Error);
        bool again = false;
        VaryingEvaluation evaluate(alone_, 1, parameter, e, &base);
        const Extended want = deriv_detail::Adaptive(evaluate, (parameter ? alone_.A : alone_.X)[e],
                                                     rows[static_cast<size_t>(c)], &again);
        if (alone_.Error) {
          any_failed = true;
          continue;
        }
        if (!ok) continue;
        ASSERT_TRUE(SameBits(got[static_cast<size_t>(c)], want)) << t << " element " << k << " point " << c;
        ++compared;
        redone += again;
      }
      EXPECT_EQ(ok, !any_failed) << t << " element " << k;
      failed += !ok;
      std::feclearexcept(FE_ALL_EXCEPT);
    }
  }
  EXPECT_GT(compared, 20000);
  EXPECT_GT(redone, 50);  // steps chosen a second time, in runs of columns
  EXPECT_GT(failed, 20);
}

}  // namespace
}  // namespace expr_test
