// The integer and Float editors and the displays that need room, on a
// headless screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/number_field.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "support/message_box_keys.h"

namespace {

using message_box_keys::Choose;

// Drives the number editors with keys queued on a headless session, then checks the status, the
// value, the cursor and the screen text they leave. A test places the cursor, queues its keys and
// then calls the editor, which consumes them during the call, so the script must be complete
// beforehand. Values such as x = 7 and status = -1 are start marks: they show whether the editor
// wrote its results or left them alone. ScriptDone proves that no queued key was left over.
class NumberField : public ::testing::Test {
 protected:
  headless::Session s;
  // Rows count from 1, but the returned string is indexed from 0, so column c stands at index c -
  // 1.
  std::string RowText(int row) { return s.Row(row); }
};

TEST_F(NumberField, FloatEntryAcceptedLeavesTheCursorBehindIt) {
  crt::GotoXY(5, 3);
  s.Wait(1).Line("-1.5E3");
  Float x = 7;
  int status = -1;
  ReadFloatField(x, status);
  EXPECT_EQ(status, kFieldAccepted);
  EXPECT_EQ(Extended(x), -1500);
  // Six characters from column 5 fill columns 5 to 10, which puts the cursor at 11.
  EXPECT_EQ(crt::WhereX(), 11);
  EXPECT_EQ(crt::WhereY(), 3);
  EXPECT_EQ(RowText(3).substr(4, 6), "-1.5E3");
}

TEST_F(NumberField, RefusedFloatEntryIsErasedAndAskedAgain) {
  crt::GotoXY(3, 2);
  s.Wait(1).Line("1.2.3");
  Choose(s.Wait(1), 1);  // "Retry ? "
  s.Wait(1).Line("42");
  Float x = 7;
  int status = -1;
  ReadFloatField(x, status);
  EXPECT_EQ(status, kFieldAccepted);
  EXPECT_EQ(Extended(x), 42);
  // The field starts at column 3, so two blanks come first. "42" covers the start of "1.2.3", and
  // the blanks behind it prove that the longer refused text was erased.
  EXPECT_EQ(RowText(2).substr(0, 10), "  42      ");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(NumberField, RepeatTheStageLeavesTheValueAndErasesTheText) {
  crt::GotoXY(1, 4);
  s.Wait(1).Line("abc");
  Choose(s.Wait(1), 2);  // "Repeat the stage ? "
  Float x = 7;
  int status = -1;
  ReadFloatField(x, status);
  EXPECT_EQ(status, kFieldRepeat);
  EXPECT_EQ(Extended(x), 7);
  EXPECT_EQ(RowText(4).substr(0, 5), "     ");
}

TEST_F(NumberField, BackspaceEditsTheText) {
  // Key 8 is Backspace: it takes back the "x", and the "5" lands in the same cell, giving 125.
  s.Wait(1).Text("12x").Key(8).Line("5");
  Float x = 0;
  int status = -1;
  ReadFloatField(x, status);
  EXPECT_EQ(Extended(x), 125);
  EXPECT_EQ(RowText(1).substr(0, 4), "125 ");
}

TEST_F(NumberField, FieldAtTheRightEdgeAnswersNoRoomWithoutReadingAKey) {
  crt::GotoXY(80, 5);
  Float x = 7;
  int status = -1;
  ReadFloatField(x, status);  // an empty script would throw if a key were read
  EXPECT_EQ(status, kFieldNoRoom);
  EXPECT_EQ(Extended(x), 7);
}

TEST_F(NumberField, FieldThatReachesTheEdgeWaitsForEnter) {
  // Five digits from column 75 fill columns 75 to 79 and leave the cursor at column 80, the last
  // one. Enter is still taken there, while a sixth digit ends the field without room.
  crt::GotoXY(75, 5);
  s.Wait(1).Text("12345").Line("");
  Float x = 7;
  int status = -1;
  ReadFloatField(x, status);
  EXPECT_EQ(status, kFieldAccepted);
  EXPECT_EQ(Extended(x), 12345);

  crt::GotoXY(75, 6);
  s.Wait(1).Text("12345").Key('6');
  ReadFloatField(x, status);
  EXPECT_EQ(status, kFieldNoRoom);
  EXPECT_EQ(Extended(x), 12345);
  EXPECT_EQ(RowText(6).substr(74, 5), "12345");  // the text stays
}

TEST_F(NumberField, ThirtyCharactersEndTheField) {
  // The refused text must leave the editor ready for a fresh entry, hence the box answer and the
  // "3" queued behind it.
  s.Wait(1).Text(std::string(29, '1') + "2");  // no Enter: the 30th character ends it
  Choose(s.Wait(1), 1);
  s.Wait(1).Line("3");
  Float x = 0;
  int status = -1;
  ReadFloatField(x, status);
  EXPECT_EQ(Extended(x), 3);
  EXPECT_TRUE(s.ScriptDone());
  // Leading signs removed afterwards make the rest acceptable.
  crt::GotoXY(1, 3);
  // 28 signs and "-4" are again 30 characters, so no Enter is needed. No box answer is queued
  // because this text is accepted.
  s.Wait(1).Text(std::string(28, '-') + "-4");
  ReadFloatField(x, status);
  EXPECT_EQ(Extended(x), -4);  // 29 minus signs
}

TEST_F(NumberField, ArrowsFunctionKeysAndEscAreIgnored) {
  // Stored, they would read as " K" and a left arrow and make the entry wrong.
  s.Wait(1).Text("5").Ext(crt::keys::kLeft).Ext(crt::keys::kF1).Esc().Text(".").Ext(crt::keys::kUp).Line("25");
  Float x = 0;
  int status = -1;
  ReadFloatField(x, status);
  EXPECT_EQ(status, kFieldAccepted);
  // 5.25 is exact in binary, so the comparison needs no tolerance.
  EXPECT_EQ(Extended(x), 5.25L);
  EXPECT_EQ(RowText(1).substr(0, 6), "5.25  ");
  EXPECT_EQ(crt::WhereX(), 5);
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(NumberField, ValuesOutsideTheRangeAreRefusedLikeAWrongForm) {
  struct Case {
    ValueRange range;
    const char* refused;
    const char* accepted;
    Extended value;
  } cases[] = {
      {ValueRange::kUncertainty, "-0.5", "0", 0},  // 0 stays allowed: an exact coordinate
      // Just above the square root of the largest Float (3.40E38, 1.70E38, 1.80E308).
      {ValueRange::kUncertainty, kFloatSize == 4 ? "1.85E19" : kFloatSize == 6 ? "1.31E19" : "1.35E154", "0.25",
       0.25L},
      // A nonzero uncertainty whose square rounds to 0 in Float would make its
      // coordinate exact: refused; the smallest kept ones square to a nonzero
      // Float (the least of 1.4E-45 denormal, 2.9E-39, 4.9E-324 denormal).
      {ValueRange::kUncertainty, kFloatSize == 4 ? "1E-23" : kFloatSize == 6 ? "1E-20" : "1E-300",
       kFloatSize == 4 ? "1E-22" : kFloatSize == 6 ? "6E-20" : "1E-160",
       Extended(Float(kFloatSize == 4 ? 1E-22L : kFloatSize == 6 ? 6E-20L : 1E-160L))},
      {ValueRange::kCorrelation, "1.0001", "-1", -1},
      {ValueRange::kCorrelation, "-1.5", "1", 1},
  };
  for (const Case& c : cases) {
    crt::ClrScr();
    s.Wait(1).Line(c.refused);
    s.KeyWhen([this] { return s.ScreenContains("Unsuitable data form !"); }, 13);  // "Retry ? "
    s.Wait(1).Line(c.accepted);
    Float x = 7;
    int status = -1;
    ReadFloatField(x, status, c.range);
    EXPECT_EQ(status, kFieldAccepted) << c.refused;
    EXPECT_EQ(Extended(x), c.value) << c.refused;
    EXPECT_TRUE(s.ScriptDone()) << c.refused;
  }
}

TEST(ValueRanges, UncertaintiesWhoseSquareFitsAndCoefficientsOfAtMostOne) {
  // The largest uncertainty is the square root of the largest Float.
  const Extended root_max = std::sqrt(kFloat.max_value);
  EXPECT_TRUE(WithinRange(Float(0), ValueRange::kUncertainty));
  EXPECT_TRUE(WithinRange(Float(root_max * (1 - 1E-6L)), ValueRange::kUncertainty));
  EXPECT_FALSE(WithinRange(Float(root_max * (1 + 1E-6L)), ValueRange::kUncertainty));
  EXPECT_FALSE(WithinRange(Float(-1E-30L), ValueRange::kUncertainty));
  EXPECT_TRUE(WithinRange(Float(1E-19L), ValueRange::kUncertainty));
}

// The square of an uncertainty that is not 0 must not be 0 in Float: by Float
// size, values whose square lies below half the least positive Float (1.4E-45
// and 4.9E-324 denormal, 2.9E-39 in the 6-byte format without denormals) are
// refused, those just above kept.
TEST(ValueRanges, UncertaintiesWhoseSquareWouldBeZeroAreRefused) {
  struct Case {
    Extended x;
    bool kept;
  };
#if KARVO_FLOAT_SIZE == 4
  const Case cases[] = {{1E-23L, false}, {2E-23L, false}, {3E-23L, true}, {1E-22L, true}, {1E-45L, false}};
#elif KARVO_FLOAT_SIZE == 6
  const Case cases[] = {{1E-20L, false}, {5E-20L, false}, {6E-20L, true}, {1E-19L, true}, {0x1p-128L, false}};
#else
  const Case cases[] = {{1E-300L, false}, {1E-162L, false}, {1E-160L, true}, {1E-150L, true}, {5E-324L, false}};
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(WithinRange(Float(c.x), ValueRange::kUncertainty), c.kept) << static_cast<double>(c.x);
    EXPECT_EQ(WithinRange(Float(-c.x), ValueRange::kUncertainty), false) << static_cast<double>(c.x);
  }
  EXPECT_TRUE(WithinRange(Float(0), ValueRange::kUncertainty));
  EXPECT_TRUE(WithinRange(Float(-1), ValueRange::kCorrelation));
  EXPECT_TRUE(WithinRange(Float(1), ValueRange::kCorrelation));
  EXPECT_FALSE(WithinRange(Float(1 + 1E-6L), ValueRange::kCorrelation));
  EXPECT_TRUE(WithinRange(Float(-1E30L), ValueRange::kAny));
}

TEST_F(NumberField, IntegerFieldRepeatsUntilValid) {
  crt::GotoXY(7, 2);
  s.Wait(1).Line("12a");
  Choose(s.Wait(1), 1);
  s.Wait(1).Line("40000");  // beyond 16 bits
  Choose(s.Wait(1), 1);
  // The smallest 16-bit value, whose magnitude has no positive counterpart in int16_t.
  s.Wait(1).Line("-32768");
  int16_t x = 0;
  ReadIntegerField(x);
  EXPECT_EQ(x, -32768);
  EXPECT_EQ(crt::WhereY(), 2);
  // The six characters of "-32768" start at column 7, so the cursor ends at 13.
  EXPECT_EQ(crt::WhereX(), 13);
  EXPECT_EQ(RowText(2).substr(0, 14), "      -32768  ");
  EXPECT_EQ(RowText(3), std::string(80, ' '));
}

TEST_F(NumberField, WrappedIntegerTextIsErased) {
  crt::GotoXY(70, 2);
  crt::WriteLn();
  // Lands on row 3, where the wrapped digits will go: columns 70 to 80 hold 11 of the 20, and the
  // other 9 continue there.
  crt::Write("keep");
  crt::GotoXY(70, 2);
  // 20 characters from column 70 wrap onto the next line... which scrolls
  // nothing here; the continuation line is deleted after the message.
  s.Wait(1).Line(std::string(20, '9'));
  Choose(s.Wait(1), 1);
  s.Wait(1).Line("5");
  int16_t x = 0;
  ReadIntegerField(x);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(crt::WhereY(), 2);
  EXPECT_EQ(crt::WhereX(), 71);
  EXPECT_EQ(RowText(2).substr(69, 2), "5 ");
}

TEST_F(NumberField, ShowIfRoomNeedsColumnBelowWidthMinusLengthMinusOne) {
  crt::GotoXY(70, 1);
  bool shown = false;
  ShowFloatIfRoom(Float(1E30L), shown);  // " 1.0E+30": 8 characters, 70 < 71
  EXPECT_TRUE(shown);
  EXPECT_EQ(RowText(1).substr(69, 8), " 1.0E+30");
  crt::GotoXY(70, 2);
  // Nine characters lower the limit to 80 - 9 - 1 = 70, and 70 < 70 fails. The flag was true
  // before, so the call must clear it itself.
  ShowFloatIfRoom(Float(-1.25E30L), shown);  // "-1.25E+30": 9 characters
  EXPECT_FALSE(shown);
  EXPECT_EQ(RowText(2), std::string(80, ' '));
  crt::GotoXY(73, 3);
  ShowIntegerIfRoom(123456, shown);  // 73 < 80 - 6 - 1 fails
  EXPECT_FALSE(shown);
  // One column further left passes, 72 < 73, and the digits fill columns 72 to 77.
  crt::GotoXY(72, 3);
  ShowIntegerIfRoom(123456, shown);
  EXPECT_TRUE(shown);
  EXPECT_EQ(RowText(3).substr(71, 6), "123456");
}

}  // namespace
