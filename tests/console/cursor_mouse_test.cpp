// Cursor shapes, the mouse button state and the double click.
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/headless/headless.h"

namespace {

// Start and end as one pair, so a single expectation compares the whole shape.
std::pair<int, int> Shape() {
  int a, b;
  GetCursorShape(a, b);
  return {a, b};
}

}  // namespace

TEST(CursorControl, ModesSetTheirShapes) {
  headless::Session s;
  CursorShape saved;
  SetCursorShape(2, 9);
  // Mode 0 stores the current shape in its argument. Modes 2 to 4 must leave that argument alone,
  // because mode 1 later restores (2, 9) from it.
  CursorControl(0, saved);
  EXPECT_EQ(saved.start, 2);
  EXPECT_EQ(saved.end, 9);
  CursorControl(2, saved);
  EXPECT_EQ(Shape(), std::make_pair(32, 0));
  CursorControl(3, saved);
  EXPECT_EQ(Shape(), std::make_pair(1, 32));
  CursorControl(4, saved);
  EXPECT_EQ(Shape(), std::make_pair(6, 7));  // colour text memory
  CursorControl(1, saved);
  EXPECT_EQ(Shape(), std::make_pair(2, 9));
  CursorControl(9, saved);
  EXPECT_EQ(Shape(), std::make_pair(2, 9));
}

TEST(CursorControl, RestoreOfNothingSavedLeavesTheCursor) {
  headless::Session s;
  SetCursorShape(3, 4);
  CursorShape nothing;  // (-1, -1)
  CursorControl(1, nothing);
  EXPECT_EQ(Shape(), std::make_pair(3, 4));
}

// Saving comes before anything resets the shape, so the caller's shape is
// what comes back.
TEST(CursorControl, DetectVideoSavesTheCallersShapeUnchanged) {
  headless::Session s;
  SetCursorShape(0, 13);
  DetectVideo();
  EXPECT_EQ(SavedCursorShape.start, 0);
  EXPECT_EQ(SavedCursorShape.end, 13);
  // Moves the shape away from (0, 13) first; otherwise the last check would pass even if mode 1
  // did nothing.
  CursorControl(2, SavedCursorShape);
  CursorControl(1, SavedCursorShape);
  EXPECT_EQ(Shape(), std::make_pair(0, 13));
}

TEST(Mouse, ButtonStates) {
  headless::Session s;
  // Three queued states, taken one per read: 4 is reported as button 3, then 1, then 2. The last
  // query finds the queue empty and still sees state 2.
  s.MouseButtons(4).MouseButtons(1).MouseButtons(2);
  int x, y, b;
  ReadMouse(x, y, b);
  EXPECT_EQ(b, 3);  // the middle button alone
  ReadMouse(x, y, b);
  EXPECT_EQ(b, 1);
  EXPECT_TRUE(MouseButtonDown(2));
  EXPECT_FALSE(MouseButtonDown(1));
}

TEST(Mouse, InitConsolePutsThePointerOnColumn20Row13) {
  headless::Session s;
  InitConsole();
  int x, y, b;
  ReadMouse(x, y, b);
  // Zero-based pixels: with cells of 8 by 8, 152 / 8 + 1 = 20 and 96 / 8 + 1 = 13.
  EXPECT_EQ(x, 152);
  EXPECT_EQ(y, 96);
  EXPECT_EQ(x / MouseCellWidth + 1, 20);
  EXPECT_EQ(y / MouseCellHeight + 1, 13);
  EXPECT_FALSE(GraphicsActive);
}

TEST(MouseDoubleClick, FalseAtOnceWithoutAButtonDown) {
  headless::Session s;
  const uint64_t t0 = s.NowMs();
  EXPECT_FALSE(MouseDoubleClick());
  // The session clock has not moved, so the call returned without waiting for a press.
  EXPECT_EQ(s.NowMs(), t0);
}

TEST(MouseDoubleClick, TwoQuickClicksCount) {
  headless::Session s;
  s.MouseButtons(1);
  int x, y, b;
  ReadMouse(x, y, b);  // the first press is down when the poll starts
  // Counted from here, the release comes at 50 ms, the second press at 150 and its release at 200.
  s.Wait(50).MouseButtons(0).Wait(100).MouseButtons(1).Wait(50).MouseButtons(0).Wait(500);
  EXPECT_TRUE(MouseDoubleClick());
}

TEST(MouseDoubleClick, ASecondPressAfterTheDeadlineDoesNotCount) {
  headless::Session s;
  s.MouseButtons(1);
  int x, y, b;
  ReadMouse(x, y, b);
  // Here the second press comes at 650 ms instead of 150, so the two tests bracket the deadline
  // without fixing its exact value.
  s.Wait(50).MouseButtons(0).Wait(600).MouseButtons(1).MouseButtons(0).Wait(100);
  EXPECT_FALSE(MouseDoubleClick());
}
