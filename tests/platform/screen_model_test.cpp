// The text screen: writing, wrapping and scrolling inside a window, line
// operations, direct cell access, the cursor and the attribute.
#include <gtest/gtest.h>

#include "platform/crt.h"
#include "platform/headless/headless.h"

namespace {

// Drives the crt calls against a headless session and compares the resulting cells, cursor and
// attribute. Two coordinate systems meet here: crt::GotoXY, WhereX and WhereY count from 1 inside
// the current window, while SetCell, CellAt and Row count from 1 on the whole 80 x 25 screen.
// Strings from Row are indexed from 0, so screen column 10 is substr(9). Window, attribute and
// cursor carry over from one call to the next within a test, so the order of the calls matters.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(ScreenModel, FreshSessionIsBlankWithCursorHome) {
  headless::Session session;
  EXPECT_EQ(session.Row(1), std::string(80, ' '));
  EXPECT_EQ(session.CellAt(80, 25), (crt::Cell{' ', 0x07}));
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 1);
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  EXPECT_EQ(x1 * 1000 + y1 * 100 + x2 * 10 + y2, 1000 + 100 + 800 + 25);
}

TEST(ScreenModel, WriteUsesTheCurrentAttribute) {
  headless::Session session;
  crt::SetTextAttr(0x1E);
  crt::Write("ab");
  EXPECT_EQ(session.CellAt(1, 1), (crt::Cell{'a', 0x1E}));
  EXPECT_EQ(session.CellAt(2, 1), (crt::Cell{'b', 0x1E}));
  EXPECT_EQ(crt::WhereX(), 3);
}

TEST(ScreenModel, TextColorAndBackgroundKeepTheOtherHalf) {
  headless::Session session;
  crt::SetTextAttr(0x70);
  crt::TextColor(4);
  EXPECT_EQ(crt::TextAttr(), 0x74);
  // 14 + 128 is 0x8E: the low four bits become E and the 128 sets bit 7, while the background 7
  // stays, which gives 0xFE.
  crt::TextColor(14 + 128);
  EXPECT_EQ(crt::TextAttr(), 0xFE);
  // Only bits 4 to 6 are replaced, so bit 7 and the foreground E survive: 0xFE becomes 0x9E.
  crt::TextBackground(1);
  EXPECT_EQ(crt::TextAttr(), 0x9E);
  crt::NormVideo();
  EXPECT_EQ(crt::TextAttr(), 0x07);
}

TEST(ScreenModel, WritingTheLastColumnWrapsAtOnce) {
  headless::Session session;
  // The 80th character already moves the cursor to the next row; it does not wait in column 80 for
  // another character.
  crt::Write(std::string(80, 'x'));
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 2);
  crt::Write("y");
  EXPECT_EQ(session.CellAt(1, 2).ch, 'y');
}

TEST(ScreenModel, WrapAndScrollStayInsideTheWindow) {
  headless::Session session;
  // Column 1 gets a different letter on each row, A to Y, so that a scroll reaching outside the
  // window would show.
  for (int y = 1; y <= 25; ++y) crt::SetCell(1, y, crt::Cell{static_cast<uint8_t>('A' + y - 1), 0x07});
  crt::SetCell(30, 5, crt::Cell{'#', 0x07});
  crt::Window(10, 3, 14, 5);  // 5 columns, 3 rows
  EXPECT_EQ(crt::WhereX(), 1);
  crt::SetTextAttr(0x17);
  // The 15th character fills the last row and wraps at once, which scrolls "abcde" out; "p" then
  // lands in column 1 of the fresh row.
  crt::Write("abcdefghijklmnop");  // 16 chars: three full rows, then one scroll
  EXPECT_EQ(Trim(session.Row(3).substr(9, 5)), "fghij");
  EXPECT_EQ(Trim(session.Row(4).substr(9, 5)), "klmno");
  EXPECT_EQ(session.Row(5).substr(9, 5), "p    ");
  EXPECT_EQ(session.CellAt(11, 5).attr, 0x17);  // the new line is blank in the attribute
  // Outside the window nothing moved.
  EXPECT_EQ(session.CellAt(1, 3).ch, 'C');
  EXPECT_EQ(session.CellAt(30, 5).ch, '#');
  EXPECT_EQ(session.Row(2).substr(9, 5), "     ");
  EXPECT_EQ(session.Row(6).substr(9, 5), "     ");
  EXPECT_EQ(crt::WhereX(), 2);
  EXPECT_EQ(crt::WhereY(), 3);
}

