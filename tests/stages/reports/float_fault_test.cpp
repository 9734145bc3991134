// Arithmetic faults that no domain test catches end the evaluation as
// run-time errors 205, 207 and 200, raised by the evaluator entry with the
// caller's exit handler in place; the caller's own flags are left alone.
#include <cfenv>
#include <limits>

#include "stages/reports/report_test.h"

namespace expr_test {
namespace {

using FloatFaultTest = ReportTest;

int FaultOf(const Node& n) {
  try {
    InstallFunction(1, Build(n));
    UserFuncTable[1](XVector, AVector);
  } catch (const RunTimeError& e) {
    return e.Code();
  }
  return 0;
}

TEST_F(FloatFaultTest, OverflowInvalidAndDivisionByZero) {
  EXPECT_EQ(FaultOf(Op(kOpExp, C(12000))), kFloatOverflow);
  EXPECT_EQ(FaultOf(Op(kOpCosh, C(12000))), kFloatOverflow);
  EXPECT_EQ(FaultOf(Op(kOpSinh, C(-12000))), kFloatOverflow);
  EXPECT_EQ(FaultOf(Op(kOpMult, C(1E4000L), C(1E4000L))), kFloatOverflow);
  XVector[1] = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(FaultOf(Op(kOpSin, X(1))), kInvalidFloatOp);
  // BESK0 at the smallest subnormal takes Ln(x/2) of an exact 0.
  EXPECT_EQ(FaultOf(Call(kOpBesk0, {C(std::numeric_limits<Extended>::denorm_min())})), kDivisionByZero);
  EXPECT_EQ(FaultOf(Op(kOpAdd, C(1), C(2))), 0);
}

TEST_F(FloatFaultTest, RaisedWithTheCallersHandlerInPlace) {
  int reported = 0;
  ScopedExitHandler handler([&reported](int) { ++reported; });
  try {
    Eval(Op(kOpExp, C(20000)));
    FAIL() << "no run-time error";
  } catch (const RunTimeError& e) {
    ASSERT_TRUE(static_cast<bool>(e.Handler()));
    e.Handler()(e.Code());
  }
  EXPECT_EQ(reported, 1);
}

TEST_F(FloatFaultTest, CallersPendingFlagsAreNeitherRaisedNorLost) {
  std::feraiseexcept(FE_OVERFLOW);
  EXPECT_EQ(Eval(Op(kOpAdd, C(1), C(2))), 3.0L);
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(FloatFaultTest, AnEarlierFaultComesBeforeALaterDomainError) {
  // DIV(1, MULT(0, EXP(20000))) overflows in EXP before DIV meets its 0 ... or
  // the invalid 0 * inf: either way the program ends before any box.
  int code = FaultOf(Op(kOpDiv, C(1), Op(kOpSub, Op(kOpExp, C(20000)), Op(kOpExp, C(20000)))));
  EXPECT_EQ(code, kFloatOverflow);
  code = FaultOf(Op(kOpAdd, Op(kOpDiv, C(1), C(0)), Op(kOpExp, C(20000))));
  EXPECT_EQ(code, kFloatOverflow);
  EXPECT_TRUE(session_->Tones().empty());
  EXPECT_FALSE(EvalError);
}

TEST_F(FloatFaultTest, UnderflowIsNoFault) {
  EXPECT_EQ(Eval(Op(kOpExp, C(-20000))), 0.0L);
  EXPECT_EQ(Eval(Op(kOpMult, C(1E-4000L), C(1E-4000L))), 0.0L);
}

}  // namespace
}  // namespace expr_test
