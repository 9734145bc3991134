// The user range with its test and its questions, and the curve range with
// the question when it widens the graph range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "stages/plot/plot_test_support.h"
#include "stages/plot/range_dialogs.h"

namespace {

using plot_test::Box;

// The first automatic range of two points (0, 0) and (10, 5) with the error
// bars 1 and 0.5.
const RangeRecord kAuto{-1, 11, -0.5, 5.5};

// One typed range, in the order xmin, xmax, ymin, ymax, and the verdict expected when it is held
// against kAuto.
struct FitCase {
  const char* name;
  RangeRecord typed;
  UserRangeFit fit;
};

// The verdict depends on the automatic range with its error bars, not on the bare points: 0..10 by
// 0..5 holds both points but cuts the bars, so it counts as some beyond. Touching is not yet
// outside: xmin 11 equals the automatic xmax 11 and gives some beyond, while 12 gives all beyond.
// Equal bounds are accepted as a range, but a maximum below its minimum is all beyond, even for 5
// and 2, which both lie within -1..11.
const FitCase kFits[] = {
    {"TheAutomaticRange", kAuto, UserRangeFit::kInside},
    {"AWiderRange", {-2, 12, -1, 6}, UserRangeFit::kInside},
    {"PointsInsideButBarsCut", {0, 10, 0, 5}, UserRangeFit::kSomeBeyond},
    {"OneSideShort", {-1, 11, -0.5, 5}, UserRangeFit::kSomeBeyond},
    {"EqualXBoundsAcrossThePoints", {5, 5, -1, 6}, UserRangeFit::kSomeBeyond},
    {"TouchingTheRightEdge", {11, 20, -0.5, 5.5}, UserRangeFit::kSomeBeyond},
    {"RightOfAllPoints", {12, 20, -0.5, 5.5}, UserRangeFit::kAllBeyond},
    {"BelowAllPoints", {-1, 11, -9, -1}, UserRangeFit::kAllBeyond},
    {"XMaximumBelowMinimum", {5, 2, -1, 6}, UserRangeFit::kAllBeyond},
    {"YMaximumBelowMinimum", {-2, 12, 6, -1}, UserRangeFit::kAllBeyond},
};

class UserRangeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(UserRangeTest, HowTheTypedRangeHoldsThePoints) {
  EXPECT_EQ(TestUserRange(GetParam().typed, kAuto), GetParam().fit);
}

INSTANTIATE_TEST_SUITE_P(Ranges, UserRangeTest, ::testing::ValuesIn(kFits),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// Option texts are lists split by semicolons, and their order fixes the answer numbers used in
// kAnswers. The first option depends on the verdict: only a range that holds some of the points
// can be continued with. The lone "Repeat;" ends in a semicolon, yet the box recorded in the
// dialog test below shows it as "Repeat".
TEST(UserRangeQuestion, TextsAndOptionsByCaseAndMode) {
  EXPECT_EQ(UserRangeText(UserRangeFit::kSomeBeyond), "Attention!;Some point coordinates beyond the given range.");
  EXPECT_EQ(UserRangeText(UserRangeFit::kAllBeyond), "Error!!!;All point coordinates beyond the given range.");
  EXPECT_EQ(UserRangeOptions(UserRangeFit::kSomeBeyond, true),
            "Continue;automatic range;equal scales;user range;skip");
  EXPECT_EQ(UserRangeOptions(UserRangeFit::kSomeBeyond, false), "Continue;Repeat");
  EXPECT_EQ(UserRangeOptions(UserRangeFit::kAllBeyond, true), "Repeat;automatic range;equal scales;user range;skip");
  EXPECT_EQ(UserRangeOptions(UserRangeFit::kAllBeyond, false), "Repeat;");
}

// The string is indexed by answer: character 0 belongs to answer '1'. Its length is the number of
// options offered, so it must change together with the option text.
struct AnswerCase {
  UserRangeFit fit;
  bool user_mode;
  const char* answers;  // the setting after answer "1", "2", ...
};

// '0' takes the typed range, '3' asks again.
const AnswerCase kAnswers[] = {
    {UserRangeFit::kSomeBeyond, true, "01234"},
    {UserRangeFit::kSomeBeyond, false, "03"},
    {UserRangeFit::kAllBeyond, true, "31234"},
    {UserRangeFit::kAllBeyond, false, "3"},
};

// In user mode with some points beyond, "01234" means that answer 1 takes the typed range, 2 sets
// the automatic range, 3 equal scales, 4 reads the user range again and 5 skips the graph. With
// all points beyond, answer 1 is Repeat and gives '3', the same as answer 4.
TEST(UserRangeQuestion, EachAnswerLeavesItsRangeSetting) {
  for (const AnswerCase& c : kAnswers) {
    const std::string want = c.answers;
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(RangeAfterAnswer(c.fit, c.user_mode, static_cast<char>('1' + k)), want[k])
          << (c.fit == UserRangeFit::kAllBeyond ? "all" : "some") << " beyond, user mode " << c.user_mode
          << ", answer " << k + 1;
    }
  }
}

// The dialogs on the program's output window (lines 2..25 of the screen).
class RangeDialogs : public plot_test::PlotTest {
 protected:
  PlotState st;
  PlotSettingsRecord settings;

