// The exit handlers of a run: their reports, and which one is in place when a
// fault happens while the equations are formed or the step is solved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/common_state.h"
#include "expr/eval_state.h"
#include "matrix/block_memory.h"
#include "platform/base/exit_handler.h"
#include "platform/program_end.h"
#include "stages/run/run_error_handlers.h"
#include "stages/run/run_fixture.h"

namespace run_test {
namespace {

class RunErrorHandlers : public RunTest {};

struct HandlerCase {
  bool evaluation;  // ReportEvaluationRunError, else ReportIterationRunError
  int code;
  std::vector<std::string> lines;  // texts that must be on the screen
};

TEST_F(RunErrorHandlers, ReportTexts) {
  const HandlerCase cases[] = {
      {true, 200, {" Division by zero while calculating the 2-nd function value.", " Program terminated.  <Enter>"}},
      {true, 205, {" Floating point overflow while calculating the 2-nd function value."}},
      {true, 207, {" Inappropriate argument of the elementary function", " while calculating the 2-nd user function value."}},
      {true, 255, {" Ctrl+Break iterruption.          <Enter>"}},
      {true, 203, {"Runtime error 203.  <Enter>"}},
      {false, 200, {" Iteration divergent, program terminated.", " Division by zero.    <Enter>"}},
      {false, 205, {" Floating point overflow.      <Enter>"}},
      {false, 207, {" Invalid floating point operation (sqrt, ln, round).    <Enter>"}},
      {false, 203, {" Free memory is too little for the program.         <Enter>"}},
      {false, 255, {" Ctrl+Break iterruption.        <Enter>"}},
      {false, 17, {"          Runtime error 17.      <Enter>"}},
  };
  for (const HandlerCase& c : cases) {
    crt::ClrScr();
    FunctionCount = 2;
    CurrentFunction = 2;
    bool shown = false;
    S().KeyWhen([&] {
      shown = S().ScreenContains("                   Error!!!");
      for (const std::string& l : c.lines) shown = shown && S().ScreenContains(l);
      return true;
    }, '\r');
    S().ClearTones();
    if (c.evaluation)
      ReportEvaluationRunError(c.code);
    else
      ReportIterationRunError(c.code);
    EXPECT_TRUE(shown) << c.code << "\n" << S().ScreenText();
    ASSERT_FALSE(S().Tones().empty());
    EXPECT_EQ(S().Tones().front().hz, 600) << "falling tones";
  }
  FunctionCount = 1;
  CurrentFunction = 1;
  crt::ClrScr();
  bool plain = false;
  S().KeyWhen([&] { return plain = S().ScreenContains(" Division by zero while calculating the function value."); }, '\r');
  ReportEvaluationRunError(200);
  EXPECT_TRUE(plain);
}

// A parameter whose derivative is larger than Float holds: the store of
// A(e, s) overflows while the equations are formed.
TEST_F(RunErrorHandlers, OverflowWhileFormingTheEquations) {
  Problem p;
  p.d = 2;
  p.r = 2;
  const std::string c = kFloatSize == 8 ? "1E200" : "1E30";
  p.functions = {"a1*" + c + "*" + c + "*x1+a2-x2"};
  p.points = {{1, 1}, {2, 2}, {3, 3}};
  p.sigmas = {{1, 1}, {1, 1}, {1, 1}};
  p.initial = {1, 1};
  ASSERT_TRUE(Load(p));
  Precision01();
  bool seen = false;
  S().KeyWhen([&] { return seen = S().ScreenContains(" Floating point overflow while calculating the function value."); },
              '\r');
  const int status = RunProgram([&] { RunStageAction(flags_); });
  EXPECT_EQ(status, 205);
  EXPECT_TRUE(seen) << S().ScreenText();
  EXPECT_FALSE(CurrentExitHandler()) << "no handler after the run";
}

// Normal equations beyond the range of Float: A^T W A overflows while the
// step is solved, never a converged run.
TEST_F(RunErrorHandlers, OverflowWhileSolvingTheStep) {
  Problem p;
  p.d = 2;
  p.r = 2;
  const std::string c = kFloatSize == 8 ? "1E160" : "1E20";
  p.functions = {"a1*" + c + "+a2*x1-x2"};
  p.points = {{1, 1}, {2, 2}, {3, 3}};
  p.sigmas = {{1, 1}, {1, 1}, {1, 1}};
  p.initial = {0, 1};
  ASSERT_TRUE(Load(p));
  Precision01();
  bool seen = false;
  S().KeyWhen([&] { return seen = S().ScreenContains(" Iteration divergent, program terminated.") &&
                                  S().ScreenContains(" Floating point overflow.      <Enter>"); },
              '\r');
  const int status = RunProgram([&] { RunStageAction(flags_); });
  EXPECT_EQ(status, 205);
  EXPECT_TRUE(seen) << S().ScreenText();
  EXPECT_FALSE(State().Converged && State().RunOk && status == 0);
}

// No memory left once the iterations start: the first scratch matrix of the
// step fails, and the run's handler reports it.
TEST_F(RunErrorHandlers, MemoryShortageWhileSolvingTheStep) {
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2"};
  p.points = {{0, 1.125L}, {1, 2.75L}, {2, 5.25L}, {3, 6.875L}};
  p.sigmas = {{0.25L, 0.25L}, {0.25L, 0.25L}, {0.25L, 0.25L}, {0.25L, 0.25L}};
  p.initial = {1, 1};
  ASSERT_TRUE(Load(p));
  // Answers the iteration menu and leaves no memory for more blocks.
  S().KeyWhen([] {
    block_memory::SetLimit(block_memory::GetStats().bytes_in_use);
    return true;
  }, 24);
  S().Enter();
  bool seen = false;
  S().KeyWhen([&] { return seen = S().ScreenContains(" Free memory is too little for the program.         <Enter>"); },
              '\r');
  const int status = RunProgram([&] { RunStageAction(flags_); });
  block_memory::SetLimit(block_memory::kNoLimit);
  EXPECT_EQ(status, 203);
  EXPECT_TRUE(seen) << S().ScreenText();
}

}  // namespace
}  // namespace run_test
