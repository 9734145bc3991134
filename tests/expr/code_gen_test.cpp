// Code generation from function texts: instruction and constant layout,
// argument kinds, literals, limits and the refusal messages.
#include "expr/code_gen.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/op_codes.h"
#include "platform/base/float_traits.h"

namespace {

// The third field is set into the end of every refusal as "Enter the " + q + "function from:", so
// a non-empty q must bring its own trailing blank, as "3-rd " does in FromAFile.
FunctionTextSource Keyboard(const std::string& q = "") { return {true, "", q}; }

// Keeps the answer and the generated code of one compilation together, so a test can look at both
// without compiling twice.
struct Compiled {
  FunctionCompilation result;
  CompiledFunction f;
};

// With the defaults a text may use x1, x2 and a1 to a3, which covers the names in these tests.
Compiled Compile(const std::string& text, int d = 2, int r = 3, const FunctionTextSource& source = Keyboard()) {
  Compiled c;
  c.result = CompileFunctionText(text, d, r, source, c.f);
  return c;
}

// An accepted text gives an empty message, so comparing with "" tests for success. In a refusal
// semicolons part the pieces; an unknown literal has one piece for the literal and one for its
// role, and both keep their semicolon when empty.
std::string Message(const std::string& text, int d = 2, int r = 3) { return Compile(text, d, r).result.message; }

// Instructions are numbered from 1, with element 0 as padding. The checked access throws when the
// code is shorter than a test expects, which is why the tests assert success before they call
// this.
const Instruction& At(const Compiled& c, int n) { return c.f.Code.at(static_cast<size_t>(n)); }

TEST(CodeGen, ExampleOfNestedCalls) {
  const Compiled c = Compile("ADD(SIN(x1),MULT(a1,2))");
  ASSERT_TRUE(c.result.ok) << c.result.message;
  EXPECT_EQ(c.f.Count, 3);
  EXPECT_EQ(c.f.ConstCount, 1);
  EXPECT_EQ(At(c, 1).Opcode, kOpAdd);
  // A call gets its number before its arguments do: ADD is 1, then SIN is 2 and MULT is 3, so an
  // operand that is itself a call refers forward to a higher number.
  EXPECT_EQ(At(c, 1).Arg1, OperandRef::Result(2));
  EXPECT_EQ(At(c, 1).Arg2, OperandRef::Result(3));
  EXPECT_TRUE(At(c, 1).Arg3.IsNone());
  EXPECT_EQ(At(c, 2).Opcode, kOpSin);
  EXPECT_EQ(At(c, 2).Arg1, OperandRef::Coordinate(1));
  EXPECT_TRUE(At(c, 2).Arg2.IsNone());
  EXPECT_EQ(At(c, 3).Opcode, kOpMult);
  EXPECT_EQ(At(c, 3).Arg1, OperandRef::Parameter(1));
  EXPECT_EQ(At(c, 3).Arg2, OperandRef::Constant(1));
  EXPECT_EQ(c.f.Constants.at(1).value, 2.0L);
  // Cut to exactly Count instructions and ConstCount constants (1-based).
  EXPECT_EQ(c.f.Code.size(), 4u);
  EXPECT_EQ(c.f.Constants.size(), 2u);
  // Lists the numbers of the parameters the text really uses, not all r = 3 that it might use.
  EXPECT_EQ(c.result.parameters, (std::vector<int>{1}));
}

TEST(CodeGen, InfixTextLaidOutInPreOrder) {
  // a1*x1^2+SIN(x2)-a2 -> ADD(MULT(A[1],P(X[1],2)),SUB(SIN(X[2]),A[2]))
  const Compiled c = Compile("a1*x1^2+SIN(x2)-a2");
  ASSERT_TRUE(c.result.ok) << c.result.message;
  ASSERT_EQ(c.f.Count, 5);
  EXPECT_EQ(c.f.ConstCount, 1);
  // The leading 0 fills the unused place so that the index is the instruction number.
  const int codes[] = {0, kOpAdd, kOpMult, kOpPower, kOpSub, kOpSin};
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(At(c, n).Opcode, codes[n]) << n;
  EXPECT_EQ(At(c, 1).Arg1, OperandRef::Result(2));
  // The right operand is number 4, not 3, because the whole left operand (MULT and the power
  // inside it) is numbered first. The sum is grouped to the right, as a + (b - c).
  EXPECT_EQ(At(c, 1).Arg2, OperandRef::Result(4));
  EXPECT_EQ(At(c, 2).Arg2, OperandRef::Result(3));
  EXPECT_EQ(At(c, 3).Arg1, OperandRef::Coordinate(1));
  EXPECT_EQ(At(c, 3).Arg2, OperandRef::Constant(1));
  EXPECT_EQ(At(c, 4).Arg1, OperandRef::Result(5));
  EXPECT_EQ(At(c, 4).Arg2, OperandRef::Parameter(2));
  EXPECT_EQ(At(c, 5).Arg1, OperandRef::Coordinate(2));
  EXPECT_EQ(c.result.parameters, (std::vector<int>{1, 2}));
}

TEST(CodeGen, IntegerArgumentsComeFirst) {
  const Compiled besj = Compile("BESJ(2,x1)");
  ASSERT_TRUE(besj.result.ok) << besj.result.message;
  EXPECT_EQ(besj.f.Count, 1);
  EXPECT_EQ(besj.f.ConstCount, 1);
  // IntArg1 holds the place in the constant table, not the value: here it is 1 while the constant
  // itself is 2. A place of 0 means there is no such argument.
  EXPECT_EQ(At(besj, 1).IntArg1, 1);
  EXPECT_EQ(At(besj, 1).IntArg2, 0);
  EXPECT_EQ(besj.f.Constants.at(1).integer, 2);
  // The real arguments are counted apart from the integer ones, so x1, second in the text, stands
  // in Arg1.
  EXPECT_EQ(At(besj, 1).Arg1, OperandRef::Coordinate(1));

  const Compiled plgndr = Compile("PLGNDR(3,(1),0.5)");
  ASSERT_TRUE(plgndr.result.ok) << plgndr.result.message;
  // Integer and real constants share one table in text order: 3, 1, then 0.5. The parentheses
  // around the 1 leave no trace.
  EXPECT_EQ(plgndr.f.ConstCount, 3);
  EXPECT_EQ(plgndr.f.Constants.at(static_cast<size_t>(At(plgndr, 1).IntArg1)).integer, 3);
  EXPECT_EQ(plgndr.f.Constants.at(static_cast<size_t>(At(plgndr, 1).IntArg2)).integer, 1);
  EXPECT_EQ(At(plgndr, 1).Arg1, OperandRef::Constant(3));
  EXPECT_EQ(plgndr.f.Constants.at(3).value, 0.5L);

  const Compiled rand = Compile("RAND(6)");
  ASSERT_TRUE(rand.result.ok) << rand.result.message;
  EXPECT_EQ(At(rand, 1).IntArg1, 1);
  EXPECT_TRUE(At(rand, 1).Arg1.IsNone());
}

TEST(CodeGen, ThirdRealArgument) {
  const Compiled c = Compile("BETI(a1,a2,SIN(x1))");
  ASSERT_TRUE(c.result.ok) << c.result.message;
  EXPECT_EQ(c.f.Count, 2);
  EXPECT_EQ(At(c, 1).Arg1, OperandRef::Parameter(1));
  EXPECT_EQ(At(c, 1).Arg2, OperandRef::Parameter(2));
  // Parameters take no instruction, so the call in third place is number 2.
  EXPECT_EQ(At(c, 1).Arg3, OperandRef::Result(2));
  EXPECT_EQ(At(c, 2).Opcode, kOpSin);
}

TEST(CodeGen, SingleOperandBecomesIden) {
  const Compiled x = Compile("x1");
  ASSERT_TRUE(x.result.ok);
  EXPECT_EQ(x.f.Count, 1);
  // A lone operand generates no call of its own, so it is wrapped in one instruction; an accepted
  // text thus has something to evaluate.
  EXPECT_EQ(At(x, 1).Opcode, kOpIden);
  EXPECT_EQ(At(x, 1).Arg1, OperandRef::Coordinate(1));

  const Compiled n = Compile(" 25 ");
  ASSERT_TRUE(n.result.ok);
  EXPECT_EQ(At(n, 1).Opcode, kOpIden);
  EXPECT_EQ(At(n, 1).Arg1, OperandRef::Constant(1));
  EXPECT_EQ(n.f.Constants.at(1).value, 25.0L);

  // A lone operand may not stand in parentheses at the outermost level, while a call may, and an
  // argument may at any depth.
  EXPECT_EQ(Message("(x1)"), "Error!!!;Unsuitable parenthesis.;Enter the function from:");
  EXPECT_EQ(Message("(SIN(x1))"), "");
  EXPECT_EQ(Message("SIN(((x1)))"), "");
}

TEST(CodeGen, CallsWithoutArgumentsTakeNoParentheses) {
  const Compiled pi = Compile("PI");
  ASSERT_TRUE(pi.result.ok);
  EXPECT_EQ(At(pi, 1).Opcode, kOpPi);
  EXPECT_EQ(Compile("2*PI+RANDOM").f.Count, 4);  // ADD, MULT, PI, RANDOM
  // A name without arguments gets the general message; one that needs them, as SIN below, is named
  // in it.
  EXPECT_EQ(Message("PI()"), "Error!!!;Unsuitable parenthesis.;Enter the function from:");
  EXPECT_EQ(Message("SIN()"), "Error!!!;Unsuitable parenthesis inside SIN function.;Enter the function from:");
  EXPECT_EQ(Message(")x1("), "Error!!!;Unsuitable parenthesis.;Enter the function from:");
}

TEST(CodeGen, WrongNumberOfArguments) {
  // The two blanks are part of the text: "Syntax error " is followed by " in SIN function".
  // Without a function to name, only "Syntax error ." remains.
  EXPECT_EQ(Message("SIN(x1,x2)"), "Syntax error  in SIN function.;Enter the function from:");
  EXPECT_EQ(Message("ADD(x1)"), "Syntax error  in ADD function.;Enter the function from:");
  EXPECT_EQ(Message("SIN x1"), "Syntax error  in SIN function.;Enter the function from:");
}

TEST(CodeGen, IntegerArgumentKinds) {
  const std::string not_integer = "Error!!!;BESJ function argument is not integer.;Enter the function from:";
  EXPECT_EQ(Message("BESJ(1.5,x1)"), not_integer);
  // The kind of the integer argument is checked before the number of arguments, so a missing one
  // is reported as not integer and not as a syntax error.
  EXPECT_EQ(Message("BESJ(x1)"), not_integer);
  EXPECT_EQ(Message("BESJ(-1,x1)"), not_integer);
  // An exponent makes a literal real even when its value, here 10, is whole.
  EXPECT_EQ(Message("BESJ(1E1,x1)"), not_integer);
  EXPECT_EQ(Message("BESJ(SIN(1),x1)"), not_integer);
  EXPECT_EQ(Message("BESJ((2),x1)"), "");
  EXPECT_EQ(Message("PLGNDR(2,x1,x2)"), "Error!!!;PLGNDR function argument is not integer.;Enter the function from:");
  // Integers the operations would read wrongly as 16-bit numbers are refused.
  EXPECT_EQ(Message("BESJ(32767,x1)"), "");
  // As a signed 16-bit number 32768 would read as -32768.
  EXPECT_EQ(Message("BESJ(32768,x1)"), not_integer);
  EXPECT_EQ(Message("LGNDR(65536,x1)"), "Error!!!;LGNDR function argument is not integer.;Enter the function from:");
  // RAND takes the unsigned 16-bit range, so its limit is 65535 where that of BESJ is 32767.
  EXPECT_EQ(Message("RAND(65535)"), "");
  EXPECT_EQ(Message("RAND(65536)"), "Error!!!;RAND function argument is not integer.;Enter the function from:");
}

TEST(CodeGen, UnaryMinusAfterOperators) {
  EXPECT_EQ(Message("x1*-x2"), "");
  EXPECT_EQ(Message("x1/-x2"), "");
  EXPECT_EQ(Message("x1^-x2"), "");
  // x1+-x2 leaves an empty operand: SUB(ADD(X[1],,X[2])).
  EXPECT_EQ(Message("x1+-x2"), "Error!!!;Unknown literal;;;Enter the function from:");
  // A leading plus has an empty left operand, which is reported as an unknown literal with nothing
  // to quote.
  EXPECT_EQ(Message("+x1"), "Error!!!;Unknown literal;;;Enter the function from:");
  // The operators are not named in the messages.
  EXPECT_EQ(Message("x1-"), "Error!!!;Unsuitable parenthesis.;Enter the function from:");
}

TEST(CodeGen, LiteralsQuotedInMessages) {
  EXPECT_EQ(Message(""), "Error!!!;Unknown literal;;;Enter the function from:");
  // The quoted literal is taken after operators have become calls, hence the MULT in it. A
  // negative exponent next to a product needs parentheses or a plain decimal, as in the accepted
  // texts further down.
  EXPECT_EQ(Message("1E-5*x1"), "Error!!!;Unknown literal;1E-MULT;;Enter the function from:");
  EXPECT_EQ(Message("x1*1E-5"), "Error!!!;Unknown literal;1E;;Enter the function from:");
  EXPECT_EQ(Message("1E -5+x1"), "Error!!!;Unknown literal;1E;;Enter the function from:");
  EXPECT_EQ(Message("sin(1E-5*x1)"),
            "Error!!!;Unknown literal;1E-MULT;as an argument of SIN function;Enter the function from:");
  // Names are quoted in capitals, whatever the case in the text.
  EXPECT_EQ(Message("max1+x1"), "Error!!!;Unknown literal;MAX1;;Enter the function from:");
  EXPECT_EQ(Message("exp(max1)"), "Error!!!;Unknown literal;MAX1;as an argument of EXP function;Enter the function from:");
  // Kept: 2E-3+x1, x1+2E-3, (1E-5)*x1, 0.00001*x1.
  for (const char* text : {"2E-3+x1", "x1+2E-3", "(1E-5)*x1", "0.00001*x1", "SIN(1E-5)"}) {
    EXPECT_EQ(Message(text), "") << text;
  }
  // Numbers never go through a conversion that knows words or hex.
  for (const char* text : {"inf", "NAN", "0x1p3", "1e", "1.2.3", "E5", "1E+"}) {
    // Only the kind of refusal is compared, since the quoted part differs from text to text.
    EXPECT_NE(Message(text).find("Unknown literal"), std::string::npos) << text;
  }
  // A point without digits counts as the number 0.
  EXPECT_EQ(Message("."), "");
}

TEST(CodeGen, FromAFile) {
  // For a file the closing full stop of the message gives way to ";in file;" and the path.
  const FunctionTextSource file{false, "C:\\WORK\\function.3", "3-rd "};
  auto message = [&file](const std::string& text) { return Compile(text, 2, 3, file).result.message; };
  const std::string tail = ";in file;C:\\WORK\\function.3;Enter the 3-rd function from:";
  EXPECT_EQ(message("sin(foo)"), "Error!!!;Unknown literal;FOO;as an argument of SIN function" + tail);
  // The length is checked before the range: 75 sevens also exceed the largest Float of 4 or 6
  // bytes, yet the message speaks of length.
  EXPECT_EQ(message("SIN(" + std::string(75, '7') + ")"),
            "Error!!!;Literal too long;" + std::string(75, '7') + ";as an argument of SIN function" + tail);
  EXPECT_EQ(message("SIN()"), "Error!!!;Unsuitable parenthesis inside SIN function" + tail);
  EXPECT_EQ(message("BESJ(x1)"), "Error!!!;BESJ function argument is not integer" + tail);
  EXPECT_EQ(message("SIN(x1,x2)"), "Syntax error  in SIN function" + tail);
  EXPECT_EQ(message("exp(x1) 5"), "Syntax error " + tail);
}

TEST(CodeGen, LiteralLength) {
  // 2 + 71 + 1 = 74 characters, the longest literal accepted.
  const std::string n74 = "0." + std::string(71, '0') + "1";  // 1E-72
  ASSERT_EQ(n74.size(), 74u);
  const Compiled c = Compile("SIN(" + n74 + ")");
  ASSERT_TRUE(c.result.ok) << c.result.message;
  // Constants are held as Extended: this value is far below the smallest Float of 4 bytes and
  // still arrives unchanged.
  EXPECT_EQ(c.f.Constants.at(1).value, 1E-72L);
  const std::string n75 = n74 + "0";
  // The added zero does not alter the value, so length alone causes this refusal.
  EXPECT_EQ(Message(n75), "Error!!!;Literal too long;" + n75 + ";;Enter the function from:");
  EXPECT_EQ(Message(std::string(74, '0')), "");
}

TEST(CodeGen, NumbersWithinTheFloatRange) {
  // The largest Float of each build: 4 bytes FLT_MAX = 3.40282347E38,
  // 6 bytes (2 - 2^-39) 2^126 = 1.70141183460E38, 8 bytes DBL_MAX = 1.7976931348623157E308.
#if KARVO_FLOAT_SIZE == 4
  EXPECT_EQ(Message("3.4028234E38"), "");
  // The comparison is made before rounding to Float; rounded to 4 bytes this number would become
  // FLT_MAX and pass. The sign is not part of the quoted literal.
  EXPECT_EQ(Message("-3.4028235E38*x1"), "Error!!!;Unknown literal;3.4028235E38;;Enter the function from:");
  EXPECT_NE(Message("1E39"), "");
#elif KARVO_FLOAT_SIZE == 6
  EXPECT_EQ(Message("1.7014118346E38"), "");
  EXPECT_EQ(Message("1.7014118347E38"), "Error!!!;Unknown literal;1.7014118347E38;;Enter the function from:");
  EXPECT_NE(Message("1E39"), "");
#else
  EXPECT_EQ(Message("1.7976931348623157E308"), "");
  EXPECT_NE(Message("1.797693134862316E308"), "");
  EXPECT_EQ(Message("1E39"), "");
#endif
  EXPECT_NE(Message("1E4998"), "");
  EXPECT_NE(Message("1E4999"), "");
  // Only numbers that are too large are refused, not those too small to represent.
  EXPECT_EQ(Message("1E-4998"), "");
  // Integers of 32 bits; beyond, a real.
  EXPECT_EQ(Message("2147483648"), "");
  // Past 32 bits the literal becomes a real, so it fails here by its kind.
  EXPECT_NE(Message("BESJ(2147483648,x1)").find("not integer"), std::string::npos);
}

TEST(CodeGen, NumbersKeepExtendedPrecision) {
  const Compiled c = Compile("x1*0.1");
  ASSERT_TRUE(c.result.ok);
  EXPECT_EQ(c.f.Constants.at(1).value, 0.1L);
  // Shows that the text was not converted by way of a double, whose 0.1 differs in the later
  // digits.
  EXPECT_NE(c.f.Constants.at(1).value, static_cast<Extended>(0.1));
  EXPECT_EQ(ParseNumberLiteral("12345678901234567890").value, 12345678901234567890.0L);
  EXPECT_EQ(ParseNumberLiteral("-2147483648").kind, LiteralNumber::Kind::kInteger);
  // The sign is read together with the digits; 2147483648 alone would already be a real.
  EXPECT_EQ(ParseNumberLiteral("-2147483648").integer, INT32_MIN);
  EXPECT_EQ(ParseNumberLiteral("2147483648").kind, LiteralNumber::Kind::kReal);
  EXPECT_EQ(ParseNumberLiteral(".").value, 0.0L);
  EXPECT_EQ(ParseNumberLiteral("5.E2").value, 500.0L);
}

// H(H(...H(PI)...)) with n calls of H.
std::string NestedCalls(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "H(";
  s += "PI";
  // PI has no parentheses, so n closing ones suffice. The code has n + 1 instructions, PI being
  // the last.
  return s + std::string(static_cast<size_t>(n), ')');
}

// P(1,P(1,...P(1,1)...)) with n calls: n + 1 constants.
std::string ConstantChain(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "P(1,";
  s += "1";
  // Equal constants are not merged, so each 1 takes its own place in the table.
  return s + std::string(static_cast<size_t>(n), ')');
}

TEST(CodeGen, AtMostOneThousandInstructions) {
  const Compiled full = Compile(NestedCalls(999));
  ASSERT_TRUE(full.result.ok) << full.result.message;
  EXPECT_EQ(full.f.Count, 1000);
  // The innermost H is number 999 and takes PI, number 1000, the last one allowed.
  EXPECT_EQ(At(full, 999).Arg1, OperandRef::Result(1000));
  EXPECT_EQ(Message(NestedCalls(1000)), "Error!!!;Function expression is too long.;Enter the function from:");
}

TEST(CodeGen, AtMostOneThousandConstants) {
  const Compiled full = Compile(ConstantChain(999));
  ASSERT_TRUE(full.result.ok) << full.result.message;
  EXPECT_EQ(full.f.ConstCount, 1000);
  EXPECT_EQ(full.f.Count, 999);
  // 1000 calls are still within the limit on instructions, so the refusal comes from the 1001
  // constants.
  EXPECT_EQ(Message(ConstantChain(1000)), "Error!!!;Function expression is too long.;Enter the function from:");
}

TEST(CodeGen, TextAfterTheExpressionIsRefused) {
  EXPECT_EQ(Message("exp(x1) 5"), "Syntax error .;Enter the function from:");
  // Calls side by side are not taken as a product.
  EXPECT_EQ(Message("SIN(x1)COS(x1)"), "Syntax error .;Enter the function from:");
  EXPECT_EQ(Message("x1 x2"), "Syntax error .;Enter the function from:");
  EXPECT_EQ(Message("SIN(x1)   "), "");
}

TEST(CodeGen, RefusalReleasesTheFunction) {
  CompiledFunction f;
  EXPECT_FALSE(CompileFunctionText("SIN(x1,x2)", 2, 0, Keyboard(), f).ok);
  EXPECT_EQ(f.Count, 0);
  // After a refusal not even the padding element 0 is left, and the same object can be compiled
  // into again.
  EXPECT_TRUE(f.Code.empty());
  EXPECT_TRUE(CompileFunctionText("SIN(x1)", 2, 0, Keyboard(), f).ok);
  EXPECT_EQ(f.Count, 1);
  EXPECT_EQ(f.ConstCount, 0);
  // Without constants the table still has its unused element 0.
  EXPECT_EQ(f.Constants.size(), 1u);
}

TEST(CodeGen, BlanksAndLineJoinsDoNotMatter) {
  const Compiled a = Compile("a1 * exp ( - a2 * x1 ) - x2");
  const Compiled b = Compile("a1*exp(-a2*x1)-x2");
  ASSERT_TRUE(a.result.ok) << a.result.message;
  ASSERT_TRUE(b.result.ok);
  // The loop reads both functions up to the count of the first, so unequal counts must end the
  // test here.
  ASSERT_EQ(a.f.Count, b.f.Count);
  for (int n = 1; n <= a.f.Count; ++n) {
    EXPECT_EQ(At(a, n).Opcode, At(b, n).Opcode);
    EXPECT_EQ(At(a, n).Arg1, At(b, n).Arg1);
    EXPECT_EQ(At(a, n).Arg2, At(b, n).Arg2);
  }
}

}  // namespace
