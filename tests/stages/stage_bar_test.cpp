// The stage bar: its drawing, the highlight, and the choice by key and click.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/headless/headless.h"
#include "stages/stage_bar.h"

namespace {

using crt::keys::kLeft;
using crt::keys::kRight;

// Scripts keys and clicks into a headless session, calls SelectStage, and compares the stage
// returned, the cells of screen row 1 and the tones sounded. Input is queued before the call,
// because SelectStage reads it from the script until something makes a choice. StageCursor, the
// highlighted stage, is shared between calls: the fixture sets it to 1, and a second call in the
// same test starts from where the first left it. The table tests use no session and check only the
// lookups by column and by key.
constexpr uint8_t kBlackOnCyan = 0x30, kRedOnCyan = 0x34, kGreyOnCyan = 0x38,
                  kLightRedOnCyan = 0x3C;

// The fresh mark of 7 is needed besides the valid marks, since without it stages 8 to 12 stay
// closed.
StageFlags AllOpen() {
  StageFlags f;
  for (int k = 1; k <= 7; ++k) f.valid[static_cast<size_t>(k)] = true;
  f.fresh[7] = true;
  return f;
}

class StageBarTest : public ::testing::Test {
 protected:
  // StageCursor outlives a test, so it is reset here. The window starts at row 2 and leaves out
  // row 1, where the bar is drawn.
  void SetUp() override {
    StageCursor = 1;
    crt::SetTextAttr(0x70);
    crt::Window(1, 2, 80, 25);
    crt::ClrScr();
    crt::GotoXY(5, 7);
  }
  // Runs the checks while SelectStage is still waiting for this key, so they see the highlight and
  // the cursor on the bar.
  void Then(uint8_t key, std::function<void()> look) { s.KeyAfterLook(std::move(look), key); }
  // Gives the attributes as decimal numbers, each followed by a space, in the same form as Repeat:
  // two cells of 0x34 become "52 52 ".
  std::string Attrs(int col, int len) const {
    std::string out;
    for (int x = col; x < col + len; ++x) out += std::to_string(s.CellAt(x, 1).attr) + " ";
    return out;
  }
  static std::string Repeat(uint8_t attr, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += std::to_string(attr) + " ";
    return out;
  }
  headless::Session s;
};

}  // namespace

TEST(StageBarTable, ClickColumns) {
  // The ranges of each stage, and column 80 for none.
  const int first[] = {0, 1, 7, 13, 21, 27, 34, 40, 44, 51, 59, 64, 68, 73, 78, 80};
  // A range ends just before the next stage's first column, so the final 80 closes stage 14 at
  // column 79. Index 0 is only filler.
  for (int stage = 1; stage <= 14; ++stage)
    for (int col = first[stage]; col < first[stage + 1]; ++col)
      EXPECT_EQ(StageAtColumn(col), stage) << col;
  EXPECT_EQ(StageAtColumn(80), 0);
  EXPECT_EQ(StageAtColumn(0), 0);
  EXPECT_EQ(StageAtColumn(81), 0);
  // Every name lies within its own range.
  for (int stage = 1; stage <= 14; ++stage) {
    const StageBarEntry& e = kStageBar[static_cast<size_t>(stage)];
    const int last = e.first_column + static_cast<int>(std::string(e.name).size()) - 1;
    EXPECT_EQ(StageAtColumn(e.first_column), stage);
    EXPECT_EQ(StageAtColumn(last), stage);
  }
}

TEST(StageBarTable, HotKeysInEitherCase) {
  // The letter at index i belongs to stage i + 1, so J at index 8 selects stage 9.
  const std::string keys = "BFPEWIRAJGOLQ!";
  for (int i = 0; i < 14; ++i) {
    const uint8_t upper = static_cast<uint8_t>(keys[static_cast<size_t>(i)]);
    EXPECT_EQ(StageForKey(upper), i + 1) << keys[i];
    if (upper >= 'A' && upper <= 'Z') {
      EXPECT_EQ(StageForKey(static_cast<uint8_t>(upper + 32)), i + 1) << keys[i];
    }
  }
  EXPECT_EQ(StageForKey('1'), kStageInfo);
  for (uint8_t other : std::initializer_list<uint8_t>{'X', 'x', 'K', 'S', 'T', 'U', 'N', '2', '0', ' ', '\t', 27, 0x8E})
    EXPECT_EQ(StageForKey(other), 0) << int(other);
}

TEST_F(StageBarTest, DrawsEnabledDimmedAndHighlightedStages) {
  Then('q', [&] {
    EXPECT_EQ(s.Row(1), " Base  Func  Points  Errs  Which  Init  Run Params AdjPnts GInf Opt Plot Quit ! ");
    EXPECT_EQ(s.CellAt(1, 1).attr & 0xF0, 0x30);
    EXPECT_EQ(s.CellAt(80, 1).attr & 0xF0, 0x30);
    EXPECT_EQ(Attrs(2, 4), std::to_string(kLightRedOnCyan) + " " + Repeat(kRedOnCyan, 3));
    // Stages 2 to 12 are closed here. Three cells are compared because the shortest names, Run and
    // Opt, have three letters.
    for (int col : {8, 14, 22, 28, 35, 41, 45, 52, 60, 65, 69})
      EXPECT_EQ(Attrs(col, 3), Repeat(kGreyOnCyan, 3)) << col;
    EXPECT_EQ(Attrs(74, 4), std::to_string(kRedOnCyan) + " " + Repeat(kBlackOnCyan, 3));
    EXPECT_EQ(Attrs(79, 1), Repeat(kRedOnCyan, 1));
    EXPECT_EQ(crt::WhereX(), 2);  // the cursor rests on the hot letter
    EXPECT_EQ(crt::WhereY(), 1);
  });
  EXPECT_EQ(SelectStage(StageFlags{}), kStageQuit);
  EXPECT_EQ(StageCursor, kStageQuit);
}

