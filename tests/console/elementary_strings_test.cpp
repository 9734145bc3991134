// Splitting a ";"-separated list into the lines or options of a box, and the
// box geometry that follows from them.
#include <gtest/gtest.h>

#include "console/message_box_parts.h"

using msgbox::ComputeGeometry;
using msgbox::SplitElementary;
using Items = std::vector<std::string>;

TEST(SplitElementary, Pieces) {
  const struct {
    const char* list;
    Items items;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a;b;", {"a", "b"}},
      {";a", {"", "a"}},
      {"a;;b", {"a", "", "b"}},
      {";", {""}},
      {"No;Yes", {"No", "Yes"}},
      {"1;2;3;4;5;6;7;8;9;10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"1;2;3;4;5;6;7;8;9;10;", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitElementary(c.list), c.items) << c.list;
}

TEST(SplitElementary, TooManyPiecesGiveOneErrorLine) {
  EXPECT_EQ(SplitElementary("1;2;3;4;5;6;7;8;9;10;11"),
            Items{"Error!: Starting string containes too many elementary strings"});
}

TEST(SplitElementary, PieceLongerThan76IsReplaced) {
  const std::string p76(76, 'x'), p77(77, 'y');
  EXPECT_EQ(SplitElementary(p76 + ";" + p77),
            (Items{p76, "Error!!!: This elementary string is too long. Max. length of it is 76"}));
}

// Inner left X = 38 - (W - 5) div 2, top Y = 12 - (H - 1) div 2, truncating
// toward zero; W = longest item + 2, H = lines + options + 1.
TEST(BoxGeometry, CentredOnColumn40Row12) {
  const struct {
    Items text, options;
    int left, top, width, height;
  } cases[] = {
      {{"Hello"}, {"No", "Yes"}, 37, 11, 7, 4},
      {{}, {"OK"}, 38, 12, 4, 2},         // (4 - 5) div 2 = 0
      {{}, {}, 39, 12, 2, 1},             // (2 - 5) div 2 = -1
      {{std::string(76, 'x')}, {"a"}, 2, 11, 78, 3},
      {Items(10, "t"), Items(10, "o"), 39, 2, 3, 21},
  };
  for (const auto& c : cases) {
    const auto g = ComputeGeometry(c.text, c.options);
    EXPECT_EQ(g.left, c.left);
    EXPECT_EQ(g.top, c.top);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
  }
}
