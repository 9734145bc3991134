// Virtual time of the headless back end: clocks, Delay, Idle, tones, memory.
#include <gtest/gtest.h>

#include "platform/crt.h"
#include "platform/headless/headless.h"

namespace {

// Checks the headless clock, which moves by Delay and Idle instead of real time, and what hangs on
// it: scripted waits, tone lengths and the time of day. Sessions nest, and the crt calls act on
// the innermost live one.
TEST(VirtualTime, StartsAtTenOClockAndAdvancesOnlyByDelayAndIdle) {
  headless::Session session;
  EXPECT_EQ(crt::MonotonicMs(), 0u);
  EXPECT_EQ(crt::TimeOfDayHundredths(), 10u * 3600u * 100u);
  (void)crt::KeyPressed();
  crt::Write("x");
  EXPECT_EQ(crt::MonotonicMs(), 0u);
  crt::Delay(1234);
  EXPECT_EQ(crt::MonotonicMs(), 1234u);
  EXPECT_EQ(session.NowMs(), 1234u);
  // 1234 ms is 123 whole hundredths; the remaining 4 ms are dropped.
  EXPECT_EQ(crt::TimeOfDayHundredths(), 10u * 3600u * 100u + 123u);
  crt::Delay(-5);
  EXPECT_EQ(crt::MonotonicMs(), 1234u);
  session.Wait(100);
  // One Idle advances 10 ms even though the script's wait is 100 ms long.
  crt::Idle();
  EXPECT_EQ(crt::MonotonicMs(), 1244u);
}

TEST(VirtualTime, DelayWithAnEmptyScriptDoesNotFail) {
  headless::Session session;
  crt::Delay(60000);
  EXPECT_EQ(session.NowMs(), 60000u);
}

TEST(VirtualTime, ALongDelayPassesSeveralWaitSteps) {
  headless::Session session;
  session.Wait(100).Wait(100).Key('a');
  // The two waits end after 200 ms, so a delay of 250 ms passes both and the key is ready.
  crt::Delay(250);
  EXPECT_TRUE(crt::KeyPressed());
}

TEST(Tones, LoggedWithTheirVirtualDuration) {
  headless::Session session;
  crt::Sound(1000);
  crt::Delay(50);
  crt::NoSound();
  crt::Delay(100);
  crt::Sound(597);
  crt::Delay(45);
  // The 597 Hz tone is logged here with its 45 ms, without a NoSound between.
  crt::Sound(440);  // a new tone ends the previous one
  crt::Delay(20);
  crt::NoSound();
  crt::NoSound();  // silence twice logs nothing more
  ASSERT_EQ(session.Tones().size(), 3u);
  EXPECT_EQ(session.Tones()[0].hz, 1000);
  EXPECT_EQ(session.Tones()[0].ms, 50);
  EXPECT_EQ(session.Tones()[1].hz, 597);
  EXPECT_EQ(session.Tones()[1].ms, 45);
  EXPECT_EQ(session.Tones()[2].hz, 440);
  EXPECT_EQ(session.Tones()[2].ms, 20);
  session.ClearTones();
  EXPECT_TRUE(session.Tones().empty());
}

TEST(FreeMemory, SetByTheTest) {
  headless::Session session;
  EXPECT_EQ(crt::FreeMemory(), 64ull << 20);
  session.SetFreeMemory(12345);
  EXPECT_EQ(crt::FreeMemory(), 12345u);
}

TEST(Sessions, ANestedSessionHasItsOwnScreenAndTheOuterOneComesBack) {
  headless::Session outer;
  crt::Write("outer");
  {
    headless::Session inner;
    EXPECT_EQ(inner.Row(1), std::string(80, ' '));
    crt::Write("in");
  }
  EXPECT_EQ(outer.Row(1).substr(0, 6), "outer ");
  // Leaving the inner scope restores the cursor too: it stands after the five letters of "outer",
  // unmoved by "in".
  EXPECT_EQ(crt::WhereX(), 6);
}

}  // namespace