TEST(ScreenModel, ControlCharacters) {
  headless::Session session;
  // The carriage return only moves the cursor to column 1; "bc" stays until it is overwritten.
  crt::Write("abc\rX");
  EXPECT_EQ(Trim(session.Row(1)), "Xbc");
  crt::Write("\n");  // line feed keeps the column
  EXPECT_EQ(crt::WhereX(), 2);
  EXPECT_EQ(crt::WhereY(), 2);
  // The cursor is in column 2, so the first backspace reaches column 1 and the other two have no
  // effect.
  crt::Write("\b\b\bZ");  // not past column 1
  EXPECT_EQ(session.CellAt(1, 2).ch, 'Z');
  crt::WriteLn("q");
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 3);
  crt::Write("\a");  // beeps, writes nothing
  EXPECT_EQ(session.CellAt(1, 3).ch, ' ');
  crt::Write("\xF1");  // code page 437 plus-minus is stored as is
  EXPECT_EQ(session.CellAt(1, 3).ch, 0xF1);
}

TEST(ScreenModel, LineFeedOnTheLastRowScrollsTheScreen) {
  headless::Session session;
  crt::GotoXY(1, 1);
  crt::Write("top");
  crt::GotoXY(1, 25);
  // The line feed on row 25 moves everything up by one: "bottom" goes to row 24 and "top" leaves
  // the screen.
  crt::Write("bottom\r\n");
  EXPECT_EQ(Trim(session.Row(24)), "bottom");
  EXPECT_EQ(Trim(session.Row(25)), "");
  EXPECT_EQ(Trim(session.Row(1)), "");
  EXPECT_EQ(crt::WhereY(), 25);
}

TEST(ScreenModel, DelLineAndInsLineMoveOnlyTheWindowBelowTheCursor) {
  headless::Session session;
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) crt::SetCell(x, y, crt::Cell{static_cast<uint8_t>('a' + y - 1), 0x07});
  crt::Window(1, 2, 40, 6);
  crt::GotoXY(3, 2);  // screen row 3
  crt::SetTextAttr(0x20);
  // Row 3 held 'c'. Rows 4 to 6 (d, e, f) move up by one inside columns 1 to 40, and row 6 is
  // filled with blanks in attribute 0x20.
  crt::DelLine();
  EXPECT_EQ(session.Row(2).substr(0, 40), std::string(40, 'b'));
  EXPECT_EQ(session.Row(3).substr(0, 40), std::string(40, 'd'));
  EXPECT_EQ(session.Row(5).substr(0, 40), std::string(40, 'f'));
  EXPECT_EQ(session.Row(6).substr(0, 40), std::string(40, ' '));
  EXPECT_EQ(session.CellAt(1, 6).attr, 0x20);
  EXPECT_EQ(session.Row(3).substr(40), std::string(40, 'c'));  // right of the window
  EXPECT_EQ(session.Row(7), std::string(80, 'g'));
  EXPECT_EQ(crt::WhereX(), 3);
  // The reverse move: d, e and f go down again, the blank row 6 is pushed out of the window, and
  // row 3 becomes blank. The deleted 'c' does not come back.
  crt::InsLine();
  EXPECT_EQ(session.Row(3).substr(0, 40), std::string(40, ' '));
  EXPECT_EQ(session.Row(4).substr(0, 40), std::string(40, 'd'));
  EXPECT_EQ(session.Row(6).substr(0, 40), std::string(40, 'f'));
  EXPECT_EQ(session.Row(7), std::string(80, 'g'));
}

