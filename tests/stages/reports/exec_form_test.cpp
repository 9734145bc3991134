// The evaluators' form of a compiled function gives the bits of running its
// instructions one by one through the primitives (the reference below), a
// power with a small constant integer exponent is its products, an
// evaluation again after one element changed runs only what depends on it,
// and the evaluation contexts: the globals are the main context, a worker
// context only notes a domain error.
#include <cfenv>
#include <cstring>
#include <random>
#include <vector>

#include "expr/code_gen.h"
#include "expr/elementary.h"
#include "expr/exec_form.h"
#include "expr/primitives.h"
#include "expr/random.h"
#include "stages/reports/report_test.h"

namespace expr_test {
namespace {

constexpr int kFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// The value of an operand of the instruction list.
Extended Operand(const OperandRef& r, const CompiledFunction& f, const std::vector<Extended>& slots) {
  switch (r.kind) {
    case OperandKind::kResult:
      return slots[static_cast<size_t>(r.index)];
    case OperandKind::kConstant:
      return f.Constants[static_cast<size_t>(r.index)].value;
    case OperandKind::kCoordinate:
      return XVector[static_cast<size_t>(r.index)];
    case OperandKind::kParameter:
      return AVector[static_cast<size_t>(r.index)];
    case OperandKind::kNone:
      break;
  }
  return 0.0L;
}

int IntArg(const CompiledFunction& f, int32_t slot) {
  return slot <= 0 ? 0 : static_cast<int16_t>(static_cast<uint16_t>(f.Constants[static_cast<size_t>(slot)].integer & 0xFFFF));
}

// The instructions from the last to the first, each by the primitive of its
// code, at XVector and AVector; answers the fault code of the flags raised
// (0 for none) and leaves the results in slots.
int Reference(const CompiledFunction& f, std::vector<Extended>& slots) {
  slots.assign(static_cast<size_t>(f.Count) + 1, 0.0L);
  std::feclearexcept(FE_ALL_EXCEPT);
  for (int n = f.Count; n >= 1; --n) {
    const Instruction& ins = f.Code[static_cast<size_t>(n)];
    slots[static_cast<size_t>(n)] =
        PrimitiveTable[ins.Opcode](PrimArgs{Operand(ins.Arg1, f, slots), Operand(ins.Arg2, f, slots),
                                            Operand(ins.Arg3, f, slots), IntArg(f, ins.IntArg1), IntArg(f, ins.IntArg2)});
  }
  const int flags = std::fetestexcept(kFaults);
  std::feclearexcept(FE_ALL_EXCEPT);
  if (flags & FE_DIVBYZERO) return kDivisionByZero;
  if (flags & FE_OVERFLOW) return kFloatOverflow;
  return flags ? kInvalidFloatOp : 0;
}

// Random expressions over x1..x3 and a1..a3 that never leave a domain (no
// report can come up), with powers of every kind of exponent.
class Expressions {
 public:
  explicit Expressions(unsigned seed) : gen_(seed) {}

