// Saving and restoring screen areas, clipped at the screen edges.
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/headless/headless.h"

namespace {

// Every cell different: character and attribute by position.
void FillPattern() {
  for (int y = 1; y <= crt::kScreenRows; ++y)
    for (int x = 1; x <= crt::kScreenCols; ++x)
      crt::SetCell(x, y, crt::Cell{static_cast<uint8_t>('!' + (x + y) % 90),
                                   static_cast<uint8_t>((x * 7 + y * 13) & 0xFF)});
}

std::vector<crt::Cell> AllCells(const headless::Session& s) {
  std::vector<crt::Cell> out;
  for (int y = 1; y <= crt::kScreenRows; ++y)
    for (int x = 1; x <= crt::kScreenCols; ++x) out.push_back(s.CellAt(x, y));
  return out;
}

void Blank() {
  for (int y = 1; y <= crt::kScreenRows; ++y)
    for (int x = 1; x <= crt::kScreenCols; ++x) crt::SetCell(x, y, crt::Cell{' ', 0x07});
}

}  // namespace

TEST(ScreenRect, RestoreGivesBackExactCharactersAndAttributes) {
  headless::Session s;
  FillPattern();
  const auto before = AllCells(s);
  CellBuffer b;
  SaveRect(b, 5, 3, 20, 9);
  ASSERT_EQ(b.size(), 16u * 7u);
  EXPECT_EQ(b[0], s.CellAt(5, 3));
  EXPECT_EQ(b[16 * 2 + 3], s.CellAt(8, 5));  // row y at (y - y1) * W
  for (int y = 3; y <= 9; ++y)
    for (int x = 5; x <= 20; ++x) crt::SetCell(x, y, crt::Cell{'#', 0x4F});
  RestoreRect(b, 5, 3, 20, 9);
  EXPECT_EQ(AllCells(s), before);
}

TEST(ScreenRect, EmptyAndSingleColumnAreas) {
  headless::Session s;
  FillPattern();
  CellBuffer b;
  SaveRect(b, 3, 9, 10, 8);  // y2 < y1
  EXPECT_TRUE(b.empty());
  const auto before = AllCells(s);
  RestoreRect(b, 3, 9, 10, 8);
  EXPECT_EQ(AllCells(s), before);

  SaveRect(b, 7, 2, 7, 6);
  ASSERT_EQ(b.size(), 5u);
  for (int y = 2; y <= 6; ++y) EXPECT_EQ(b[static_cast<size_t>(y - 2)], s.CellAt(7, y));
}

// An area that reaches past the right and bottom edges (as a message box saves
// one column and one row beyond its frame) touches only cells on the screen.
TEST(ScreenRect, AreasBeyondTheEdgesAreClipped) {
  headless::Session s;
  FillPattern();
  const auto before = AllCells(s);
  CellBuffer b;
  SaveRect(b, 78, 23, 82, 27);
  ASSERT_EQ(b.size(), 25u);
  EXPECT_EQ(b[0], s.CellAt(78, 23));
  EXPECT_EQ(b[2], s.CellAt(80, 23));
  Blank();
  RestoreRect(b, 78, 23, 82, 27);
  for (int y = 1; y <= crt::kScreenRows; ++y)
    for (int x = 1; x <= crt::kScreenCols; ++x) {
      const bool inside = x >= 78 && y >= 23;
      EXPECT_EQ(s.CellAt(x, y), inside ? before[static_cast<size_t>((y - 1) * 80 + x - 1)]
                                       : crt::Cell({' ', 0x07}))
          << x << "," << y;
    }

  // The same at the top-left corner.
  FillPattern();
  const auto again = AllCells(s);
  SaveRect(b, -1, 0, 2, 2);
  Blank();
  RestoreRect(b, -1, 0, 2, 2);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) EXPECT_EQ(s.CellAt(x, y), again[(y - 1) * 80 + x - 1]);
  EXPECT_EQ(s.CellAt(3, 1), crt::Cell({' ', 0x07}));
}
