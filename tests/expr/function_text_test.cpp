// Checks and prefix rewriting of user function texts.
#include "expr/function_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

FunctionTextSource Keyboard(const std::string& q = "") { return {true, "", q}; }
FunctionTextSource File(const std::string& name, const std::string& q = "") { return {false, name, q}; }

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch != ' ') out += ch;
  }
  return out;
}

// The rewritten text without its blanks, or "refused: <message>".
std::string Rewrite(const std::string& text, int d = 3, int r = 3) {
  const TextCheckResult res = CheckFunctionText(text, d, r, Keyboard());
  if (!res.ok) return "refused: " + res.message;
  return WithoutBlanks(res.text.Str());
}

const std::string kReferenceMessage =
    "Error!!!;Every parameter and coordinate must be denoted respectively:;ai , xj  ,   where:         ;"
    "i <= number of parameters,;j <= number of dimensions.;Enter the function from:";

// The reading of every operator combination: precedence and association come
// from the order of the passes (^ * / - +) and their stop sets.
TEST(FunctionTextRewrite, OperatorTable) {
  struct Row {
    const char* text;
    const char* result;
  };
  const Row rows[] = {
      {"x1^x2^x3", "P(P(X[1],X[2]),X[3])"},
      {"x1*x2^x3", "MULT(X[1],P(X[2],X[3]))"},
      {"x1*x2*x3", "MULT(MULT(X[1],X[2]),X[3])"},
      {"x1/x2*x3", "DIV(X[1],MULT(X[2],X[3]))"},
      {"x1*x2/x3", "DIV(MULT(X[1],X[2]),X[3])"},
      {"x1/x2/x3", "DIV(DIV(X[1],X[2]),X[3])"},
      {"x1-x2*x3", "SUB(X[1],MULT(X[2],X[3]))"},
      {"x1-x2-x3", "SUB(SUB(X[1],X[2]),X[3])"},
      {"x1-x2+x3", "ADD(SUB(X[1],X[2]),X[3])"},
      {"x1+x2-x3", "ADD(X[1],SUB(X[2],X[3]))"},
      {"-x1^2", "NEG(P(X[1],2))"},
      {"x1^-2", "P(X[1],NEG(2))"},
      {"x1*-x2", "MULT(X[1],NEG(X[2]))"},
      {"(x1+x2)*x3", "MULT((ADD(X[1],X[2])),X[3])"},
      {"2E-3+x1", "ADD(2E-3,X[1])"},
      {"sin(x1+x2)", "SIN(ADD(X[1],X[2]))"},
  };
  for (const Row& row : rows) EXPECT_EQ(Rewrite(row.text), row.result) << row.text;
}

TEST(FunctionTextRewrite, TypicalFunction) {
  EXPECT_EQ(Rewrite("a1*exp(-a2*x1)-x2"), "SUB(MULT(A[1],EXP(NEG(MULT(A[2],X[1])))),X[2])");
  EXPECT_EQ(Rewrite("a1*x1^2+SIN(x2)-a2"), "ADD(MULT(A[1],P(X[1],2)),SUB(SIN(X[2]),A[2]))");
}

TEST(FunctionTextRewrite, UnaryMinusOnlyAfterOpeningOrComma) {
  EXPECT_EQ(Rewrite("x1/-x2"), "DIV(X[1],NEG(X[2]))");
  EXPECT_EQ(Rewrite("x1^-x2"), "P(X[1],NEG(X[2]))");
  EXPECT_EQ(Rewrite("ADD(-x1, - x2)"), "ADD(NEG(X[1]),NEG(X[2]))");
  // After "+" the minus is binary: the pieces left are empty operands.
  EXPECT_EQ(Rewrite("x1+-x2"), "SUB(ADD(X[1],,X[2]))");
  // A leading + leaves an empty left operand, a trailing operator an empty right one.
  EXPECT_EQ(Rewrite("+x1"), "ADD(,X[1])");
  EXPECT_EQ(Rewrite("x1-"), "SUB(X[1],)");
}

