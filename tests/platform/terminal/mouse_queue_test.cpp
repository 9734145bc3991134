// The mouse states as the program reads them: a press and a release reported
// together are both seen, in order; moves do not fill the queue.
#include "platform/terminal/mouse_queue.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

TEST(MouseQueueTest, APressAndAReleaseTogetherAreSeenInTurn) {
  MouseQueue q;
  // One read of the terminal: the press and the release of a fast click.
  q.Report(80, 16, 1, 0);
  q.Report(80, 16, 0, 1);
  crt::MouseState s = q.Take();
  EXPECT_EQ(s.buttons, 1);
  EXPECT_EQ(s.x, 80);
  EXPECT_EQ(s.y, 16);
  EXPECT_EQ(q.Take().buttons, 0);
  EXPECT_EQ(q.Take().buttons, 0);  // nothing more: the state stays
}

TEST(MouseQueueTest, APressAndItsReleaseInOneReport) {
  MouseQueue q;
  q.Report(8, 8, 2, 2);
  EXPECT_EQ(q.Take().buttons, 2);
  EXPECT_EQ(q.Take().buttons, 0);
}

TEST(MouseQueueTest, ADoubleClickIsFourStates) {
  MouseQueue q;
  for (int i = 0; i < 2; ++i) {
    q.Report(40, 40, 1, 0);
    q.Report(40, 40, 0, 1);
  }
  const int expected[] = {1, 0, 1, 0};
  for (const int b : expected) EXPECT_EQ(q.Take().buttons, b);
  EXPECT_EQ(q.Waiting(), 0u);
}

TEST(MouseQueueTest, TheReleaseKeepsItsOwnPosition) {
  // Pressed on one cell, dragged, released on another, moved on: the
  // program sees the release where it happened, then the pointer where it is.
  MouseQueue q;
  q.Report(0, 0, 1, 0);
  q.Report(8, 0, 0, 0);
  q.Report(16, 0, 0, 0);
  q.Report(24, 8, 0, 1);
  q.Report(100, 100, 0, 0);
  q.Report(104, 100, 0, 0);
  EXPECT_EQ(q.Newest().x, 104);
  crt::MouseState s = q.Take();
  EXPECT_EQ(s.buttons, 1);
  EXPECT_EQ(s.x, 0);
  s = q.Take();  // the moves while pressed, as one
  EXPECT_EQ(s.buttons, 1);
  EXPECT_EQ(s.x, 16);
  s = q.Take();
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 24);
  EXPECT_EQ(s.y, 8);
  s = q.Take();
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 104);
  EXPECT_EQ(q.Waiting(), 0u);
}

TEST(MouseQueueTest, MovesAloneWaitNot) {
  MouseQueue q;
  for (int x = 0; x < 1000; ++x) q.Report(x, 5, 0, 0);
  EXPECT_EQ(q.Waiting(), 0u);
  EXPECT_EQ(q.Take().x, 999);
}

TEST(MouseQueueTest, AFullQueueLetsTheOldestPassAndEndsAsReported) {
  MouseQueue q;
  static_assert(MouseQueue::kMostWaiting == 64);
  const int clicks = 64;  // twice as many states as room
  for (int i = 0; i < clicks; ++i) {
    q.Report(i, 0, 1, 0);
    q.Report(i, 0, 0, 1);
  }
  q.Report(7, 7, 2, 0);  // the right button held at the end
  EXPECT_EQ(q.Waiting(), MouseQueue::kMostWaiting);
  crt::MouseState s;
  int presses = 0;
  while (q.Waiting() > 0) {
    const int before = s.buttons;
    s = q.Take();
    if ((s.buttons & 1) && !(before & 1)) ++presses;
  }
  // 2 * 64 + 1 states, the newest 64 kept: the release of click 33, clicks
  // 34 to 64 whole (31 presses) and the right press.
  EXPECT_EQ(s.buttons, 2);
  EXPECT_EQ(presses, 31);
}

TEST(MouseQueueTest, APlacedPointerMovesTheCurrentState) {
  MouseQueue q;
  q.MoveTo(152, 96);
  EXPECT_EQ(q.Take().x, 152);
  EXPECT_EQ(q.Take().y, 96);
}

}  // namespace
}  // namespace terminal
