// The evaluators: prefix-ordered instruction lists run from the last to the
// first over XVector, AVector, the constants and the shared result slots.
#include <cstring>

#include "expr/expr_test_support.h"

namespace expr_test {
namespace {

using EvaluatorTest = ExprTest;

// A bare operand has no operator to carry it, so the builder wraps it in an identity instruction;
// the list is never empty and slot 1 still receives the result. Instructions are numbered from 1.
TEST_F(EvaluatorTest, SingleOperandIsOneIdenInstruction) {
  XVector[1] = 2.5L;
  const CompiledFunction f = Build(X(1));
  ASSERT_EQ(f.Count, 1);
  EXPECT_EQ(f.Code[1].Opcode, kOpIden);
  EXPECT_EQ(Eval(X(1)), 2.5L);
  EXPECT_EQ(Eval(C(25)), 25.0L);
}

TEST_F(EvaluatorTest, NestedCallsComputeOperandsFirst) {
  // ADD(SIN(x1), MULT(a1, 2)): slot 2 = sin x1, slot 3 = 2 a1, slot 1 the sum.
  XVector[1] = 0.5L;
  AVector[1] = 3.0L;
  // Instruction i writes slot i. In prefix order an operator stands before its operands, so
  // running from 3 down to 1 fills slots 2 and 3 before the ADD reads them.
  const Extended v = Eval(Op(kOpAdd, Op(kOpSin, X(1)), Op(kOpMult, A(1), C(2))));
  EXPECT_EQ(v, std::sin(0.5L) + 6.0L);
  // Intermediate results stay in their slots after the call, which lets the test inspect them.
  EXPECT_EQ(ResultSlots[2], std::sin(0.5L));
  EXPECT_EQ(ResultSlots[3], 6.0L);
}

TEST_F(EvaluatorTest, ArithmeticPrimitivesInExtended) {
  XVector[1] = 1.0L;
  XVector[2] = 3.0L;
  // 1/3 in extended precision is not the double 1/3.
  EXPECT_EQ(Eval(Op(kOpDiv, X(1), X(2))), 1.0L / 3.0L);
  // Fails if an operand or the quotient passes through a double on the way.
  EXPECT_NE(Eval(Op(kOpDiv, X(1), X(2))), static_cast<Extended>(1.0 / 3.0));
  EXPECT_EQ(Eval(Op(kOpSub, X(1), X(2))), -2.0L);
  EXPECT_EQ(Eval(Op(kOpNeg, X(2))), -3.0L);
  EXPECT_EQ(Eval(Op(kOpSqr, X(2))), 9.0L);
  EXPECT_EQ(Eval(Op(kOpAbs, Op(kOpNeg, X(2)))), 3.0L);
  EXPECT_EQ(Eval(Op(kOpDiv, C(0), X(2))), 0.0L);  // DIV(0, x) = 0
  EXPECT_EQ(Eval(Op(kOpSqrt, C(0))), 0.0L);       // no report at 0
}

TEST_F(EvaluatorTest, PiIsTheRunTimeConstant) {
  const Extended pi = Eval(Call(kOpPi));
  unsigned char raw[sizeof(Extended)] = {};
  std::memcpy(raw, &pi, sizeof pi);
  uint64_t mantissa;
  uint16_t sign_exponent;
  // Relies on the little-endian 80-bit layout: eight bytes of mantissa with an explicit leading
  // one, then two bytes of sign and exponent.
  std::memcpy(&mantissa, raw, 8);
  std::memcpy(&sign_exponent, raw + 8, 2);
  EXPECT_EQ(mantissa, 0xC90FDAA22168C232ull);
  // The exponent bias is 16383, so 0x4000 means 2^1 with a positive sign: a value from 2 up to 4.
  EXPECT_EQ(sign_exponent, 0x4000);
  // Three units of the last place below the nearest extended value of pi.
  EXPECT_EQ(std::nextafter(std::nextafter(std::nextafter(pi, 4.0L), 4.0L), 4.0L),
            3.141592653589793238462643383279502884L);
}

TEST_F(EvaluatorTest, EvalErrorSetOnEntrySkipsEverythingAndReturnsSlotOne) {
  InstallFunction(1, Build(Op(kOpAdd, Op(kOpExp, X(1)), Op(kOpMult, X(1), C(2)))));
  // Marker values for the three instructions ADD, EXP and MULT; a slot written despite the flag
  // would lose its marker.
  ResultSlots[1] = 42.0L;
  ResultSlots[2] = 7.0L;
  ResultSlots[3] = 8.0L;
  EvalError = true;
  // The caller gets whatever slot 1 held before, not an error value, so EvalError has to be
  // cleared before a call whose result matters.
  EXPECT_EQ(UserFuncTable[1](XVector, AVector), 42.0L);
  EXPECT_EQ(ResultSlots[1], 42.0L);
  EXPECT_EQ(ResultSlots[2], 7.0L);
  EXPECT_EQ(ResultSlots[3], 8.0L);
  EXPECT_TRUE(EvalError);  // the evaluators only read it
}

// Sharing works because a run writes each slot before reading it. Nothing may be kept in the slots
// between calls: another function overwrites them from slot 1 up to its own length.
TEST_F(EvaluatorTest, TwoFunctionsShareTheResultSlots) {
  XVector[1] = 2.0L;
  // Function 1: five instructions; function 2: two.
  InstallFunction(1, Build(Op(kOpAdd, Op(kOpMult, X(1), C(3)), Op(kOpSub, Op(kOpSqr, X(1)), Op(kOpNeg, X(1))))));
  InstallFunction(2, Build(Op(kOpNeg, Op(kOpSqr, X(1)))));
  ASSERT_EQ(CompiledFunctions[1].Count, 5);
  ASSERT_EQ(CompiledFunctions[2].Count, 2);
  // The longest installed function sets this maximum; installing the shorter function 2 afterwards
  // leaves it at 5.
  EXPECT_EQ(MaxInstructionCount, 5);

  // With x1 = 2, slot 5 = -2, slot 4 = 4, slot 3 = 4 - (-2) = 6, slot 2 = 6 and slot 1 = 12.
  EXPECT_EQ(UserFuncTable[1](XVector, AVector), 6.0L + (4.0L + 2.0L));
  const Extended slot3 = ResultSlots[3], slot4 = ResultSlots[4], slot5 = ResultSlots[5];
  EXPECT_EQ(UserFuncTable[2](XVector, AVector), -4.0L);
  EXPECT_EQ(ResultSlots[1], -4.0L);
  EXPECT_EQ(ResultSlots[2], 4.0L);
  EXPECT_EQ(ResultSlots[3], slot3);  // beyond function 2: function 1's values
  EXPECT_EQ(ResultSlots[4], slot4);
  EXPECT_EQ(ResultSlots[5], slot5);
  // And function 1 is not disturbed by function 2 having run.
  EXPECT_EQ(UserFuncTable[1](XVector, AVector), 12.0L);
}

// Instructions refer to the vector elements and do not keep their values from build time. The
// three results are 5*2 + 1 = 11, 5*(-1) + 1 = -4 and 0.5*(-1) + 100 = 99.5.
TEST_F(EvaluatorTest, ChangedCoordinatesAndParametersAreSeenWithoutRecompiling) {
  InstallFunction(3, Build(Op(kOpAdd, Op(kOpMult, A(2), X(1)), A(7))));
  XVector[1] = 2.0L;
  AVector[2] = 5.0L;
  AVector[7] = 1.0L;
  EXPECT_EQ(UserFuncTable[3](XVector, AVector), 11.0L);
  XVector[1] = -1.0L;
  EXPECT_EQ(UserFuncTable[3](XVector, AVector), -4.0L);
  AVector[2] = 0.5L;
  AVector[7] = 100.0L;
  EXPECT_EQ(UserFuncTable[3](XVector, AVector), 99.5L);
  // The highest element is addressable too.
  XVector[MaxParams] = 9.0L;
  EXPECT_EQ(Eval(X(MaxParams), 4), 9.0L);
}

TEST_F(EvaluatorTest, TableEntryKEvaluatesFunctionK) {
  // All functions are installed before the first is evaluated, each returning its own number, so
  // an entry tied to the wrong function gives a wrong constant.
  for (int k = 1; k <= kMaxFunctions; ++k) InstallFunction(k, Build(C(static_cast<Extended>(k))));
  for (int k = 1; k <= kMaxFunctions; ++k) {
    EXPECT_EQ(UserFuncTable[static_cast<size_t>(k)], EvaluatorEntry(k));
    EXPECT_EQ(UserFuncTable[static_cast<size_t>(k)](XVector, AVector), static_cast<Extended>(k));
  }
}

// The array starts at full size, is cut to the longest function (two NEGs here), and returns to
// full size on discarding. Since instruction i writes slot i, a function longer than a cut array
// would have no slots for its last instructions.
TEST_F(EvaluatorTest, ResultSlotsFollowTheCompiledFunctions) {
  EXPECT_EQ(ResultSlots.Size(), kMaxInstructions);
  InstallFunction(1, Build(Op(kOpNeg, Op(kOpNeg, X(1)))));
  CutResultSlots();
  EXPECT_EQ(ResultSlots.Size(), 2);
  DiscardCompiledFunctions();
  EXPECT_EQ(ResultSlots.Size(), kMaxInstructions);
  EXPECT_EQ(CompiledFunctions[1].Count, 0);
  EXPECT_EQ(MaxInstructionCount, 2);  // never lowered
}

// Opcodes are sparse: codes without an operation have an empty name, so a loop over the whole
// range has to test IsDefinedOpCode. Adding an operation changes the count of 47.
TEST_F(EvaluatorTest, OperationTableHasTheFortySevenOperations) {
  int defined = 0;
  for (int c = 0; c < kOpCodeCount; ++c) defined += IsDefinedOpCode(c) ? 1 : 0;
  EXPECT_EQ(defined, 47);
  for (int c : {20, 30, 36, 40}) EXPECT_TRUE(OperatorNames[c].empty()) << c;
  EXPECT_TRUE(OperatorNames[70].empty());
  // The power operator's name is the single letter that the rewriting of ^ puts into the prefix
  // text, as in P(X[1],2); the two must agree.
  EXPECT_EQ(OperatorNames[kOpPower], "P");
  EXPECT_EQ(FindKeyword("BETI"), 59);
  // Integer and real arguments are counted separately for each operation.
  EXPECT_EQ(kOperations[kOpPlgndr].int_args, 2);
  EXPECT_EQ(kOperations[kOpBeti].real_args, 3);
}

}  // namespace
}  // namespace expr_test