TEST(FunctionTextRewrite, ExponentSignsAndTheOperandScans) {
  EXPECT_EQ(Rewrite("x1+2E-3"), "ADD(X[1],2E-3)");
  EXPECT_EQ(Rewrite("SIN(1E-5)"), "SIN(1E-5)");
  EXPECT_EQ(Rewrite("(1E-5)*x1"), "MULT((1E-5),X[1])");
  // The + pass stops its left operand at the sign of 1E+5.
  EXPECT_EQ(Rewrite("1e+5+x1"), "1E+ADD(5,X[1])");
  // The operand of * ends at the sign of the exponent: the number is cut.
  EXPECT_EQ(Rewrite("1E-5*x1"), "1E-MULT(5,X[1])");
  EXPECT_EQ(Rewrite("x1*1E-5"), "SUB(MULT(X[1],1E),5)");
  EXPECT_EQ(Rewrite("1E -5+x1"), "ADD(SUB(1E,5),X[1])");
}

TEST(FunctionTextReferences, AcceptedAndRefused) {
  // d = 2 coordinates, r = 3 parameters.
  EXPECT_EQ(Rewrite("x2+a3", 2, 3), "ADD(X[2],A[3])");
  EXPECT_EQ(Rewrite("X0002*A1", 2, 3), "MULT(X[0002],A[1])");
  for (const char* text : {"x3", "a4", "a0", "x0", "x", "a", "X", "A", "x12345", "x00001", "sin(x)", "x1+a",
                           "a1*x 1"}) {
    EXPECT_EQ(Rewrite(text, 2, 3), "refused: " + kReferenceMessage) << text;
  }
}

TEST(FunctionTextReferences, OnlyLettersAfterADelimiterStartAReference) {
  EXPECT_EQ(Rewrite("x1*a1"), "MULT(X[1],A[1])");
  // The x of max1 and of exp follow a letter; the x1 inside exp(x1) is one.
  EXPECT_EQ(Rewrite("max1+exp(x1)"), "ADD(MAX1,EXP(X[1]))");
  EXPECT_EQ(Rewrite("2x1"), "2X1");
}

TEST(FunctionTextReferences, ParameterNumbersAreRecorded) {
  const TextCheckResult ok = CheckFunctionText("a3*x1+a1-a3", 1, 3, Keyboard());
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(ok.parameters, (std::vector<int>{3, 1, 3}));
  // What was found before a refusal stays.
  const TextCheckResult refused = CheckFunctionText("a2+a5+a1", 1, 3, Keyboard());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.parameters, (std::vector<int>{2}));
}

TEST(FunctionTextMessages, KeyboardTexts) {
  const FunctionTextSource kb = Keyboard("2-nd ");
  auto message = [&kb](const std::string& text) { return CheckFunctionText(text, 2, 2, kb).message; };
  EXPECT_EQ(message("x1[1]"),
            "Error!!!;The [ or ] parenthesis in the function expression.;Enter the 2-nd function from :");
  EXPECT_EQ(message("x1)"), "Error!!!;Not opened parenthesis is closed.;Enter the 2-nd function from:");
  EXPECT_EQ(message("(x1"), "Error!!!; The opened parenthesis is not closed.;Enter the 2-nd function from:");
  EXPECT_EQ(message(std::string(5096, ' ')), "Error!!!;Function expression is too long.;Enter the 2-nd function from:");
  EXPECT_EQ(message("x3"),
            "Error!!!;Every parameter and coordinate must be denoted respectively:;ai , xj  ,   where:         ;"
            "i <= number of parameters,;j <= number of dimensions.;Enter the 2-nd function from:");
  EXPECT_EQ(message(std::string(5095, ' ')), "Error!!!;Function expression is too long.;Enter the 2-nd function from:");
  EXPECT_EQ(message(")x1*("), "Error!!!; The parenthesis opened is not closed.;Enter the 2-nd function from:");
  EXPECT_EQ(message("x1)*x2+(x1"), "Error!!!;The parenthesis not opened is closed.;Enter the 2-nd function from:");
}