  // The base set-up must come first, because the cursor is placed in the window it prepares.
  // Window row 5 is screen row 6, where the tests look for the title. GraphRange starts as the
  // automatic range that empty fields fall back on.
  void SetUp() override {
    PlotTest::SetUp();
    st.GraphRange = kAuto;
    crt::GotoXY(1, 5);
  }
  // Four fields, Enter alone in each.
  void EmptyFields() {
    for (int i = 0; i < 4; ++i) script_.Field("");
  }
  // The fields are read in this order, and an empty string stands for Enter alone, which takes the
  // automatic bound.
  void TypedFields(const char* xmin, const char* xmax, const char* ymin, const char* ymax) {
    for (const char* f : {xmin, xmax, ymin, ymax}) script_.Field(f);
  }
};

TEST_F(RangeDialogs, EmptyFieldsShowAndTakeTheAutomaticRangeWhichPasses) {
  settings.RangeSetting = '3';
  std::string hint;
  uint8_t hint_attr = 0;
  // The first field gets its Enter from here and not from script_.Field, so that the last line can
  // be copied while the dialog is still waiting. The other three fields follow from the loop.
  s_.Wait(1).KeyWhen(
      [this, &hint, &hint_attr] {
        hint = s_.Row(25);
        hint_attr = s_.CellAt(60, 25).attr;
        return true;
      },
      '\r');
  for (int i = 0; i < 3; ++i) script_.Field("");
  UserRangeDialog(st, settings);
  EXPECT_EQ(settings.RangeSetting, '3');
  EXPECT_EQ(st.GraphRange, kAuto);
  EXPECT_TRUE(script_.Boxes().empty());
  // The window's rows 5..7 hold the title and the fields (compact texts).
  EXPECT_EQ(s_.Row(6).substr(0, 19), "   Ranges on axes: ");
  EXPECT_EQ(s_.Row(7).substr(0, 28), " xmin=-1.0     xmax= 1.1E+1 ");
  EXPECT_EQ(s_.Row(8).substr(0, 27), " ymin=-5.0E-1     ymax= 5.5");
  // The hint on the whole last line in black on green while the fields are
  // read, cleared afterwards.
  EXPECT_EQ(hint, " <Enter> alone - automatic range." + std::string(47, ' '));
  // The high half of the attribute is the background, 2 for green, and the low half is the
  // foreground, 0 for black.
  EXPECT_EQ(hint_attr, 0x20);
  EXPECT_EQ(s_.Row(25), std::string(80, ' '));
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 8);  // the line under the fields
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  // The bottom edge is back at 25, so the shortening that protects the hint does not outlast the
  // dialog.
  EXPECT_EQ(y2, 25);
}

