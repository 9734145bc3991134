// The equations of an iteration formed on all cores give the bits of the
// equations formed one by one through the evaluator table (the reference
// below is that loop as the program had it), and a failure is met where the
// one-by-one loop meets it: the first failing equation in order, with the
// same report and the same progress ticks before it.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/derivatives.h"
#include "engine/equations.h"
#include "expr/random.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/exit_handler.h"
#include "platform/base/run_time_error.h"
#include "stages/run/fit_digest.h"
#include "stages/run/run_preparation.h"
#include "stages/screen_reports.h"

namespace run_test {
namespace {

// The equations formed one connection after the other through UserFuncTable,
// XVector and AVector, every evaluation checked.
bool ReferenceForming(CommonState& st) {
  const int d = st.d;
  FloatMatrix& a = *st.ParamJacobian;
  FloatMatrix& b = *st.CoordJacobian;
  int e = 0;
  for (int k = 1; k <= st.nf; ++k) {
    CurrentFunction = k;
    const UserFunction f = UserFuncTable[static_cast<size_t>(k)];
    const IndexSet& uses = FunctionParams[static_cast<size_t>(k)];
    const int16_t* row = st.FunctionPoints.RowPtr(k);
    for (int j = 0; j < st.FunctionPoints.Cols() && row[j] != 0; ++j) {
      const int p = row[j];
      e = st.CompactMode ? p : e + 1;
      const int base = (p - 1) * d;
      for (int c = 1; c <= d; ++c) XVector[static_cast<size_t>(c)] = st.AdjCoords[static_cast<size_t>(base + c)];
      for (int s = 1; s <= st.rUsed; ++s) {
        const int q = st.ParamList[static_cast<size_t>(s)];
        Float& dst = *a.ElemPtr(e, s);
        if (uses.Contains(q)) {
          DerivByParameter(f, XVector, AVector, q, dst, st.UsedParamSteps.RowPtr(s));
          if (EvalError) return false;
        } else {
          dst = 0;
        }
      }
      for (int c = 1; c <= d; ++c) {
        const int u = base + c;
        Float& dst = st.CompactMode ? *b.ElemPtr(1, u) : *b.ElemPtr(e, u);
        DerivByCoordinate(f, XVector, AVector, c, dst, st.UsedCoordSteps.RowPtr(u));
        if (EvalError) return false;
      }
      st.Misclosures[static_cast<size_t>(e)] = f(XVector, AVector);
      if (EvalError) return false;
      ProgressTick();
    }
  }
  return true;
}

// What a forming left: its outcome, the ticks it showed, the report it
// raised, and a digest of the equations before the first failing one and of
// the main evaluation context.
struct Outcome {
  bool formed = false;
  int fault = 0;         // the code of a RunTimeError, 0 for none
  bool handler = false;  // the error carried the handler in place
  uint64_t ticks = 0;
  std::string box;       // the screen while the domain-error box was up
  uint64_t digest = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "formed " << o.formed << ", fault " << o.fault << ", handler " << o.handler << ", ticks " << o.ticks
            << ", digest " << o.digest << "\n"
            << o.box;
}

enum class Way { kReference, kOneByOne, kOneThread, kAllCores };

std::string WayText(Way way) {
  switch (way) {
    case Way::kReference:
      return "Reference";
    case Way::kOneByOne:
      return "OneByOne";
    case Way::kOneThread:
      return "BatchedOnOneThread";
    case Way::kAllCores:
      return "BatchedOnEightThreads";
  }
  return "";
}
std::string WayName(const testing::TestParamInfo<Way>& info) { return WayText(info.param); }
void PrintTo(Way way, std::ostream* os) { *os << WayText(way); }

class Forming : public testing::TestWithParam<Way> {
 protected:
  void SetUp() override { session_.SetFreeMemory(uint64_t{1} << 34); }
  void TearDown() override {
    parallel::SetThreadCount(0);
    EquationFormingWay = EquationForming::kBatched;
    DiscardCompiledFunctions();
    ResetCommonState();
  }

