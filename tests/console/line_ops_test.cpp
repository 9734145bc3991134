// The line operations every dialog uses: erasing lines, red and flashing
// text, "press any key".
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/headless/headless.h"

namespace {

constexpr uint8_t kBlackOnGrey = 0x70;
constexpr uint8_t kRedOnGrey = 0x74;

std::string Trimmed(const std::string& row) {
  const size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

bool RowHasAttr(const headless::Session& s, int row, uint8_t attr) {
  for (int x = 1; x <= crt::kScreenCols; ++x)
    if (s.CellAt(x, row).attr == attr) return true;
  return false;
}

class LineOps : public ::testing::Test {
 protected:
  void SetUp() override {
    crt::SetTextAttr(kBlackOnGrey);
    crt::ClrScr();
  }
  headless::Session s;
};

}  // namespace

TEST_F(LineOps, WriteRedKeepsBackgroundAndClearsBlink) {
  crt::SetTextAttr(0x9F);  // blinking white on blue
  WriteRed("ab");
  EXPECT_EQ(s.CellAt(1, 1).attr, 0x14);
  EXPECT_EQ(crt::TextAttr(), 0x9F);
}

TEST_F(LineOps, EraseLinesDeletesLinesAndClearsTheCursorLine) {
  for (int y = 1; y <= 6; ++y) {
    crt::GotoXY(1, y);
    crt::Write("line " + std::to_string(y));
  }
  crt::GotoXY(4, 5);
  EraseLines(3, 2);  // deletes lines 5 and 4, then clears line 3 from column 3
  EXPECT_EQ(Trimmed(s.Row(3)), "li");
  EXPECT_EQ(Trimmed(s.Row(4)), "line 6");
  EXPECT_EQ(crt::WhereX(), 3);
  EXPECT_EQ(crt::WhereY(), 3);

  crt::GotoXY(5, 1);
  EraseLines(1, 0);  // only clears the cursor line
  EXPECT_EQ(Trimmed(s.Row(1)), "");
  EXPECT_EQ(Trimmed(s.Row(2)), "line 2");

  crt::GotoXY(1, 1);
  EraseLines(1, 1);  // a move to line 0 is ignored
  EXPECT_EQ(Trimmed(s.Row(1)), "");
  EXPECT_EQ(crt::WhereY(), 1);
}

TEST_F(LineOps, FlashWriteEndsInThePreviousColourOnTheSameLine) {
  crt::GotoXY(1, 10);
  crt::Write("x");
  crt::GotoXY(1, 11);
  crt::Write("below");
  crt::GotoXY(1, 10);
  const uint64_t t0 = s.NowMs();
  const std::string text(79, 'a');
  FlashWrite(text);  // L = 0: only its own line is rewritten
  EXPECT_EQ(s.NowMs() - t0, 400u);
  EXPECT_EQ(s.Row(10), text + " ");
  EXPECT_EQ(Trimmed(s.Row(11)), "below");
  EXPECT_FALSE(RowHasAttr(s, 10, kRedOnGrey));
  EXPECT_EQ(crt::TextAttr(), kBlackOnGrey);
  EXPECT_EQ(crt::WhereX(), 80);
  EXPECT_EQ(crt::WhereY(), 10);
}

TEST_F(LineOps, FlashWriteOfAWrappedTextErasesTheLinesItReached) {
  crt::GotoXY(1, 10);
  const std::string full(80, 'b');
  FlashWrite(full);  // the cursor wrapped to line 11: L = 1
  EXPECT_EQ(s.Row(10), full);
  EXPECT_FALSE(RowHasAttr(s, 10, kRedOnGrey));
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 11);

  crt::ClrScr();
  crt::GotoXY(1, 5);
  crt::Write("prompt: ");
  crt::GotoXY(11, 5);
  // From column 11 the red text reaches line 6 (L = 1); the rewrite starts at
  // column 1 of the line where it began: 80 on line 5, 20 on line 6.
  const std::string longer(100, 'c');
  FlashWrite(longer);
  EXPECT_EQ(s.Row(5), std::string(80, 'c'));
  EXPECT_EQ(Trimmed(s.Row(6)), std::string(20, 'c'));
  EXPECT_FALSE(RowHasAttr(s, 5, kRedOnGrey));
  EXPECT_FALSE(RowHasAttr(s, 6, kRedOnGrey));
  EXPECT_EQ(crt::WhereY(), 6);
}

TEST_F(LineOps, FlashWriteLnEndsWithALineEnd) {
  crt::GotoXY(1, 3);
  FlashWriteLn("note");
  EXPECT_EQ(Trimmed(s.Row(3)), "note");
  EXPECT_FALSE(RowHasAttr(s, 3, kRedOnGrey));
  EXPECT_EQ(Trimmed(s.Row(4)), "");
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 4);
}

TEST_F(LineOps, PressAnyKeyDiscardsEarlierKeysAndClearsItsLine) {
  crt::GotoXY(1, 7);
  crt::Write("result");
  bool prompt_red = false;
  s.Text("ab").Wait(10).KeyWhen(
      [&] {
        prompt_red = s.Row(7).find("result  Press any key...") == 0 &&
                     s.CellAt(9, 7).attr == kRedOnGrey;
        return true;
      },
      'c');
  PressAnyKey();
  EXPECT_TRUE(prompt_red);
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_EQ(Trimmed(s.Row(7)), "");
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::TextAttr(), kBlackOnGrey);
}

TEST_F(LineOps, PressAnyKeyEndsOnAClick) {
  s.MouseButtons(2).Wait(30).MouseButtons(0);
  PressAnyKey();
  EXPECT_TRUE(s.ScriptDone());
}
