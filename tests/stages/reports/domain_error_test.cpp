// The domain-error report: falling tones, one message box naming the reason
// and the function, EvalError set, the rest of the evaluation skipped.
#include "expr/domain_error.h"

#include "console/message_box.h"
#include "stages/reports/report_test.h"

namespace expr_test {
namespace {

using DomainErrorTest = ReportTest;

// The ordinal depends on FunctionCount being above 1, while its number comes from CurrentFunction:
// with three functions and the second one current the text says 2-nd, not 3-rd. The semicolons
// separate the lines of the box.
TEST_F(DomainErrorTest, TextNamesTheOrdinalOnlyWhenThereAreSeveralFunctions) {
  FunctionCount = 1;
  CurrentFunction = 1;
  EXPECT_EQ(DomainErrorText("Division by zero"),
            "Error!!!;Division by zero;while calculating the user function value.");
  FunctionCount = 3;
  CurrentFunction = 3;
  EXPECT_EQ(DomainErrorText("Division by zero"),
            "Error!!!;Division by zero;while calculating the 3-rd user function value.");
  CurrentFunction = 2;
  EXPECT_EQ(DomainErrorText("Logarithm of less then zero number"),
            "Error!!!;Logarithm of less then zero number;while calculating the 2-nd user function value.");
}

TEST_F(DomainErrorTest, BoxShowsThreeLinesAndTheOneOption) {
  FunctionCount = 3;
  // A nonzero dividend makes this 1 / 0, and running it as function 3 of 3 brings the ordinal 3-rd
  // into the third line.
  XVector[1] = 1.0L;
  ASSERT_TRUE(EvalReported(Op(kOpDiv, X(1), C(0)), 3));
  EXPECT_TRUE(BoxShows("Error!!!"));
  EXPECT_TRUE(BoxShows("Division by zero"));
  EXPECT_TRUE(BoxShows("while calculating the 3-rd user function value."));
  EXPECT_TRUE(BoxShows("Approximation interruption!"));
  EXPECT_TRUE(EvalError);
}

TEST_F(DomainErrorTest, ReportPlaysTheFallingTonesAndRestoresTheExitCode) {
  ASSERT_TRUE(EvalReported(Op(kOpLn, C(0))));
  const auto& tones = session_->Tones();
  // Asserted rather than expected, because front() and back() below need a list that is not empty.
  ASSERT_EQ(tones.size(), 40u);
  EXPECT_EQ(tones.front().hz, 600);
  EXPECT_LT(tones.back().hz, tones.front().hz);
  EXPECT_EQ(ExitCode, 0);
}

TEST_F(DomainErrorTest, ExitHandlerInPlaceIsKept) {
  int reported = 0;
  // The handler only counts its calls, so the final count of 1 shows two things: the report itself
  // never ran it, and the handler called by hand below is still this one.
  ScopedExitHandler run_handler([&reported](int) { ++reported; });
  ASSERT_TRUE(EvalReported(Op(kOpSqrt, C(-1))));
  ASSERT_TRUE(static_cast<bool>(CurrentExitHandler()));
  CurrentExitHandler()(205);
  EXPECT_EQ(reported, 1);
}

TEST_F(DomainErrorTest, FirstFailingInstructionReportsOnceAndTheRestIsSkipped) {
  // ADD(DIV(1, x1), SQRT(-1)) runs SQRT (instruction 3) first; DIV and ADD are
  // skipped, so only one report and slots 1 and 2 keep their values.
  XVector[1] = 0.0L;
  // Two different nonzero marks, so that a write to either slot would show. With x1 = 0 the DIV
  // would report a reason of its own if it ran.
  ResultSlots[1] = 11.0L;
  ResultSlots[2] = 22.0L;
  ASSERT_TRUE(EvalReported(Op(kOpAdd, Op(kOpDiv, C(1), X(1)), Op(kOpSqrt, C(-1)))));
  EXPECT_TRUE(BoxShows("Square root of less then zero number"));
  // One report plays 40 tones; a second one would make the count 80.
  EXPECT_EQ(session_->Tones().size(), 40u);
  EXPECT_EQ(ResultSlots[1], 11.0L);
  EXPECT_EQ(ResultSlots[2], 22.0L);
  EXPECT_TRUE(session_->ScriptDone());
}

// The name only labels a failed check; the reason is the text the box must show for the
// expression.
struct ReasonCase {
  const char* name;
  Node expression;
  const char* reason;
};

TEST_F(DomainErrorTest, EveryPrimitiveDomainRuleReportsItsReason) {
  // Zeros come with both signs because -0.0 compares equal to 0. The value -1E-4000L needs the
  // long double suffix: as a double it would round to zero and no longer be negative.
  const ReasonCase cases[] = {
      {"DIV(x,0)", Op(kOpDiv, C(5), C(0)), "Division by zero"},
      {"DIV(x,-0)", Op(kOpDiv, C(5), C(-0.0L)), "Division by zero"},
      {"SQRT(-1)", Op(kOpSqrt, C(-1)), "Square root of less then zero number"},
      {"SQRT(-tiny)", Op(kOpSqrt, C(-1E-4000L)), "Square root of less then zero number"},
      {"LN(0)", Op(kOpLn, C(0)), "Logarithm of less then zero number"},
      {"LN(-2)", Op(kOpLn, C(-2)), "Logarithm of less then zero number"},
      {"P(0,-1)", Op(kOpPower, C(0), C(-1)), "Rising zero to the negative power"},
      {"P(0,-0.5)", Op(kOpPower, C(0), C(-0.5L)), "Rising zero to the negative power"},
      {"P(-2,0.5)", Op(kOpPower, C(-2), C(0.5L)), "Rising negative number to the fractional power"},
      {"P(-2,100000.5)", Op(kOpPower, C(-2), C(100000.5L)), "Rising negative number to the fractional power"},
      {"CTAN(0)", Op(kOpCtan, C(0)), "Cotangent of k\xFA\xE3 !"},
      {"CTAN(-0)", Op(kOpCtan, C(-0.0L)), "Cotangent of k\xFA\xE3 !"},
  };
  for (const auto& c : cases) {
    // The flag is still set from the case before, and without this the check of EvalError below
    // could pass on that old value.
    EvalError = false;
    ASSERT_TRUE(EvalReported(c.expression)) << c.name;
    EXPECT_TRUE(BoxShows(c.reason)) << c.name << "\n" << box_screen_;
    EXPECT_TRUE(BoxShows("while calculating the user function value.")) << c.name;
    EXPECT_TRUE(EvalError) << c.name;
  }
}

TEST_F(DomainErrorTest, TangentReasonText) {
  // cos is never exactly 0 at a representable argument, so the tangent's
  // report is shown by calling it directly.
  AnswerOneBox();
  // The report is called with no evaluation around it, so the key that answers the box has to be
  // arranged beforehand.
  ReportDomainError("Tangent of (2k+1)\xFA\xE3/2 !");
  EXPECT_TRUE(BoxShows("Tangent of (2k+1)\xFA\xE3/2 !"));
  EXPECT_TRUE(EvalError);
}

TEST_F(DomainErrorTest, NoReportAtTheBoundariesThatAreInside) {
  EXPECT_EQ(Eval(Op(kOpSqrt, C(0))), 0.0L);
  EXPECT_EXT_NEAR(Eval(Op(kOpLn, C(1E-4000L))), -9210.340371976182736L, 1E-14L);  // -4000 ln 10
  EXPECT_EQ(Eval(Op(kOpDiv, C(0), C(7))), 0.0L);
  // The divisor is tiny but not zero, and the quotient 1E4000 still fits the extended range, so
  // neither a domain error nor an overflow arises.
  EXPECT_EQ(Eval(Op(kOpDiv, C(1), C(1E-4000L))), 1E4000L);
  EXPECT_FALSE(EvalError);
  EXPECT_TRUE(session_->Tones().empty());
}

}  // namespace
}  // namespace expr_test