  void Prepare(const Problem& p) {
    ASSERT_EQ(LoadProblemState(p), "");
    ASSERT_EQ(PrepareRun(false, true), PreparationOutcome::kReady);
    x_ = XVector;
    slots_ = ResultSlots;
  }

  // Forms the equations the given way from the state Prepare left; after a
  // failure only the equations before the failing one count (one tick each).
  Outcome Form(Way way) {
    XVector = x_;
    ResultSlots = slots_;
    EvalError = false;
    ProgressDigit = 0;
    crt::ClrScr();
    box_.clear();
    // Enter answers the domain-error box, and the screen is kept.
    session_.KeyWhen(
        [this] {
          if (!session_.ScreenContains("Approximation interruption!")) return false;
          box_ = session_.ScreenText();
          return true;
        },
        '\r');
    parallel::SetThreadCount(way == Way::kAllCores ? 8 : 1);
    EquationFormingWay = way == Way::kOneByOne ? EquationForming::kOneByOne : EquationForming::kBatched;
    int reported = 0;
    ScopedExitHandler handler([&reported](int) { ++reported; });
    Outcome o;
    const uint64_t ticks = ProgressTickCount;
    try {
      o.formed = way == Way::kReference ? ReferenceForming(State()) : FormEquations(State());
    } catch (const RunTimeError& e) {
      o.fault = e.Code();
      if (e.Handler()) e.Handler()(e.Code());
      o.handler = reported == 1;
    }
    o.ticks = ProgressTickCount - ticks;
    o.box = box_;
    const CommonState& st = State();
    Digest d;
    const int rows = o.formed ? st.EqCount : static_cast<int>(o.ticks);
    for (int e = 1; e <= rows; ++e) {
      for (int s = 1; s <= st.rUsed; ++s) d.Add(st.ParamJacobian->Get(e, s));
      d.Add(st.Misclosures[static_cast<size_t>(e)]);
    }
    if (o.formed) d.Add(*st.CoordJacobian, st.CompactMode ? 1 : st.EqCount, st.nUsed);
    for (int i = 1; i <= st.d; ++i) d.Add(XVector[static_cast<size_t>(i)]);
    for (int j = 1; j <= MaxInstructionCount; ++j) d.Add(ResultSlots[j]);
    d.Add(CurrentFunction);
    d.Add(EvalError ? 1 : 0);
    o.digest = d.Value();
    return o;
  }

