// The headless keyboard and mouse script: order of steps, Ctrl+Break, line
// input, and the failure of a wait on an exhausted script.
#include <gtest/gtest.h>

#include "platform/base/run_time_error.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"

namespace {

// Runs the crt input calls against a scripted session. Session methods append steps to a queue,
// and the crt calls take them from its head, so a key is seen only once every wait, condition or
// mouse step before it has passed. Time is virtual and moves only through the calls under test. A
// wait that the script can never satisfy throws ScriptExhausted instead of blocking.
TEST(KeyScript, KeysComeInOrderAsWholeEvents) {
  headless::Session session;
  session.Text("ab").Ext(crt::keys::kUp).Enter().Esc();
  EXPECT_TRUE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadKey(), (crt::Key{'a', 0}));
  EXPECT_EQ(crt::ReadKey(), (crt::Key{'b', 0}));
  const crt::Key up = crt::ReadKey();
  EXPECT_TRUE(up.extended());
  EXPECT_EQ(up.scan, crt::keys::kUp);
  EXPECT_EQ(crt::ReadKey().code, 13);
  EXPECT_EQ(crt::ReadKey().code, 27);
  EXPECT_FALSE(crt::KeyPressed());
  EXPECT_TRUE(session.ScriptDone());
}

TEST(KeyScript, KeyPressedIsFalseWhileAWaitOrMouseStepIsAhead) {
  headless::Session session;
  session.Wait(50).Key('x');
  EXPECT_FALSE(crt::KeyPressed());
  // 49 ms leave the 50 ms wait unfinished; the next one completes it and brings the key to the
  // head.
  crt::Delay(49);
  EXPECT_FALSE(crt::KeyPressed());
  crt::Delay(1);
  EXPECT_TRUE(crt::KeyPressed());
  // Steps may be appended while the script runs. The move is queued behind 'x', so ReadKey still
  // gets its key first.
  session.MouseMove(16, 8);
  EXPECT_EQ(crt::ReadKey().code, 'x');
  EXPECT_FALSE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadMouse().x, 16);
  EXPECT_TRUE(session.ScriptDone());
}

TEST(KeyScript, ReadKeyLetsWaitStepsPassInVirtualTime) {
  headless::Session session;
  session.Wait(1000).Key('k');
  EXPECT_EQ(crt::ReadKey().code, 'k');
  // The wait must pass in full, and the clock may overshoot it by less than 100 ms.
  EXPECT_GE(session.NowMs(), 1000u);
  EXPECT_LT(session.NowMs(), 1100u);
}

TEST(KeyScript, KeyWhenWaitsForItsCondition) {
  headless::Session session;
  bool ready = false;
  session.KeyWhen([&] { return ready; }, 's');
  // Polling an unmet condition must not use up the step, so it is asked twice.
  EXPECT_FALSE(crt::KeyPressed());
  EXPECT_FALSE(crt::KeyPressed());
  ready = true;
  EXPECT_TRUE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadKey().code, 's');
}

// The step is still queued, yet ReadKey has to give up, since nothing in the script can make the
// condition true.
TEST(KeyScript, KeyWhenThatNeverGetsReadyEndsTheWait) {
  headless::Session session;
  session.KeyWhen([] { return false; }, 's');
  EXPECT_THROW(crt::ReadKey(), headless::ScriptExhausted);
}

TEST(KeyScript, CtrlBreakIsRunTimeError255WhenPolled) {
  headless::Session session;
  session.CtrlBreak().Key('a');
  try {
    (void)crt::KeyPressed();
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Code(), 255);
  }
  EXPECT_EQ(crt::ReadKey().code, 'a');  // the break was taken, the key after it stays
}

TEST(KeyScript, CtrlBreakIsRunTimeError255WhenReadOrFlushed) {
  headless::Session session;
  session.CtrlBreak().Text("x").CtrlBreak();
  EXPECT_THROW(crt::ReadKey(), RunTimeError);
  // ReadKey took the first break. The flush discards 'x', then meets the second break and raises
  // it instead of dropping it.
  EXPECT_THROW(crt::FlushKeys(), RunTimeError);
  EXPECT_TRUE(session.ScriptDone());
}

