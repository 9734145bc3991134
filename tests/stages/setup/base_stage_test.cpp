// The "Base" stage: limits, file reading, keyboard entry, saving and "LAST".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "stages/setup/base_stage.h"
#include "stages/setup/setup_test_support.h"

namespace {

using setup_test::Choose;
namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

TEST(BaseDataLimits, EdgesOfEveryLimit) {
  // Rounds down, so 2 * m stays within MaxCoords here and the next row, one m higher, is refused
  // by the product limit alone.
  const int max_m_for_d2 = MaxCoords / 2;  // 8191, 5461, 4095
  struct Case {
    int d, m, nf, r;
    // True when the returned text is expected to be empty, which is how BaseDataRangeError reports
    // values within the limits.
    bool ok;
  } cases[] = {
      {2, max_m_for_d2, 1, 1, true},
      {2, max_m_for_d2 + 1, 1, 1, false},
      {2, 16384, 1, 1, false},  // product 32768
      {3276, 2, 1, 1, true},
      {3277, 2, 1, 1, false},
      {1, 10, 1, 1, false},
      {2, 1, 1, 1, false},
      {2, 30, 21, 1, false},
      {2, 20, 20, 1, true},
      {2, 20, 0, 1, false},
      {2, 10, 11, 1, false},
      {2, 10, 1, 0, false},
      {2, 10, 1, 10, true},
      {2, 10, 1, 11, false},
      {3276, 32767, 1, 1, false},  // the true product, no wrap
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaseDataRangeError(c.d, c.m, c.nf, c.r).empty(), c.ok) << c.d << " " << c.m << " " << c.nf << " " << c.r;
  }
#if KARVO_FLOAT_SIZE == 6
  // 2 * 5461 = 10922 is accepted and 2 * 5462 = 10924 is refused, which pins the limit of this
  // float size to fixed numbers.
  EXPECT_TRUE(BaseDataRangeError(2, 5461, 1, 3).empty());
  EXPECT_FALSE(BaseDataRangeError(2, 5462, 1, 3).empty());
#endif
  // One text lists all the limits, whichever value is wrong. Its upper bound comes from MaxCoords
  // because that differs with the float size.
  EXPECT_EQ(BaseDataRangeError(2, 1, 1, 1),
            "Error!!!;The data beyond the range:; 2 <= d <= 3276; 2 <= m*d <= " + std::to_string(MaxCoords) +
                ";1 <= nf <= m ,  nf <= 20; 1 <= r <= m ");
}

// The order in the file is d, m, nf, r, whereas EnterBaseData takes m, n, r, nf.
TEST(BaseDataFile, FourNumbersWithSingleBlanksNoLineEnd) { EXPECT_EQ(BaseDataFileText(2, 10, 1, 3), "2 10 1 3"); }

// Each test queues its keys first and then calls EnterBaseData, which consumes them as its screens
// appear. In the source menu, 1 is the keyboard, 2 the data in LAST, 3 basedata.dat in the user
// directory and 4 a file named by the user.
class BaseStage : public ::testing::Test {
 protected:
  setup_test::TempDir dir;
  headless::Session s;
  // Starting values that a stage given up must leave alone. Most tests enter other data, so a
  // stray write shows up.
  int m = 7, n = 14, r = 1, nf = 1;
  std::string user_dir;

  // Esc on the menu once the screen shows `text`.
  void EscWhenShown(const std::string& text) {
    // The text is captured by value because the condition runs later, inside EnterBaseData, when
    // the caller's temporary string is gone.
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, 27);
  }
  void EnterWhenShown(const std::string& text) {
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, 13);
  }
  // Compares the whole row apart from trailing blanks, so " d = 2" fails if a refused attempt
  // still stands beside it, which ScreenContains would miss.
  bool HasRow(const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      std::string r = s.Row(row);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      if (r == text) return true;
    }
    return false;
  }
  // Does not cover user_dir; tests that can change it check it themselves.
  void ExpectUnchanged() {
    EXPECT_EQ(m, 7);
    EXPECT_EQ(n, 14);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(nf, 1);
  }
};