  Node Any(int depth) {
    if (depth == 0 || Pick(4) == 0) return Leaf();
    switch (Pick(12)) {
      case 0:
        return Op(kOpNeg, Any(depth - 1));
      case 1:
        return Op(kOpAdd, Any(depth - 1), Any(depth - 1));
      case 2:
        return Op(kOpSub, Any(depth - 1), Any(depth - 1));
      case 3:
        return Op(kOpMult, Any(depth - 1), Any(depth - 1));
      case 4:
        return Op(kOpDiv, Any(depth - 1), Op(kOpAdd, Op(kOpAbs, Any(depth - 1)), C(0.5L)));
      case 5:
        return Op(kOpSqr, Any(depth - 1));
      case 6:
        return Op(kOpPower, Any(depth - 1), C(static_cast<Extended>(Pick(14))));  // products, and 13
      case 7:
        return Op(kOpPower, Op(kOpAdd, Op(kOpAbs, Any(depth - 1)), C(0.25L)), Exponent(depth - 1));
      case 8:
        return Op(kOpSqrt, Op(kOpAbs, Any(depth - 1)));
      case 9:
        return Op(kOpExp, Any(depth - 1));
      case 10:
        return Op(Pick(2) ? kOpSin : kOpTanh, Any(depth - 1));
      default:
        return Call(kOpPi);
    }
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }
  Node Leaf() {
    switch (Pick(3)) {
      case 0:
        return X(1 + Pick(3));
      case 1:
        return A(1 + Pick(3));
      default:
        return C(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(gen_), Pick(6) - 2));
    }
  }
  Node Exponent(int depth) {
    const Extended constants[] = {-2, -1, 0.5L, 2.5L, 13, 20, 1E5L};
    return Pick(3) == 0 ? Any(depth) : C(constants[Pick(7)]);
  }
  std::mt19937 gen_;
};

using ExecFormTest = ReportTest;

// The main context raises the fault of the reference, or gives its value and
// every result slot; a worker context gives the same value and raises the
// same flags.
TEST_F(ExecFormTest, EvaluatorsGiveTheBitsOfTheInstructionsOneByOne) {
  Expressions make(41);
  std::mt19937 gen(42);
  const Extended edge[] = {0.0L, -0.0L, 1.0L, -2.0L, 1E-2400L, -1E2400L, 1E-4940L, 3.0L};
  WorkerEvalContext worker;
  int faults = 0;
  for (int t = 0; t < 3000; ++t) {
    InstallFunction(1, Build(make.Any(4)));
    for (int i = 1; i <= 3; ++i) {
      XVector[static_cast<size_t>(i)] = t % 5 == 0 ? edge[(t + i) % 8] : std::uniform_real_distribution<double>(-3, 3)(gen);
      AVector[static_cast<size_t>(i)] = t % 7 == 0 ? edge[(t * i) % 8] : std::uniform_real_distribution<double>(-3, 3)(gen);
    }
    const CompiledFunction& f = CompiledFunctions[1];
    std::vector<Extended> slots;
    const int want_fault = Reference(f, slots);
    int fault = 0;
    Extended value = 0;
    try {
      value = MainEvalContext.Evaluate(1);
    } catch (const RunTimeError& e) {
      fault = e.Code();
    }
    ASSERT_EQ(fault, want_fault) << t;
    faults += fault != 0;
    worker.Reserve(3, 3, f.Count);
    std::copy(XVector.begin(), XVector.begin() + 4, worker.X);
    std::copy(AVector.begin(), AVector.begin() + 4, worker.A);
    std::feclearexcept(FE_ALL_EXCEPT);
    const Extended worker_value = worker.Evaluate(1);
    const int worker_flags = std::fetestexcept(kFaults);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(worker_flags != 0, want_fault != 0) << t;
    EXPECT_FALSE(worker.Error);
    if (want_fault != 0) continue;
    ASSERT_TRUE(SameBits(value, slots[1])) << t;
    ASSERT_TRUE(SameBits(worker_value, slots[1])) << t;
    for (int n = 1; n <= f.Count; ++n) {
      ASSERT_TRUE(SameBits(ResultSlots[n], slots[static_cast<size_t>(n)])) << t << " slot " << n;
      ASSERT_TRUE(SameBits(worker.Slots[n], slots[static_cast<size_t>(n)])) << t << " slot " << n;
    }
  }
  EXPECT_GT(faults, 10);  // the edge values reach beyond the range
  EXPECT_TRUE(session_->Tones().empty());
}

// Changing one element and evaluating again only what depends on it leaves
// the value and every slot of a whole evaluation.
TEST_F(ExecFormTest, EvaluatingAgainRunsWhatDependsOnTheChangedElement) {
  Expressions make(43);
  std::mt19937 gen(44);
  WorkerEvalContext again, whole;
  for (int t = 0; t < 2000; ++t) {
    InstallFunction(1, Build(make.Any(4)));
    const CompiledFunction& f = CompiledFunctions[1];
    again.Reserve(3, 3, f.Count);
    whole.Reserve(3, 3, f.Count);
    for (int i = 1; i <= 3; ++i) {
      again.X[i] = whole.X[i] = std::uniform_real_distribution<double>(-2, 2)(gen);
      again.A[i] = whole.A[i] = std::uniform_real_distribution<double>(-2, 2)(gen);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    again.Evaluate(1);
    for (int step = 0; step < 4; ++step) {
      const bool parameter = (t + step) % 2 == 0;
      const int k = 1 + (t + step) % 3;
      const Extended v = std::uniform_real_distribution<double>(-2, 2)(gen);
      (parameter ? again.A : again.X)[k] = v;
      (parameter ? whole.A : whole.X)[k] = v;
      const Extended got = again.EvaluateAgain(1, parameter ? f.Exec.VaryingA(k) : f.Exec.VaryingX(k));
      const Extended want = whole.Evaluate(1);
      ASSERT_TRUE(SameBits(got, want)) << t << " step " << step;
      for (int n = 1; n <= f.Count; ++n) ASSERT_TRUE(SameBits(again.Slots[n], whole.Slots[n])) << t << " slot " << n;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
  }
}

// From a base evaluation at a point, the trial points of one element (also
// the point itself, evaluated or as the base's value) give the values of
// whole evaluations, derivative after derivative.
TEST_F(ExecFormTest, TrialPointsFromABaseGiveTheValuesOfWholeEvaluations) {
  Expressions make(45);
  std::mt19937 gen(46);
  WorkerEvalContext ctx, whole;
  EvaluationBase base;
  for (int t = 0; t < 1000; ++t) {
    InstallFunction(1, Build(make.Any(4)));
    const int count = CompiledFunctions[1].Count;
    ctx.Reserve(3, 3, count);
    whole.Reserve(3, 3, count);
    for (int i = 1; i <= 3; ++i) {
      ctx.X[i] = whole.X[i] = std::uniform_real_distribution<double>(-2, 2)(gen);
      ctx.A[i] = whole.A[i] = std::uniform_real_distribution<double>(-2, 2)(gen);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_TRUE(SameBits(base.Take(ctx, 1), whole.Evaluate(1)));
    for (int k = 1; k <= 6; ++k) {  // x1..x3, then a1..a3, each one derivative
      const bool parameter = k > 3;
      const int e = parameter ? k - 3 : k;
      Extended& element = (parameter ? ctx.A : ctx.X)[e];
      Extended& same = (parameter ? whole.A : whole.X)[e];
      const Extended x0 = element;
      VaryingEvaluation evaluate(ctx, 1, parameter, e, &base);
      for (const Extended step : {0.25L, -0.25L, 0.0L, 1e-3L}) {
        element = same = x0 + step;
        ASSERT_TRUE(SameBits(evaluate(), whole.Evaluate(1))) << t << " element " << k;
      }
      element = same = x0;
      ASSERT_TRUE(SameBits(evaluate.AtPoint(), whole.Evaluate(1))) << t << " element " << k;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
  }
}

// RANDOM depends on every element: evaluating again draws as often, in the
// same order, as a whole evaluation.
TEST_F(ExecFormTest, EvaluatingAgainDrawsTheRandomNumbersOfAWholeEvaluation) {
  InstallFunction(1, Build(Op(kOpAdd, Op(kOpMult, X(1), Call(kOpRandom)), Op(kOpSub, Call(kOpRandom), A(2)))));
  const CompiledFunction& f = CompiledFunctions[1];
  EXPECT_TRUE(f.Exec.draws_random);
  EXPECT_EQ(f.Exec.VaryingA(2).size(), 5u);  // both draws and all that uses them
  WorkerEvalContext again, whole;
  again.Reserve(1, 2, f.Count);
  whole.Reserve(1, 2, f.Count);
  RandSeed = 99;
  again.Evaluate(1);
  again.A[2] = 5;
  const Extended got = again.EvaluateAgain(1, f.Exec.VaryingA(2));
  const uint32_t seed = RandSeed;
  RandSeed = 99;
  whole.Evaluate(1);
  whole.A[2] = 5;
  EXPECT_TRUE(SameBits(got, whole.Evaluate(1)));
  EXPECT_EQ(RandSeed, seed);
}

// x^c for a constant 0 <= c < 13 is decided when compiling: the products of
// P, bit for bit and fault for fault; any other exponent stays P.
TEST_F(ExecFormTest, SmallConstantExponentsBecomeProducts) {
  CompiledFunction& f = CompiledFunctions[1];
  const FunctionCompilation c =
      CompileFunctionText("x1^2+x1^3+x1^0+x1^12.0+x1^13+x1^2.5+x1^a1+x1^(-2)", 1, 1, FunctionTextSource{}, f);
  ASSERT_TRUE(c.ok) << c.message;
  std::vector<int> products;
  int powers = 0;
  for (int n = 1; n <= f.Count; ++n) {
    if (f.Exec.steps[static_cast<size_t>(n)].op == kExecProductPower) products.push_back(f.Exec.steps[static_cast<size_t>(n)].n1);
    powers += f.Code[static_cast<size_t>(n)].Opcode == kOpPower;
  }
  std::sort(products.begin(), products.end());
  EXPECT_EQ(products, (std::vector<int>{0, 2, 3, 12}));
  EXPECT_EQ(powers, 8);  // the instructions themselves are unchanged

  InstallFunction(2, Build(Op(kOpPower, X(1), C(2))));
  const Extended values[] = {3.0L, -0.0L, 0.0L, 1E-2466L, 1E-4940L, -1E2466L, 1E2470L, 1.0000000001L};
  for (Extended x : values) {
    XVector[1] = x;
    std::feclearexcept(FE_ALL_EXCEPT);
    const Extended want = PowerOp(x, 2);
    const bool fault = std::fetestexcept(kFaults) != 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (fault) {
      EXPECT_THROW(MainEvalContext.Evaluate(2), RunTimeError) << static_cast<double>(x);
    } else {
      EXPECT_TRUE(SameBits(MainEvalContext.Evaluate(2), want)) << static_cast<double>(x);
    }
  }
}

TEST_F(ExecFormTest, TheGlobalsAreTheMainContext) {
  EXPECT_EQ(&EvalError, &MainEvalContext.Error);
  EXPECT_EQ(&CurrentFunction, &MainEvalContext.Function);
  EXPECT_EQ(MainEvalContext.X, XVector.data());
  EXPECT_EQ(MainEvalContext.A, AVector.data());
  EXPECT_EQ(MainEvalContext.Slots, ResultSlots.Data());
  // Code written against the globals and code written against the context.
  InstallFunction(3, Build(Op(kOpAdd, Op(kOpMult, A(1), X(2)), C(1))));
  XVector[2] = 4;
  AVector[1] = 0.5L;
  CurrentFunction = 3;
  EXPECT_EQ(UserFuncTable[3](XVector, AVector), 3.0L);
  MainEvalContext.X[2] = 6;
  EXPECT_EQ(MainEvalContext.Evaluate(3), 4.0L);
  EXPECT_EQ(CurrentFunction, 3);
  EXPECT_EQ(ResultSlots[1], 4.0L);
  // A domain error through the table sets EvalError.
  InstallFunction(4, Build(Op(kOpLn, X(1))));
  XVector[1] = -1;
  CurrentFunction = 4;
  EXPECT_TRUE(EvalReported(Op(kOpLn, X(1)), 4));
  EXPECT_TRUE(EvalError);
}

// A worker context notes a domain error and shows nothing; the main context
// then reports it.
TEST_F(ExecFormTest, WorkerContextOnlyNotesADomainError) {
  InstallFunction(1, Build(Op(kOpAdd, Op(kOpLn, X(1)), Op(kOpDiv, C(1), X(1)))));
  WorkerEvalContext worker;
  worker.Reserve(1, 0, CompiledFunctions[1].Count);
  worker.X[1] = 0;
  worker.Evaluate(1);
  EXPECT_TRUE(worker.Error);
  EXPECT_FALSE(EvalError);
  EXPECT_TRUE(session_->Tones().empty());
  EXPECT_FALSE(session_->ScreenContains("Approximation interruption!"));
  XVector[1] = 0;
  EXPECT_TRUE(EvalReported(Op(kOpAdd, Op(kOpLn, X(1)), Op(kOpDiv, C(1), X(1)))));
  EXPECT_TRUE(BoxShows("Division by zero"));  // DIV stands after LN: it runs first
  EXPECT_TRUE(EvalError);
}

// A domain error at a trial point from a base is noted (the steps after it
// do not run); once the caller clears it, the next trial point has the value
// of a whole evaluation again.
TEST_F(ExecFormTest, ADomainErrorAtATrialPointFromABaseIsNoted) {
  InstallFunction(1, Build(Op(kOpMult, Op(kOpAdd, Op(kOpLn, X(1)), X(1)), A(1))));
  WorkerEvalContext ctx, whole;
  ctx.Reserve(1, 1, CompiledFunctions[1].Count);
  whole.Reserve(1, 1, CompiledFunctions[1].Count);
  ctx.X[1] = whole.X[1] = 2;
  ctx.A[1] = whole.A[1] = 3;
  EvaluationBase base;
  base.Take(ctx, 1);
  VaryingEvaluation evaluate(ctx, 1, false, 1, &base);
  ctx.X[1] = -1;
  evaluate();
  EXPECT_TRUE(ctx.Error);
  ctx.Error = false;
  ctx.X[1] = whole.X[1] = 0.5L;
  EXPECT_TRUE(SameBits(evaluate(), whole.Evaluate(1)));
  EXPECT_FALSE(ctx.Error);
  EXPECT_TRUE(session_->Tones().empty());
}

// A function installed without its evaluators' form gets it in the main
// context; a worker context (which must not build it) answers an error, so
// that its work is done again in the main context.
TEST_F(ExecFormTest, AFunctionWithoutItsFormFailsInAWorkerContext) {
  CompiledFunctions[1] = Build(Op(kOpMult, X(1), C(3)));
  EXPECT_FALSE(ExecFormCurrent(CompiledFunctions[1]));
  WorkerEvalContext worker;
  worker.Reserve(1, 0, 2);
  worker.X[1] = 2;
  worker.Evaluate(1);
  EXPECT_TRUE(worker.Error);
  XVector[1] = 2;
  EXPECT_EQ(MainEvalContext.Evaluate(1), 6.0L);
  worker.Error = false;
  EXPECT_EQ(worker.Evaluate(1), 6.0L);
  EXPECT_FALSE(worker.Error);
}

}  // namespace
}  // namespace expr_test