TEST(FunctionTextMessages, FileTexts) {
  const FunctionTextSource file = File("C:\\WORK\\function.2", "2-nd ");
  auto message = [&file](const std::string& text) { return CheckFunctionText(text, 2, 2, file).message; };
  EXPECT_EQ(message("]"),
            "Error!!!;The [ or ] parenthesis in the function expression;in file;C:\\WORK\\function.2;"
            "Enter the 2-nd function from:");
  EXPECT_EQ(message("))("), "Error!!!;Not opened parenthesis is closed  in file;C:\\WORK\\function.2;"
                           "Enter the 2-nd function from:");
  EXPECT_EQ(message("(("), "Error!!!; The opened parenthesis is not closed  in file;C:\\WORK\\function.2;"
                            "Enter the 2-nd function from:");
  // Two blanks before "in file" when too long at the references, one at the operators.
  EXPECT_EQ(message(std::string(5096, ' ')),
            "Error!!!;Function expression is too long  in file;C:\\WORK\\function.2;Enter the 2-nd function from:");
  EXPECT_EQ(message(std::string(5095, ' ')),
            "Error!!!;Function expression is too long in file;C:\\WORK\\function.2;Enter the 2-nd function from:");
  EXPECT_EQ(message("a9"),
            "Error!!!;Every parameter and coordinate must be denoted respectively:;ai , xj  ,   where:         ;"
            "i <= number of parameters,;j <= number of dimensions.;Enter the 2-nd function from:");
  EXPECT_EQ(message(")x1*("), "Error!!!;The parenthesis opened is not closed in file;C:\\WORK\\function.2;"
                              "Enter the 2-nd function from:");
  EXPECT_EQ(message("x1)*x2+(x1"), "Error!!!; The parenthesis not opened is closed in file;C:\\WORK\\function.2;"
                                   "Enter the 2-nd function from:");
}

TEST(FunctionTextMessages, ChecksRunInTheirOrder) {
  // Brackets before totals, totals before references.
  EXPECT_NE(CheckFunctionText("(x9[", 1, 1, Keyboard()).message.find("[ or ]"), std::string::npos);
  EXPECT_NE(CheckFunctionText("(x9", 1, 1, Keyboard()).message.find("opened parenthesis is not closed"),
            std::string::npos);
}

TEST(FunctionTextLimits, LengthAtTheReferenceCheckAndTheOperatorPasses) {
  // From a file, so that the two "too long" messages differ.
  const FunctionTextSource file = File("f.1");
  const std::string at_references = "Error!!!;Function expression is too long  in file;f.1;Enter the function from:";
  const std::string at_operators = "Error!!!;Function expression is too long in file;f.1;Enter the function from:";
  auto check = [&file](const std::string& text) { return CheckFunctionText(text, 2, 0, file); };
  // 5094 characters pass both limits.
  EXPECT_TRUE(check("SIN(1)" + std::string(5088, ' ')).ok);
  // 5095 pass the references (L = 5096) and are refused at the first operator
  // position, with or without operators.
  EXPECT_EQ(check("SIN(1)" + std::string(5089, ' ')).message, at_operators);
  EXPECT_EQ(check("1*2" + std::string(5092, ' ')).message, at_operators);
  // 5096 are refused at the references.
  EXPECT_EQ(check("SIN(1)" + std::string(5090, ' ')).message, at_references);
  // A reference makes the text grow by 2; the next position sees the new length.
  EXPECT_EQ(check("x1" + std::string(5092, ' ')).message, at_references);
  EXPECT_EQ(check("x1" + std::string(5091, ' ')).message, at_operators);
  // The rewriting of the operators makes the text grow past the limit: refused.
  std::string sum = "x1";
  while (sum.size() < 3000) sum += "+x1";
  EXPECT_EQ(check(sum).message, at_operators);
}

TEST(FunctionTextRewrite, FillerCharactersActAsBlanks) {
  // Byte 255 inside a text delimits a reference and is passed over like a
  // blank when a minus is found to be unary.
  EXPECT_EQ(Rewrite("(\xFF-x1)"), "(NEG(\xFFX[1]))");
}

}  // namespace