// Window row 24 is screen row 25, so there is no room below the cursor. "above" starts on screen
// row 24, moves up one for the first line end and three more for the title and the two field
// lines, and ends on row 20.
TEST_F(RangeDialogs, OnTheLastLineTheWindowScrollsAndTheHintStays) {
  crt::GotoXY(1, 23);
  crt::Write("above");
  crt::GotoXY(1, 24);  // the last line of the window
  settings.RangeSetting = '3';
  std::string hint;
  s_.Wait(1).KeyWhen(
      [this, &hint] {
        hint = s_.Row(25);
        return true;
      },
      '\r');
  for (int i = 0; i < 3; ++i) script_.Field("");
  UserRangeDialog(st, settings);
  // One line end scrolled "above" and the cursor's line up; the title and the
  // fields then scrolled the shortened window, while the hint stayed on the
  // last line.
  EXPECT_EQ(hint.substr(0, 33), " <Enter> alone - automatic range.");
  EXPECT_EQ(s_.Row(20).substr(0, 5), "above");
  EXPECT_EQ(s_.Row(21).substr(0, 18), "   Ranges on axes:");
  EXPECT_EQ(s_.Row(22).substr(0, 10), " xmin=-1.0");
  EXPECT_EQ(s_.Row(23).substr(0, 13), " ymin=-5.0E-1");
  EXPECT_EQ(s_.Row(24), std::string(80, ' '));
  EXPECT_EQ(s_.Row(25), std::string(80, ' '));
  // Window row 23 is screen row 24, the blank line under the fields, not the last line where the
  // hint was.
  EXPECT_EQ(crt::WhereY(), 23);
}