// The flush stops at the wait step, so 'd', which arrives 10 ms later, is kept.
TEST(KeyScript, FlushKeysTakesOnlyTheKeysThatAreWaiting) {
  headless::Session session;
  session.Text("abc").Wait(10).Key('d');
  crt::FlushKeys();
  EXPECT_EQ(crt::ReadKey().code, 'd');
}

TEST(KeyScript, ReadLineEchoesAndEditsWithBackspace) {
  headless::Session session;
  crt::Write("> ");
  // The typed "12x", backspace, "3" leaves 123. Four backspaces follow for three characters; the
  // surplus one must not eat into the prompt.
  session.Text("12x\b3").Ext(crt::keys::kLeft).Key(27).Text("\b\b\b\b4").Enter();
  EXPECT_EQ(crt::ReadLine(), "4");
  EXPECT_EQ(session.Row(1).substr(0, 4), "> 4 ");
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 2);
}

TEST(KeyScript, ReadLineKeepsAtMostMaxLen) {
  headless::Session session;
  session.Line("abcdef");
  EXPECT_EQ(crt::ReadLine(3), "abc");
  // Characters beyond the limit are not echoed either: column 4 stays blank.
  EXPECT_EQ(session.Row(1).substr(0, 4), "abc ");
}

TEST(KeyScript, IdleOnAnEmptyScriptThrowsWithTheScreen) {
  headless::Session session;
  crt::GotoXY(5, 7);
  crt::Write("where it stood");
  try {
    crt::ReadKey();
    FAIL() << "no exception";
  } catch (const headless::ScriptExhausted& e) {
    // The message carries the screen with numbered rows; the text started in column 5, hence four
    // blanks after the bar.
    EXPECT_NE(std::string(e.what()).find(" 7|    where it stood"), std::string::npos) << e.what();
  }
}

// The key stays at the head because nobody reads it, so Idle itself has to end a loop that makes
// no progress.
TEST(KeyScript, ALoopThatIgnoresTheHeadStepDoesNotHang) {
  headless::Session session;
  session.Key('a');
  EXPECT_THROW(
      for (;;) crt::Idle(), headless::ScriptExhausted);
}

TEST(MouseScript, OneMouseStepPerReadMouse) {
  headless::Session session;
  // A click is three steps: move, press, release. Cells count from 1 and are 8 pixels wide and
  // high, so (3, 2) gives x = (3 - 1) * 8 = 16 and y = 8.
  session.Click(3, 2).Key('z');
  crt::MouseState m = crt::ReadMouse();
  EXPECT_EQ(m.x, 16);
  EXPECT_EQ(m.y, 8);
  EXPECT_EQ(m.buttons, 0);
  EXPECT_FALSE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadMouse().buttons, 1);
  EXPECT_EQ(crt::ReadMouse().buttons, 0);
  EXPECT_TRUE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadMouse().x, 16);  // nothing left for the mouse: the state stays
}

// Idle must not consume mouse steps, or the loop would miss a button state between two reads.
TEST(MouseScript, APollLoopReadingTheMouseSeesEveryState) {
  headless::Session session;
  session.MouseButtons(2).MouseButtons(0).Key('e');
  std::vector<int> seen;
  while (!crt::KeyPressed()) {
    seen.push_back(crt::ReadMouse().buttons);
    crt::Idle();
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
}

// ReadKey does not discard the mouse steps it passes: their last position and button state remain
// for ReadMouse.
TEST(MouseScript, MouseStepsPassWhileTheProgramWaitsForAKey) {
  headless::Session session;
  session.MouseMove(100, 50).MouseButtons(1).MouseButtons(0).Key('k');
  EXPECT_EQ(crt::ReadKey().code, 'k');
  const crt::MouseState m = crt::ReadMouse();
  EXPECT_EQ(m.x, 100);
  EXPECT_EQ(m.y, 50);
  EXPECT_EQ(m.buttons, 0);
}

// With no step queued, ReadMouse reports the position set by the program.
TEST(MouseScript, SetMousePosMovesThePointer) {
  headless::Session session;
  crt::SetMousePos(152, 96);
  const crt::MouseState m = crt::ReadMouse();
  EXPECT_EQ(m.x, 152);
  EXPECT_EQ(m.y, 96);
}

}  // namespace