  ScreenReports screen_reports_;
  headless::Session session_;
  std::string box_;
  EvalVector x_{};
  ResultSlotArray slots_;
};

// A line through m points with x1 falling from 10 to 0, with an extra term.
Problem FallingLine(int m, const std::string& extra) {
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2" + extra};
  for (int i = 0; i < m; ++i) {
    const Extended x = 10 - 10.0L * i / (m - 1);
    p.points.push_back({x, 1 + 0.5L * x + ((i % 3) - 1) * 0.01L});
    p.sigmas.push_back({0.1L, 0.2L});
  }
  p.initial = {1, 0.5L};
  return p;
}

TEST_P(Forming, EveryCaseGivesTheBitsOfTheReference) {
  for (const FitCase& c : FitCases()) {
    SCOPED_TRACE(c.name);
    Prepare(c.problem);
    const Outcome want = Form(Way::kReference);
    ASSERT_TRUE(want.formed);
    EXPECT_EQ(Form(GetParam()), want);
    DiscardCompiledFunctions();
    ResetCommonState();
  }
}

// The failing points of the cases below stand in the middle of the batch
// that holds the first of them, and later batches (which other threads may
// finish first) fail too.
void ExpectFailureInTheMiddle(const Outcome& o) {
  EXPECT_FALSE(o.formed);
  EXPECT_GT(o.ticks, 100u);
  EXPECT_LT(o.ticks, 500u);
}

// LN fails from x1 <= 4 on (near point 360 of 600).
TEST_P(Forming, DomainErrorInTheMiddleIsTheFirstInOrder) {
  Prepare(FallingLine(600, "+LN(x1-4)"));
  const Outcome want = Form(Way::kReference);
  ExpectFailureInTheMiddle(want);
  EXPECT_NE(want.box.find("Logarithm of less then zero number"), std::string::npos);
  EXPECT_NE(want.box.find("while calculating the user function value."), std::string::npos);
  EXPECT_EQ(Form(GetParam()), want);
}

TEST_P(Forming, DomainErrorOfTheSecondFunctionNamesIt) {
  Problem p = FallingLine(400, "");
  p.functions.push_back("a1+a2*x1-x2+SQRT(x1-3)");
  p.connections.assign(2, {});
  for (int i = 1; i <= 400; ++i) p.connections[i <= 100 ? 0 : 1].push_back(i);
  Prepare(p);
  const Outcome want = Form(Way::kReference);
  ExpectFailureInTheMiddle(want);
  EXPECT_NE(want.box.find("while calculating the 2-nd user function value."), std::string::npos);
  EXPECT_EQ(Form(GetParam()), want);
}

// EXP overflows for x1 above 4.9: at the first point in one problem, from
// near point 300 of 600 on in the other.
const std::string kHugeAbove5 = "+EXP(x1*2300)*EXP(-x1*2300)";
const std::string kHugeBelow5 = "+EXP((10-x1)*2300)*EXP((x1-10)*2300)";

TEST_P(Forming, ArithmeticFaultIsRaisedWithTheHandlerInPlace) {
  Prepare(FallingLine(600, kHugeAbove5));
  Outcome want = Form(Way::kReference);
  EXPECT_EQ(want.fault, kFloatOverflow);
  EXPECT_TRUE(want.handler);
  EXPECT_EQ(want.ticks, 0u);
  EXPECT_EQ(Form(GetParam()), want);
  DiscardCompiledFunctions();
  ResetCommonState();
  Prepare(FallingLine(600, kHugeBelow5));
  want = Form(Way::kReference);
  ExpectFailureInTheMiddle(want);
  EXPECT_EQ(want.fault, kFloatOverflow);
  EXPECT_TRUE(want.handler);
  EXPECT_EQ(Form(GetParam()), want);
}

// A fault before a domain error ends the work without a box; a domain error
// before a fault shows its box and no fault follows.
TEST_P(Forming, TheEarlierOfAFaultAndADomainErrorWins) {
  Prepare(FallingLine(600, kHugeBelow5 + "+LN(x1-2)"));
  Outcome want = Form(Way::kReference);
  ExpectFailureInTheMiddle(want);
  EXPECT_EQ(want.fault, kFloatOverflow);
  EXPECT_EQ(want.box, "");
  EXPECT_EQ(Form(GetParam()), want);
  DiscardCompiledFunctions();
  ResetCommonState();
  Prepare(FallingLine(600, kHugeBelow5 + "+LN(x1-7)"));
  want = Form(Way::kReference);
  ExpectFailureInTheMiddle(want);
  EXPECT_EQ(want.fault, 0);
  EXPECT_NE(want.box, "");
  EXPECT_EQ(Form(GetParam()), want);
}

// A derivative larger than Float holds below x1 = 5: its store overflows.
TEST_P(Forming, StoreOutOfRangeIsTheFaultOfItsEquation) {
  const std::string big = kFloatSize == 8 ? "1E200*1E200" : "1E30*1E30";
  Prepare(FallingLine(600, "+a1*H(5-x1)*" + big));
  const Outcome want = Form(Way::kReference);
  ExpectFailureInTheMiddle(want);
  EXPECT_EQ(want.fault, kFloatOverflow);
  EXPECT_EQ(Form(GetParam()), want);
}

// RANDOM draws in the order of the evaluations: its functions are formed
// one by one, and the draws are the reference's.
TEST_P(Forming, RandomNumbersAreDrawnInTheOrderOfTheReference) {
  Prepare(FallingLine(200, "+RANDOM/1E9"));
  RandSeed = 12345;
  const Outcome want = Form(Way::kReference);
  const uint32_t seed = RandSeed;
  RandSeed = 12345;
  EXPECT_EQ(Form(GetParam()), want);
  EXPECT_EQ(RandSeed, seed);
}

INSTANTIATE_TEST_SUITE_P(Ways, Forming,
                         testing::Values(Way::kOneByOne, Way::kOneThread, Way::kAllCores), WayName);

}  // namespace
}  // namespace run_test
