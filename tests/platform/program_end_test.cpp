// How the program ends: orderly exit, run-time error reports, heap overflow.
#include <gtest/gtest.h>

#include <new>

#include "platform/base/exit_handler.h"
#include "platform/base/run_time_error.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "platform/program_end.h"

namespace {

// Runs short program bodies through RunProgram and checks the status it returns and what the user
// sees. A normal return gives 0 and a thrown ProgramExit its own code. A run-time error gives its
// number, told to the exit handler in place or, without one, written on the screen until Enter.
// Each test opens its headless::Session first, because the session supplies the scripted keys and
// holds the screen read afterwards.
TEST(RunProgram, NormalReturnAndProgramExit) {
  headless::Session session;
  EXPECT_EQ(RunProgram([] {}), 0);
  EXPECT_EQ(RunProgram([] { throw ProgramExit{0}; }), 0);
  EXPECT_EQ(RunProgram([] { throw ProgramExit{3}; }), 3);
}

TEST(RunProgram, WithoutHandlerWritesTheCodeAndWaitsForEnter) {
  headless::Session session;
  session.Text("ab").Enter();
  const int status = RunProgram([] {
    crt::Window(1, 1, 80, 1);  // a one-line window would scroll the text away
    crt::SetTextAttr(0x30);
    crt::Write("busy");
    throw RunTimeError(205);
  });
  EXPECT_EQ(status, 205);
  // Row 25 of the screen is read although the body left a window on row 1, so the report must not
  // depend on the program's window or on its attribute 0x30.
  EXPECT_EQ(session.Row(25).substr(0, 18), "Runtime error 205 ");
  EXPECT_EQ(session.CellAt(1, 25).attr, 0x07);
  EXPECT_EQ(session.Row(1).substr(0, 5), "busy ");
  EXPECT_TRUE(session.ScriptDone());  // the keys before Enter were waited through
}

TEST(RunProgram, TheHandlerInPlaceWhereTheFaultWasFoundReports) {
  headless::Session session;
  int reported = 0;
  const int status = RunProgram([&] {
    ScopedExitHandler outer([&](int code) { reported = 1000 + code; });
    {
      ScopedExitHandler inner([&](int code) { reported = code; });
      // The throw leaves both scopes before RunProgram returns, yet the inner handler must get the
      // code; the outer one would give 1207.
      throw RunTimeError(207);
    }
  });
  EXPECT_EQ(status, 207);
  EXPECT_EQ(reported, 207);
  EXPECT_FALSE(session.ScreenContains("Runtime error"));
  EXPECT_FALSE(CurrentExitHandler());  // the scopes were left
}

TEST(RunProgram, CtrlBreakEndsWithAReport) {
  headless::Session session;
  session.CtrlBreak().Enter();
  EXPECT_EQ(RunProgram([] { crt::ReadKey(); }), 255);
  EXPECT_TRUE(session.ScreenContains("Runtime error 255"));
}

TEST(RunProgram, CtrlBreakDuringTheReportStillEndsWithTheFirstCode) {
  headless::Session session;
  // No Enter follows, so the break itself has to end the report's wait, and the status stays 200
  // instead of becoming 255.
  session.CtrlBreak();
  EXPECT_EQ(RunProgram([] { throw RunTimeError(200); }), 200);
}

TEST(RunProgram, HeapOverflowIsRunTimeError203) {
  headless::Session session;
  int reported = 0;
  ScopedExitHandler handler([&](int code) { reported = code; });
  EXPECT_EQ(RunProgram([] { throw std::bad_alloc(); }), 203);
  EXPECT_EQ(reported, 203);
}

TEST(RunProgram, AnExhaustedScriptPassesThrough) {
  headless::Session session;
  // The exception is not turned into a status, so a test with too few keys fails visibly.
  EXPECT_THROW(RunProgram([] { crt::ReadKey(); }), headless::ScriptExhausted);
}

}  // namespace
