// The function files: the listing form, reading back CR LF and LF files, and
// the listing on the screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "stages/setup/func_stage.h"
#include "stages/setup/function_files.h"

#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Files are written and read by relative names, which resolve inside the temporary directory. Its
// object is declared before the path taken from it, because members are initialised in the order
// of their declaration.
class FunctionFilesTest : public ::testing::Test {
 protected:
  static void Put(const std::string& name, const std::string& bytes) { test_files::WriteFile(name, bytes); }
  static std::string Get(const std::string& name) { return test_files::ReadFile(name); }
  test_files::TempDir temp_;
  fs::path dir_ = temp_.path();
};

using Lines = std::vector<std::string>;

TEST_F(FunctionFilesTest, ListingBreaksAfterTheLastDelimiterWithin76) {
  const std::string t76 = "a1*" + std::string(73, '1');  // 76 characters
  // The limit of 76 counts characters of the expression; the blank in front of the first line
  // comes on top, so that line may fill 77 columns.
  EXPECT_EQ(FunctionListingLines(t76, t76.size()), (Lines{" " + t76}));
  // 77 characters: the last delimiter among the first 76 is the "+" at 70.
  const std::string head = std::string(69, '2') + "+";  // 70 characters
  const std::string t77 = head + "x1*a1*a";            // 77
  ASSERT_EQ(t77.size(), 77u);
  // Among the first 76 ("...+x1*a1*"), the last delimiter is the "*" at 76.
  EXPECT_EQ(FunctionListingLines(t77, 77), (Lines{" " + t77.substr(0, 76), "a"}));
  const std::string t = std::string(70, '3') + "+x1abcdefgh";  // 81, last delimiter at 71
  // The first line ends with the "+" at 71, and the ten characters after it form the next line,
  // which gets no leading blank.
  EXPECT_EQ(FunctionListingLines(t, t.size()), (Lines{" " + t.substr(0, 71), t.substr(71)}));
  // Only the first n characters are listed; an empty text is the blank alone.
  EXPECT_EQ(FunctionListingLines("x1+a1", 2), (Lines{" x1"}));
  EXPECT_EQ(FunctionListingLines("", 0), (Lines{" "}));
}

// With no delimiter to break at, the line is cut hard at 76, so the listing still advances: 200 =
// 76 + 76 + 48.
TEST_F(FunctionFilesTest, ListingOfAStretchWithoutDelimiterEnds) {
  const std::string t(200, 'Q');
  const Lines lines = FunctionListingLines(t, t.size());
  EXPECT_EQ(lines, (Lines{" " + std::string(76, 'Q'), std::string(76, 'Q'), std::string(48, 'Q')}));
}

TEST_F(FunctionFilesTest, ReadingDropsCarriageReturnsOnlyBeforeLineFeeds) {
  struct Case {
    const char* why;
    std::string bytes, text;
  } cases[] = {
      {"as saved", " a1*x1+\r\na2\r\n", "a1*x1+a2"},
      {"LF line ends", "a1*x1+\na2\n", "a1*x1+a2"},
      {"LF, saved blank", " a1*x1+\na2", "a1*x1+a2"},
      {"a CR alone stays", "a1\rx\r\n", "a1\rx"},
      {"two CRs before a LF", "a1\r\r\nx", "a1\rx"},
      {"Ctrl-Z ends the text", "x1+a1\r\n\x1A" "garbage", "x1+a1"},
      {"one blank only is the saved one", "  x1", " x1"},
      {"empty file", "", ""},
      {"a line end alone", "\r\n", ""},
  };
  for (const Case& c : cases) {
    Put("f.1", c.bytes);
    // The old content must be replaced, not appended to; the cases with an empty result would
    // otherwise leave "stale" behind.
    std::string text = "stale";
    // The file was stored as "f.1" and is asked for as "F.1": the reader finds names regardless of
    // case.
    ASSERT_TRUE(ReadFunctionFile("F.1", text)) << c.why;
    EXPECT_EQ(text, c.text) << c.why;
  }
  std::string text;
  EXPECT_FALSE(ReadFunctionFile("missing.1", text));
}

// Text beyond kMaxFileTextLength is dropped, but the call still succeeds, so the length is what
// tells the caller that the file was too long. The 6000 digits after the saved blank reach the
// same limit.
TEST_F(FunctionFilesTest, AnOverlongFileTextIsKeptLongEnoughToBeRefused) {
  Put("long.1", std::string(9000, '1'));
  std::string text;
  ASSERT_TRUE(ReadFunctionFile("long.1", text));
  EXPECT_EQ(text.size(), kMaxFileTextLength);
  // With the saved blank in front the same length comes back.
  Put("long.2", " " + std::string(6000, '1'));
  ASSERT_TRUE(ReadFunctionFile("long.2", text));
  EXPECT_EQ(text.size(), kMaxFileTextLength);
}

TEST_F(FunctionFilesTest, SavedAndReadBackGivesTheSameText) {
  // The listing needs both kinds of break: the first line ends after the "+" at 18, then the 100
  // sevens are cut hard after 76, and the remaining 24 run on with the rest. Reading back gives
  // the same text because lines are joined with nothing between them.
  const std::string text = "a1*EXP(-a2*x1)-x2+" + std::string(100, '7') + "*SIN(x1)+a3*x1^2+COS(a1*x2)";
  ASSERT_TRUE(WriteExpressionListing("Out.1", text, text.size()));
  const std::string bytes = Get("Out.1");
  EXPECT_EQ(bytes.substr(0, 1), " ");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  std::string back;
  ASSERT_TRUE(ReadFunctionFile("out.1", back));
  EXPECT_EQ(back, text);
  // A file that cannot be written is reported, and an old one stays.
  fs::create_directories("adir");
  // Neither a name taken by a directory nor a path through a missing directory can be opened for
  // writing; both give false, and the missing directory is not created.
  EXPECT_FALSE(WriteExpressionListing("adir", text, text.size()));
  EXPECT_FALSE(WriteExpressionListing("nodir/f.1", text, text.size()));
}

TEST_F(FunctionFilesTest, ListingOnTheScreen) {
  headless::Session s;
  const std::string text = std::string(75, '4') + "+x1";
  // The name "CON" sends the listing to the screen. The blank, 75 digits and the "+" fill 77 of
  // the 80 columns of row 1, and "x1" moves to row 2.
  EXPECT_TRUE(WriteExpressionListing("CON", text, text.size()));
  EXPECT_EQ(s.Row(1), " " + std::string(75, '4') + "+   ");
  EXPECT_EQ(s.Row(2).substr(0, 3), "x1 ");
  EXPECT_EQ(s.Row(3), std::string(80, ' '));
  EXPECT_FALSE(fs::exists("CON"));
}

// A slash is put in only where one is needed: not after the root, and not after an empty
// directory, where it would turn a relative name into an absolute one.
TEST_F(FunctionFilesTest, PathInDirectory) {
  EXPECT_EQ(PathInDirectory("WORK", "function.1"), "WORK/function.1");
  EXPECT_EQ(PathInDirectory("/", "function.1"), "/function.1");
  EXPECT_EQ(PathInDirectory("", "function.1"), "function.1");
}

}  // namespace
