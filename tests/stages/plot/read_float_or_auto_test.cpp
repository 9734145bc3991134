// The number field of the range dialogs: Enter alone leaves it to the
// automatic value; a wrong entry is refused and the field read again.
#include <gtest/gtest.h>

#include "stages/plot/plot_test_support.h"
#include "stages/plot/read_float_or_auto.h"

namespace {

using plot_test::Box;

class ReadFloatOrAutoTest : public plot_test::PlotTest {
 protected:
  Float value = 7;
  bool entered = true;
};

TEST_F(ReadFloatOrAutoTest, EnterAloneEntersNothingAndKeepsTheValue) {
  crt::GotoXY(4, 3);
  script_.Field("");
  ReadFloatOrAuto(value, entered);
  EXPECT_FALSE(entered);
  EXPECT_EQ(Extended(value), 7);
  EXPECT_TRUE(script_.Boxes().empty());
  EXPECT_TRUE(s_.ScriptDone());
  // A text typed and taken back is nothing entered too.
  s_.Wait(1).Text("12").Key(8).Key(8).Enter();
  ReadFloatOrAuto(value, entered);
  EXPECT_FALSE(entered);
  EXPECT_EQ(Extended(value), 7);
}

TEST_F(ReadFloatOrAutoTest, ANumberIsEnteredWithItsSign) {
  script_.Field("- 2.5E1");
  ReadFloatOrAuto(value, entered);
  EXPECT_TRUE(entered);
  EXPECT_EQ(Extended(value), -25);
}

TEST_F(ReadFloatOrAutoTest, DecimalCommaGivesTheErrorBoxAndTheFieldIsReadAgain) {
  crt::GotoXY(6, 4);
  script_.Field("1,5");
  script_.Choose("Error!!!", 1);  // "Retry ? "
  script_.Field("1.5");
  ReadFloatOrAuto(value, entered);
  EXPECT_TRUE(entered);
  EXPECT_EQ(Extended(value), 1.5);
  ASSERT_EQ(script_.Boxes().size(), 1u);
  EXPECT_EQ(script_.Boxes()[0], (Box{"Error!!!;Unsuitable data form !", "Retry ?;Quit ?"}));
  EXPECT_EQ(s_.Row(5).substr(5, 4), "1.5 ");  // the wrong text was erased
}

TEST_F(ReadFloatOrAutoTest, QuitAsksTheQuitQuestionAndNoReadsTheFieldAgain) {
  script_.Field("x");
  script_.Choose("Error!!!", 2);                              // "Quit ? "
  script_.Choose("Do you realy want to quit the program ?", 1);  // "No"
  script_.Field("");
  ReadFloatOrAuto(value, entered);
  EXPECT_FALSE(entered);
  EXPECT_EQ(script_.Boxes().size(), 2u);
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(ReadFloatOrAutoTest, NoRoomOnTheLineEntersNothing) {
  crt::GotoXY(80, 3);
  ReadFloatOrAuto(value, entered);  // an empty script would throw if a key were read
  EXPECT_FALSE(entered);
  crt::GotoXY(77, 4);
  s_.Wait(1).Text("123").Key('4');  // the text reaches the edge, then no Enter
  ReadFloatOrAuto(value, entered);
  EXPECT_FALSE(entered);
  EXPECT_EQ(Extended(value), 7);
}

}  // namespace