TEST_F(RangeDialogs, TypedRangeHoldingEveryFigureIsTakenWithoutAQuestion) {
  settings.RangeSetting = '3';
  // The empty third field takes the automatic ymin -0.5, so typed and automatic bounds mix in one
  // range. The result holds all of kAuto, and no question follows.
  TypedFields("-5", "20", "", "8");
  UserRangeDialog(st, settings);
  EXPECT_EQ(settings.RangeSetting, '3');
  EXPECT_EQ(st.GraphRange, (RangeRecord{-5, 20, -0.5, 8}));
  EXPECT_TRUE(script_.Boxes().empty());
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(RangeDialogs, SomeBeyondInUserModeOffersTheRangeChoices) {
  st.UserMode = true;
  settings.RangeSetting = '3';
  TypedFields("0", "10", "0", "5");
  script_.Choose("Attention!", 3);  // equal scales
  UserRangeDialog(st, settings);
  EXPECT_EQ(settings.RangeSetting, '2');
  // Choosing another kind of range drops the typed figures, and the graph range stays as it was
  // before the dialog.
  EXPECT_EQ(st.GraphRange, kAuto);
  ASSERT_EQ(script_.Boxes().size(), 1u);
  EXPECT_EQ(script_.Boxes()[0], (Box{"Attention!;Some point coordinates beyond the given range.",
                                     "Continue;automatic range;equal scales;user range;skip"}));
}

TEST_F(RangeDialogs, SomeBeyondContinueTakesTheTypedRange) {
  settings.RangeSetting = '3';
  TypedFields("0", "10", "0", "5");
  script_.Choose("Attention!", 1);
  UserRangeDialog(st, settings);
  EXPECT_EQ(settings.RangeSetting, '3');
  EXPECT_EQ(st.GraphRange, (RangeRecord{0, 10, 0, 5}));
  EXPECT_EQ(script_.Boxes()[0].options, "Continue;Repeat");
}

// Each Repeat reads all four fields anew. The first entry fails because 2 is below 5, the second
// because 20 lies right of the automatic xmax 11.
TEST_F(RangeDialogs, AllBeyondInDefaultModeOffersOnlyRepeatAndAsksAgain) {
  settings.RangeSetting = '3';
  TypedFields("5", "2", "", "");  // maximum below minimum
  script_.Choose("Error!!!", 1);
  TypedFields("20", "30", "", "");  // right of all points
  script_.Choose("Error!!!", 1);
  EmptyFields();
  UserRangeDialog(st, settings);
  EXPECT_EQ(settings.RangeSetting, '3');
  // The empty fields of the third round give the original automatic range, so the refused entries
  // left nothing behind in it.
  EXPECT_EQ(st.GraphRange, kAuto);
  ASSERT_EQ(script_.Boxes().size(), 2u);
  EXPECT_EQ(script_.Boxes()[1], (Box{"Error!!!;All point coordinates beyond the given range.", "Repeat"}));
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(RangeDialogs, AllBeyondInUserModeSkipLeavesNoGraph) {
  st.UserMode = true;
  settings.RangeSetting = '3';
  TypedFields("20", "30", "", "");
  script_.Choose("Error!!!", 5);  // skip
  UserRangeDialog(st, settings);
  EXPECT_EQ(settings.RangeSetting, '4');
}

// Each number fills 23 characters, with a blank in place of a plus sign: 11 becomes "
// 1.10000000000000E+0001". The closing semicolon is part of the text but does not appear in the
// box recorded further down.
TEST(WidensGraphRange, TheGraphRangeInTheFormOfWidth23) {
  EXPECT_EQ(WidensGraphRangeText(kAuto),
            "Attention!!!;The curve range widens the graph range:;"
            "xmin=-1.00000000000000E+0000;xmax= 1.10000000000000E+0001;"
            "ymin=-5.00000000000000E-0001;ymax= 5.50000000000000E+0000;");
}

class CurveRange : public RangeDialogs {
 protected:
  static constexpr int k = 2;
  // The mode starts at '5', so a '6' afterwards shows that the dialog itself changed it.
  void SetUp() override {
    RangeDialogs::SetUp();
    settings.CurveModes[k] = '5';
  }
};

TEST_F(CurveRange, InsideTheGraphRangeNeedsNoQuestion) {
  TypedFields("0", "", "1", "");
  CurveRangeDialog(st, settings, k, 3);
  EXPECT_EQ(settings.CurveModes[k], '6');
  EXPECT_TRUE(st.CurveRangeChosen[k]);
  // The two empty fields take xmax 11 and ymax 5.5 from the graph range.
  EXPECT_EQ(st.CurveBox[k], (RangeRecord{0, 11, 1, 5.5}));
  EXPECT_EQ(st.GraphRange, kAuto);
  EXPECT_EQ(s_.Row(6).substr(0, 28), "   The 2-nd curve ranges :  ");
  EXPECT_TRUE(script_.Boxes().empty());
}

// The last argument decides the title: with a single curve the number is left out, with three the
// title says "2-nd".
TEST_F(CurveRange, TitleWithoutOrdinalForOneFunction) {
  EmptyFields();
  CurveRangeDialog(st, settings, 1, 1);
  EXPECT_EQ(s_.Row(6).substr(0, 23), "   The curve ranges :  ");
}

// Only xmin widens, -20 against -1. The box lists the present graph range, not the typed one, so
// the user sees what would be exceeded.
TEST_F(CurveRange, WideningAsksAndConfirmKeepsIt) {
  TypedFields("-20", "", "", "");
  script_.Choose("Attention!!!", 1);
  CurveRangeDialog(st, settings, k, 3);
  EXPECT_EQ(settings.CurveModes[k], '6');
  EXPECT_TRUE(st.CurveRangeChosen[k]);
  EXPECT_EQ(st.CurveBox[k], (RangeRecord{-20, 11, -0.5, 5.5}));
  ASSERT_EQ(script_.Boxes().size(), 1u);
  EXPECT_EQ(script_.Boxes()[0],
            (Box{"Attention!!!;The curve range widens the graph range:;xmin=-1.00000000000000E+0000;"
                 "xmax= 1.10000000000000E+0001;ymin=-5.00000000000000E-0001;ymax= 5.50000000000000E+0000",
                 "confirm;choose the curve range;automatic curve range"}));
}

// Answer 2 reads all four fields again, and the new entry is tested afresh: 9 exceeds ymax 5.5 the
// first time, and -3 is below ymin -0.5 the second. Answer 3 also ends with mode '6', so only
// CurveRangeChosen tells the automatic range from a typed one.
TEST_F(CurveRange, ChooseAgainThenTheAutomaticCurveRange) {
  TypedFields("", "", "", "9");
  script_.Choose("Attention!!!", 2);
  TypedFields("", "", "-3", "");
  script_.Choose("Attention!!!", 3);
  CurveRangeDialog(st, settings, k, 3);
  EXPECT_EQ(settings.CurveModes[k], '6');
  EXPECT_FALSE(st.CurveRangeChosen[k]);
  EXPECT_EQ(script_.Boxes().size(), 2u);
  EXPECT_TRUE(s_.ScriptDone());
}

// Both typed x bounds lie outside -1..11, which would normally raise the question. The flag alone
// suppresses it, and the typed range counts as chosen.
TEST_F(CurveRange, NoPointsUnderAnAutomaticRangeWidenWithoutAQuestion) {
  st.NoPointsAutoRange = true;
  TypedFields("-20", "20", "", "");
  CurveRangeDialog(st, settings, k, 3);
  EXPECT_EQ(settings.CurveModes[k], '6');
  EXPECT_TRUE(st.CurveRangeChosen[k]);
  EXPECT_TRUE(script_.Boxes().empty());
  EXPECT_TRUE(s_.ScriptDone());
}

}  // namespace
