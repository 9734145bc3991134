// ProgressTick: the turning digit at the cursor and the stop request.
#include <gtest/gtest.h>

#include "matrix/progress.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "stages/screen_reports.h"

namespace {

class ProgressTickTest : public testing::Test {
 protected:
  void SetUp() override {
    ProgressDigit = 0;
    StopRequest = false;
    crt::GotoXY(40, 12);
  }
  ScreenReports screen_reports;
  headless::Session session;
};

TEST_F(ProgressTickTest, DigitTurnsAtTheCursor) {
  const char want[] = "012345678901";
  for (int t = 0; t < 12; ++t) {
    ProgressTick();
    EXPECT_EQ(session.CellAt(40, 12).ch, want[t]) << t;
    EXPECT_EQ(crt::WhereX(), 40);
    EXPECT_EQ(crt::WhereY(), 12);
  }
  EXPECT_EQ(ProgressDigit, 2);
  EXPECT_EQ(session.Row(12).substr(38, 4), " 1  ");  // nothing beside the digit
  EXPECT_FALSE(StopRequest);
}

TEST_F(ProgressTickTest, DigitAtTheLastColumnKeepsTheCursor) {
  crt::GotoXY(80, 3);
  ProgressTick();
  EXPECT_EQ(session.CellAt(80, 3).ch, '0');
  EXPECT_EQ(crt::WhereX(), 80);
  EXPECT_EQ(crt::WhereY(), 3);
}

TEST_F(ProgressTickTest, ControlKeysAskToStop) {
  struct Case {
    const char* name;
    void (*press)(headless::Session&);
  };
  const Case cases[] = {
      {"Space", [](headless::Session& s) { s.Key(' '); }},
      {"Esc", [](headless::Session& s) { s.Esc(); }},
      {"Enter", [](headless::Session& s) { s.Enter(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StopRequest = false;
    c.press(session);
    ProgressTick();
    EXPECT_TRUE(StopRequest);
    EXPECT_TRUE(session.ScriptDone());
  }
}

TEST_F(ProgressTickTest, ALetterIsConsumedWithoutEffect) {
  session.Text("a!");
  ProgressTick();
  EXPECT_FALSE(StopRequest);
  ProgressTick();
  EXPECT_FALSE(StopRequest);  // '!' is code 33
  EXPECT_TRUE(session.ScriptDone());
  ProgressTick();  // no key waiting: nothing read
  EXPECT_FALSE(StopRequest);
}

TEST_F(ProgressTickTest, ExtendedKeyIsConsumedWhole) {
  session.Ext(crt::keys::kUp).Text("a");
  ProgressTick();
  EXPECT_TRUE(StopRequest);  // code 0
  StopRequest = false;
  ProgressTick();  // takes "a", not the scan code of the arrow
  EXPECT_FALSE(StopRequest);
  EXPECT_TRUE(session.ScriptDone());
}

// A batch of ticks ends as as many single ticks: the digit, the cursor, the
// count, and one key taken per tick at most.
TEST_F(ProgressTickTest, ABatchOfTicksEndsAsSingleTicks) {
  for (int count : {1, 3, 10, 27}) {
    SCOPED_TRACE(count);
    ProgressDigit = 4;
    const uint64_t before = ProgressTickCount;
    ProgressTicks(count);
    const char want = static_cast<char>('0' + (4 + count - 1) % 10);
    EXPECT_EQ(session.CellAt(40, 12).ch, want);
    EXPECT_EQ(ProgressDigit, (4 + count) % 10);
    EXPECT_EQ(ProgressTickCount - before, static_cast<uint64_t>(count));
    EXPECT_EQ(crt::WhereX(), 40);
  }
  session.Text("ab c");
  ProgressTicks(2);
  EXPECT_FALSE(StopRequest);
  EXPECT_FALSE(session.ScriptDone());  // "b" and the rest still wait
  ProgressTicks(5);
  EXPECT_TRUE(StopRequest);  // Space
  EXPECT_TRUE(session.ScriptDone());
}

// Ticks already shown by work that is done again are not shown twice.
TEST_F(ProgressTickTest, TicksShownAlreadyAreSkipped) {
  const uint64_t before = ProgressTickCount;
  {
    ProgressTicksShown shown(5);
    for (int t = 0; t < 3; ++t) ProgressTick();
    ProgressTicks(4);
  }
  EXPECT_EQ(ProgressTickCount - before, 2u);
  EXPECT_EQ(ProgressDigit, 2);
  ProgressTick();  // the skipping ended with its scope
  EXPECT_EQ(ProgressTickCount - before, 3u);
}

}  // namespace