// The missing fourth number counts as r = 0, which breaks 1 <= r, so the range message is expected
// and not the form message.
TEST_F(BaseStage, ThreeNumbersReadRAsZeroAndAreOutOfRange) {
  WriteFile("b3.dat", "2 10 1");
  Choose(s, 4).Wait(1).Line("b3.dat");
  EscWhenShown("The data beyond the range:");
  EXPECT_FALSE(EnterBaseData(m, n, r, nf, user_dir));
  ExpectUnchanged();
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_FALSE(fs::exists("LAST"));
}

TEST_F(BaseStage, AFifthNumberIsIgnored) {
  WriteFile("b5.dat", "2 10 1 3 99\r\n");
  Choose(s, 4).Wait(1).Line("b5.dat");
  Choose(s, 1);  // "No" to the user-directory question
  ASSERT_TRUE(EnterBaseData(m, n, r, nf, user_dir));
  EXPECT_EQ(m, 10);
  EXPECT_EQ(n, 20);
  EXPECT_EQ(nf, 1);
  EXPECT_EQ(r, 3);
  // The copy is written from the numbers taken, so both the 99 and the line end are gone.
  EXPECT_EQ(ReadFile("LAST/basedata.dat"), "2 10 1 3");
  EXPECT_TRUE(s.ScreenContains(" m = 10"));
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(BaseStage, NumbersBeyondSixteenBitsAreAFormError) {
  WriteFile("big.dat", "2 65546 1 3");  // 65546 would keep 10 in its low 16 bits
  Choose(s, 4).Wait(1).Line("big.dat");
  // Cut to 16 bits, m would be 10 and pass the range check, so the refusal has to come while the
  // number is read.
  EscWhenShown("Wrong data form in file");
  EXPECT_FALSE(EnterBaseData(m, n, r, nf, user_dir));
  ExpectUnchanged();
}

TEST_F(BaseStage, StandardFileWithoutDirectoryAsksForItAndCanRestart) {
  Choose(s, 3);
  s.Wait(1).Line("NOSUCH");  // the source directory
  Choose(s, 2);              // "Repeat the entire stage?"
  EscWhenShown("Enter base data from:");
  EXPECT_FALSE(EnterBaseData(m, n, r, nf, user_dir));
  EXPECT_EQ(user_dir, "");
}

// DATA exists, so the dialog accepts it before the missing file is noticed. Esc must then undo
// that choice as well as leave the numbers alone.
TEST_F(BaseStage, GivingUpRestoresTheUserDirectoryChosenInTheDialog) {
  fs::create_directories("DATA");
  Choose(s, 3);
  s.Wait(1).Line("DATA");
  Choose(s, 1);  // no DATA/basedata.dat: "Retry ?"
  EscWhenShown("Enter base data from:");
  user_dir = "";
  EXPECT_FALSE(EnterBaseData(m, n, r, nf, user_dir));
  EXPECT_EQ(user_dir, "");
}

TEST_F(BaseStage, PreviousDataAreNotCopiedBackButTheQuestionIsAsked) {
  // The fifth number is a marker: a rewritten file would hold only "2 10 1 3".
  WriteFile("LAST/basedata.dat", "2 10 1 3 7");
  Choose(s, 2);
  s.KeyWhen([this] { return s.ScreenContains("Save the base data (overwrite basedata.dat file)"); }, 13);  // "No"
  ASSERT_TRUE(EnterBaseData(m, n, r, nf, user_dir));
  EXPECT_EQ(ReadFile("LAST/basedata.dat"), "2 10 1 3 7");
  EXPECT_EQ(n, 20);
}

TEST_F(BaseStage, DataFromTheUserDirectoryFileInAnotherSpellingAreNotSavedOverIt) {
  WriteFile("data/basedata.dat", "3 4 2 2");
  user_dir = "data";
  // Only the letter case differs from user_dir and its file, so the stage must recognise the same
  // file and skip the save question.
  Choose(s, 4).Wait(1).Line("DATA/BASEDATA.DAT");
  ASSERT_TRUE(EnterBaseData(m, n, r, nf, user_dir));  // no question: the script would run out
  EXPECT_EQ(m, 4);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(ReadFile("LAST/basedata.dat"), "3 4 2 2");
  EXPECT_TRUE(s.ScriptDone());
}

// Fields are asked in file order, and a refusal repeats only the field concerned. nf = 6 can be
// refused at once because m = 5 is already known.
TEST_F(BaseStage, KeyboardEntryChecksEachFieldAndSaves) {
  Choose(s, 1);
  s.Wait(1).Line("1");   // d = 1 is refused
  Choose(s, 1);          // "Enter the number ?"
  s.Wait(1).Line("2");
  s.Wait(1).Line("5");   // m
  s.Wait(1).Line("6");   // nf > m
  Choose(s, 1);
  s.Wait(1).Line("1");
  s.Wait(1).Line("2");   // r
  Choose(s, 2);          // save: "Yes"
  s.Wait(1).Line("NEWDIR");
  ASSERT_TRUE(EnterBaseData(m, n, r, nf, user_dir));
  EXPECT_EQ(m, 5);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(nf, 1);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(user_dir, "NEWDIR");
  // LAST receives a copy as well as the directory chosen for saving.
  EXPECT_EQ(ReadFile("LAST/basedata.dat"), "2 5 1 2");
  EXPECT_EQ(ReadFile("NEWDIR/basedata.dat"), "2 5 1 2");
  // Each accepted value stands alone behind its label.
  EXPECT_TRUE(HasRow(" d = 2")) << s.ScreenText();
  EXPECT_TRUE(HasRow(" m = 5")) << s.ScreenText();
  EXPECT_TRUE(HasRow(" nf = 1")) << s.ScreenText();
  EXPECT_TRUE(HasRow(" r = 2")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains(" d = 1")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains(" nf = 6")) << s.ScreenText();
  EXPECT_TRUE(s.ScriptDone());
}

// d = 3 has already been accepted when m is refused, so going back to the menu must clear the
// lines of both fields.
TEST_F(BaseStage, RepeatTheStageErasesTheKeyboardLines) {
  Choose(s, 1);
  s.Wait(1).Line("3");
  s.Wait(1).Line("1");  // m = 1 refused
  Choose(s, 2);         // "Repeat the stage ?"
  EscWhenShown("Enter base data from:");
  EXPECT_FALSE(EnterBaseData(m, n, r, nf, user_dir));
  ExpectUnchanged();
  EXPECT_FALSE(s.ScreenContains("Enter dimension number")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains(" m = ")) << s.ScreenText();
}

// A plain file named LAST keeps the folder from being created. The failure only costs the copy:
// the stage still returns true with d = 2, m = 3 and n = 6.
TEST_F(BaseStage, AFailedWriteIsReportedAndTheDataAreKept) {
  WriteFile("LAST", "a file where the folder should be");
  Choose(s, 1);
  for (const char* v : {"2", "3", "1", "1"}) s.Wait(1).Line(v);
  EnterWhenShown("Not a directory");  // the system's reason, in the box that names the file
  EnterWhenShown("Save the base data (overwrite basedata.dat file)");  // "No"
  ASSERT_TRUE(EnterBaseData(m, n, r, nf, user_dir));
  EXPECT_EQ(m, 3);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(ReadFile("LAST"), "a file where the folder should be");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(BaseStage, AttemptsStandSideBySideAndWrapThenOnlyTheValueStays) {
  Choose(s, 1);
  // Each refused " d = 1" stays on screen beside the next attempt, 15 * 6 = 90 columns in all, so
  // the later cleanup has to clear more than one row.
  for (int i = 0; i < 15; ++i) {  // 15 attempts of 6 columns wrap onto a second line
    s.Wait(1).Line("1");
    Choose(s.Wait(1), 1);  // "Enter the number ?"
  }
  s.Wait(1).Line("2");
  s.Wait(1).Line("3");
  s.Wait(1).Line("1");
  s.Wait(1).Line("1");
  s.KeyWhen([this] { return s.ScreenContains("Save the base data"); }, 13);
  ASSERT_TRUE(EnterBaseData(m, n, r, nf, user_dir));
  EXPECT_EQ(n, 6);
  const std::string screen = setup_test::TrimmedScreen(s);
  // The labels and values must follow each other without a gap, which shows that the wrapped row
  // was removed and the m prompt moved up.
  EXPECT_NE(screen.find("  Enter dimension number of each measuring point\n d = 2\n  Enter number of measuring points\n m = 3\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find(" d = 1"), std::string::npos) << screen;
}

}  // namespace