TEST(ScreenModel, ClrScrAndClrEolClearInTheAttribute) {
  headless::Session session;
  crt::Write(std::string(80 * 3, 'z'));
  crt::Window(5, 2, 10, 3);
  crt::SetTextAttr(0x30);
  // Window column 3 is screen column 5 + 3 - 1 = 7, so ClrEol blanks columns 7 to 10 and stops at
  // the window's right edge.
  crt::GotoXY(3, 1);
  crt::ClrEol();
  EXPECT_EQ(session.Row(2).substr(0, 12), "zzzzzz    zz");
  EXPECT_EQ(session.CellAt(7, 2), (crt::Cell{' ', 0x30}));
  crt::ClrScr();
  EXPECT_EQ(session.Row(3).substr(0, 12), "zzzz      zz");
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 1);
}

TEST(ScreenModel, WindowAndGotoXYIgnoreBadCoordinates) {
  headless::Session session;
  crt::Window(10, 10, 20, 12);
  // Left edge 0, right edge 81 and left beyond right are each refused as a whole; the window set
  // before stays in force, with nothing clamped.
  crt::Window(0, 1, 80, 25);
  crt::Window(1, 1, 81, 25);
  crt::Window(20, 1, 10, 25);
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y2, 12);
  // The window is 11 columns by 3 rows, so column 12, row 4 and column 0 each lie just outside and
  // leave the cursor at home. Column 11, row 3 below is the last valid position.
  crt::GotoXY(12, 1);
  crt::GotoXY(5, 4);
  crt::GotoXY(0, 1);
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 1);
  crt::GotoXY(11, 3);
  EXPECT_EQ(crt::WhereX(), 11);
  EXPECT_EQ(crt::WhereY(), 3);
}

TEST(ScreenModel, CellsOutsideTheScreenAreIgnored) {
  headless::Session session;
  crt::SetCell(0, 1, crt::Cell{'x', 0x4F});
  crt::SetCell(81, 1, crt::Cell{'x', 0x4F});
  crt::SetCell(1, 26, crt::Cell{'x', 0x4F});
  // The whole screen is searched, because a write to column 81 could otherwise turn up unnoticed
  // at the start of the next row.
  EXPECT_EQ(session.ScreenText().find('x'), std::string::npos);
  EXPECT_EQ(crt::GetCell(0, 0), crt::Cell{});
  crt::SetCell(80, 25, crt::Cell{'x', 0x4F});
  EXPECT_EQ(crt::GetCell(80, 25), (crt::Cell{'x', 0x4F}));
}

TEST(ScreenModel, CursorShapeIsKept) {
  headless::Session session;
  int start, end;
  crt::GetCursorShape(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  // The pair is kept as given, even with a start greater than the end.
  crt::SetCursorShape(32, 0);
  crt::GetCursorShape(start, end);
  EXPECT_EQ(start, 32);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(crt::VideoMode(), 3);
}

// The count goes 0, 1, 1, 0, -1, 0: a second show adds nothing, but each hide counts, so after
// nested hides one show may not be enough to bring the pointer back.
TEST(ScreenModel, MousePointerCountNestsHidesButNeverCountsAboveOne) {
  headless::Session session;
  EXPECT_EQ(session.MouseShowCount(), 0);
  crt::ShowMousePointer();
  crt::ShowMousePointer();
  EXPECT_EQ(session.MouseShowCount(), 1);
  crt::HideMousePointer();
  crt::HideMousePointer();
  EXPECT_EQ(session.MouseShowCount(), -1);
  crt::ShowMousePointer();
  EXPECT_EQ(session.MouseShowCount(), 0);
}

}  // namespace
