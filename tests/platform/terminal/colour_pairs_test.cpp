// The colours of screen cells at each terminal depth, and the colour pairs
// defined on first use, taken back when no cell shows them, and never handed
// out twice.
#include "platform/terminal/colour_pairs.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace terminal {
namespace {

TEST(ColourDepthTest, FromTheTerminalsColoursAndPairs) {
  struct Case {
    int colours, pairs;
    ColourDepth depth;
  };
  // xterm, screen, linux: 8 colours, 64 pairs; xterm-16color 16, 256;
  // xterm-256color 256, 65536; vt100 none (curses reports -1 / 0).
  const Case cases[] = {{8, 64, ColourDepth::k8},     {16, 256, ColourDepth::k16},
                        {256, 65536, ColourDepth::k256}, {-1, -1, ColourDepth::kNone},
                        {0, 0, ColourDepth::kNone},   {8, 1, ColourDepth::kNone},
                        {8, 2, ColourDepth::k8}};
  for (const Case& c : cases) EXPECT_EQ(DepthOf(c.colours, c.pairs), c.depth) << c.colours << " " << c.pairs;
}

TEST(CellLookTest, EightColoursShowTheBrightFormsBold) {
  // curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  struct Case {
    int fg, bg;
    short tfg, tbg;
    bool bold;
  };
  const Case cases[] = {{4, 3, 1, 6, false},   // red on cyan (the stage bar's hot letters)
                        {12, 3, 1, 6, true},   // light red on cyan
                        {8, 3, 0, 6, true},    // dark grey on cyan
                        {14, 5, 3, 5, true},   // yellow on magenta
                        {1, 7, 4, 7, false},   // blue on light grey
                        {15, 1, 7, 4, true},   // white on blue
                        {6, 0, 3, 0, false}};  // brown on black
  for (const Case& c : cases) {
    const CellLook look = LookOf(ColourDepth::k8, c.fg, c.bg);
    EXPECT_TRUE(look.coloured);
    EXPECT_EQ(look.fg, c.tfg) << c.fg;
    EXPECT_EQ(look.bg, c.tbg) << c.bg;
    EXPECT_EQ(look.bold, c.bold) << c.fg;
    EXPECT_FALSE(look.reverse);
  }
}

TEST(CellLookTest, SixteenColoursShowTheBrightFormsAsSuch) {
  const CellLook light_red = LookOf(ColourDepth::k16, 12, 3);
  EXPECT_EQ(light_red.fg, 9);
  EXPECT_EQ(light_red.bg, 6);
  EXPECT_FALSE(light_red.bold);
  EXPECT_EQ(LookOf(ColourDepth::k16, 1, 0).fg, 4);
}

TEST(CellLookTest, WithoutColoursReverseAndBold) {
  EXPECT_TRUE(LookOf(ColourDepth::kNone, 0, 7).reverse);   // black on light grey
  EXPECT_FALSE(LookOf(ColourDepth::kNone, 7, 0).reverse);  // light grey on black
  EXPECT_FALSE(LookOf(ColourDepth::kNone, 14, 5).reverse); // yellow (brown + 8) on magenta
  EXPECT_TRUE(LookOf(ColourDepth::kNone, 14, 5).bold);
  EXPECT_FALSE(LookOf(ColourDepth::kNone, 4, 3).reverse);  // red on cyan: red is the higher
  EXPECT_FALSE(LookOf(ColourDepth::kNone, 4, 3).coloured);
}

// What the screen shows: the pair of each cell.
struct Screen {
  std::vector<short> cells;
  void Mark(std::vector<bool>& shown) const {
    for (const short p : cells) shown.at(static_cast<size_t>(p)) = true;
  }
};

TEST(PairTableTest, AllColoursOfAScreenFitSixtyFourPairs) {
  // 8 colours: 64 combinations, 63 pairs (0 is fixed). A screen of 63 of them
  // gets 63 different pairs, each defined once.
  PairTable table(64);
  Screen screen;
  std::set<short> pairs;
  for (short bg = 0; bg < 8; ++bg) {
    for (short fg = 0; fg < 8; ++fg) {
      if (fg == 7 && bg == 7) continue;
      const PairTable::Choice c = table.For(fg, bg, [&](std::vector<bool>& s) { screen.Mark(s); });
      ASSERT_NE(c.pair, 0);
      EXPECT_TRUE(c.define);
      EXPECT_GE(c.pair, 1);
      EXPECT_LE(c.pair, 63);
      pairs.insert(c.pair);
      screen.cells.push_back(c.pair);
      // Asked again: the same pair, not defined again.
      const PairTable::Choice again = table.For(fg, bg, [&](std::vector<bool>& s) { screen.Mark(s); });
      EXPECT_EQ(again.pair, c.pair);
      EXPECT_FALSE(again.define);
    }
  }
  EXPECT_EQ(pairs.size(), 63u);
  // The 64th while all 63 are on the screen: none (drawn without colours).
  const PairTable::Choice none = table.For(7, 7, [&](std::vector<bool>& s) { screen.Mark(s); });
  EXPECT_EQ(none.pair, 0);
  EXPECT_FALSE(none.define);
}

TEST(PairTableTest, PairsNoCellShowsAreTakenBack) {
  PairTable table(4);  // pairs 1..3
  Screen screen;
  auto mark = [&](std::vector<bool>& s) { screen.Mark(s); };
  const short a = table.For(0, 6, mark).pair;
  const short b = table.For(1, 6, mark).pair;
  const short c = table.For(0, 7, mark).pair;
  ASSERT_TRUE(a && b && c);
  screen.cells = {a, c};  // b no longer on the screen
  const PairTable::Choice d = table.For(4, 7, mark);
  EXPECT_EQ(d.pair, b);
  EXPECT_TRUE(d.define);
  // b's old colours are not b any more: asked for, they need a pair anew, and
  // with a, c, d on the screen there is none.
  screen.cells = {a, c, d.pair};
  EXPECT_EQ(table.For(1, 6, mark).pair, 0);
  // The colours still held keep their pairs.
  EXPECT_EQ(table.For(0, 6, mark).pair, a);
  EXPECT_EQ(table.For(4, 7, mark).pair, d.pair);
  // A screen cleared: every pair free again, each handed out once.
  screen.cells.clear();
  std::set<short> again;
  for (short fg = 1; fg <= 3; ++fg) {
    const PairTable::Choice e = table.For(fg, 0, mark);
    ASSERT_NE(e.pair, 0);
    EXPECT_TRUE(e.define);
    again.insert(e.pair);
    screen.cells.push_back(e.pair);
  }
  EXPECT_EQ(again.size(), 3u);
}

TEST(PairTableTest, NoPairsNoColours) {
  PairTable table(1);  // pair 0 only
  EXPECT_EQ(table.Capacity(), 0);
  EXPECT_EQ(table.For(0, 7, [](std::vector<bool>&) {}).pair, 0);
}

}  // namespace
}  // namespace terminal