TEST_F(StageBarTest, HotLettersAfterAGoodRun) {
  Then('q', [&] {
    // The hot letter need not come first: P already belongs to Points and A to Params, so Params
    // marks its second letter, AdjPnts its third and Plot its second.
    EXPECT_EQ(Attrs(45, 6), Repeat(kBlackOnCyan, 1) + Repeat(kRedOnCyan, 1) + Repeat(kBlackOnCyan, 4));
    EXPECT_EQ(Attrs(52, 3), Repeat(kBlackOnCyan, 2) + Repeat(kRedOnCyan, 1));
    EXPECT_EQ(Attrs(69, 2), Repeat(kBlackOnCyan, 1) + Repeat(kRedOnCyan, 1));
  });
  EXPECT_EQ(SelectStage(AllOpen()), kStageQuit);
  const std::string keys = "bfpewirajgolq!1BFPEWIRAJGOLQ";
  const int stages[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14,
                        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  for (size_t i = 0; i < keys.size(); ++i) {
    s.Key(static_cast<uint8_t>(keys[i]));
    EXPECT_EQ(SelectStage(AllOpen()), stages[i]) << keys[i];
  }
}

TEST_F(StageBarTest, OtherKeysAreIgnored) {
  s.Text("xk2 ").Ext(crt::keys::kF1).Ext(crt::keys::kUp).Key(27).Key('r');
  EXPECT_EQ(SelectStage(AllOpen()), kStageRun);
  EXPECT_TRUE(s.Tones().empty());
}

TEST_F(StageBarTest, LeftFromBaseHighlightsInfoAndRightWrapsBack) {
  s.Ext(kLeft);
  Then('\r', [&] {
    EXPECT_EQ(StageCursor, kStageInfo);
    EXPECT_EQ(Attrs(79, 1), Repeat(kLightRedOnCyan, 1));
    EXPECT_EQ(Attrs(2, 4), Repeat(kRedOnCyan, 1) + Repeat(kBlackOnCyan, 3));
  });
  EXPECT_EQ(SelectStage(StageFlags{}), kStageInfo);
  // The second call starts with the highlight on stage 14, where the first one ended.
  s.Ext(kRight).Enter();
  EXPECT_EQ(SelectStage(StageFlags{}), kStageBase);
}

TEST_F(StageBarTest, DimmedChoicesSoundATone) {
  // Enter on the dimmed "Func", its hot letter, and a click on "Plot".
  s.Ext(kRight);
  Then('\r', [&] {
    EXPECT_EQ(StageCursor, kStageFunc);
    EXPECT_EQ(Attrs(8, 4), Repeat(kGreyOnCyan, 4));  // a dimmed stage is not redrawn
    EXPECT_EQ(Attrs(2, 4), Repeat(kRedOnCyan, 1) + Repeat(kBlackOnCyan, 3));
    EXPECT_EQ(crt::WhereX(), 8);
  });
  // Column 70 lies in Plot's range, 68 to 72. With the Enter above that makes three refused
  // choices; none ends the call, and only 'b' does.
  s.Key('f').Click(70, 1).Key('b');
  EXPECT_EQ(SelectStage(StageFlags{}), kStageBase);
  ASSERT_EQ(s.Tones().size(), 3u);
  for (const auto& t : s.Tones()) {
    EXPECT_EQ(t.hz, 500);
    EXPECT_EQ(t.ms, 20);
  }
}

TEST_F(StageBarTest, ClicksChooseByColumn) {
  const struct {
    int col, stage;
  } cases[] = {{1, 1},   {6, 1},   {7, 2},   {12, 2},  {13, 3},  {20, 3},  {21, 4},
               {26, 4},  {27, 5},  {33, 5},  {34, 6},  {39, 6},  {40, 7},  {43, 7},
               {44, 8},  {50, 8},  {51, 9},  {58, 9},  {59, 10}, {63, 10}, {64, 11},
               {67, 11}, {68, 12}, {72, 12}, {73, 13}, {77, 13}, {78, 14}, {79, 14}};
  for (const auto& c : cases) {
    s.Click(c.col, 1);
    EXPECT_EQ(SelectStage(AllOpen()), c.stage) << c.col;
    // Each click must be used up by its own call, or the next case would read it.
    EXPECT_TRUE(s.ScriptDone());
  }
}

TEST_F(StageBarTest, ClicksOffTheStagesAndAPointerAtRestChooseNothing) {
  StageCursor = kStageGInf;
  // Column 80 belongs to no stage and the other two clicks miss row 1. Enter then shows that
  // neither they nor the moved pointer shifted the highlight.
  s.Click(80, 1).Click(10, 2).Click(40, 25).MouseMove(8 * 20, 0).Wait(200).Enter();
  EXPECT_EQ(SelectStage(AllOpen()), kStageGInf);
  EXPECT_TRUE(s.Tones().empty());
}

TEST_F(StageBarTest, CallersWindowCursorAndColourComeBack) {
  // This window excludes row 1, so SelectStage has to leave it to draw the bar and must put it
  // back before returning.
  crt::Window(3, 4, 60, 20);
  crt::GotoXY(9, 6);
  crt::SetTextAttr(0x1E);
  s.Key('q');
  SelectStage(StageFlags{});
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  EXPECT_EQ(x1, 3);
  EXPECT_EQ(y1, 4);
  EXPECT_EQ(x2, 60);
  EXPECT_EQ(y2, 20);
  EXPECT_EQ(crt::WhereX(), 9);
  EXPECT_EQ(crt::WhereY(), 6);
  EXPECT_EQ(crt::TextAttr(), 0x1E);
}
