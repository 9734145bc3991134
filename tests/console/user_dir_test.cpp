// The user directory: name rules, letter case, the dialogs that ask for it and
// create it, and the check of a file before it is read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/user_dir.h"
#include "platform/base/exit_handler.h"
#include "platform/file_io.h"
#include "platform/headless/headless.h"

#include "support/file_rights.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using test_files::Entries;

class UserDirTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(s_.ScriptDone()) << "script steps left over";
    std::error_code ec;
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
  }
  static void Put(const std::string& name, const std::string& bytes) { test_files::WriteFile(name, bytes); }
  static std::string Get(const std::string& name) { return test_files::ReadFile(name); }
  // Presses `key` once a box showing `text` is on the screen; the screen at
  // that moment is kept in boxes_ (one entry per box answered).
  void Answer(const std::string& text, uint8_t key) {
    size_t slot = boxes_.size();
    boxes_.emplace_back();
    s_.KeyWhen(
        [this, text, slot] {
          if (!s_.ScreenContains(text)) return false;
          boxes_[slot] = s_.ScreenText();
          return true;
        },
        key);
  }
  // The screen row (1-based) that contains text, 0 when none does.
  static int RowOf(const std::string& screen, const std::string& text) {
    int row = 1;
    size_t start = 0;
    while (start <= screen.size()) {
      size_t end = screen.find('\n', start);
      if (end == std::string::npos) end = screen.size();
      if (screen.substr(start, end - start).find(text) != std::string::npos) return row;
      start = end + 1;
      ++row;
    }
    return 0;
  }
  static std::string RowText(const std::string& screen, int row) {
    size_t start = 0;
    for (int r = 1; r < row; ++r) start = screen.find('\n', start) + 1;
    return screen.substr(start, screen.find('\n', start) - start);
  }

  static constexpr uint8_t kEnter = '\r';
  static constexpr uint8_t kSecond = 'F';  // the hot key of option 2
  test_files::TempDir temp_;
  // Initialized from temp_, which therefore has to be declared before it.
  fs::path dir_ = temp_.path();
  headless::Session s_;
  std::vector<std::string> boxes_;
};

// The name cases of an 8.3 file system mapped to this platform: a leading "/"
// stands for "C:\", a drive letter is refused, "\" is read as "/".
TEST_F(UserDirTest, ValidDosPathTable) {
  // Eight components of 9 characters with their separators make 72, and "ABCDEF" makes 78. With
  // "X" added the last component has only 7 characters, so the total length alone causes the
  // refusal.
  std::string n78;
  for (int i = 0; i < 8; ++i) n78 += "ABCDEFGH/";
  n78 += "ABCDEF";
  ASSERT_EQ(n78.size(), 78u);
  struct Case {
    std::string path;
    bool valid;
    const char* why;
  } cases[] = {
      {"/DATA/RUN1", true, "C:\\DATA\\RUN1: from the root"},
      {"\\DATA\\RUN1", true, "typed backslashes read as /"},
      {"/", true, "C:\\ alone: the root"},
      {"DATA/SUB", true, "relative"},
      {"DATA\\SUB", true, "relative, typed backslash"},
      {"DATA/", true, "an empty last component passes"},
      {"DATA//SUB", true, "two separators in a row pass"},
      {"C:DATA", false, "a drive letter without separator"},
      {"C:\\DATA", false, "no drives here"},
      {"C:/", false, "no drives here"},
      {"DATA:X", false, "a colon anywhere"},
      {".DATA", false, "the first character is no name character"},
      {"-X", false, "the first character is no name character"},
      {"ABCDEFGH", true, "8 characters"},
      {"ABCDEFGHI", false, "9 characters"},
      {"DATA/ABCDEFGHI", false, "9 characters in a later component"},
      {"A.TXT", true, "an extension of 3"},
      {"A.TEXT", false, "an extension of 4"},
      {"A.B.C", false, "a second dot"},
      {"DATA/../X", false, "a component of two dots"},
      {"A-B", false, "the minus sign is no name character"},
      {"A B", false, "a blank is no name character"},
      {"!#$%&()@/^_~", true, "every sign among the name characters"},
      {"", false, "empty"},
      {n78, true, "78 characters"},
      {n78 + "X", false, "79 characters"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidDosPath(c.path), c.valid) << '"' << c.path << "\": " << c.why;
}

TEST_F(UserDirTest, NormalizeFileCase) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/data/Points.DAT", "/DATA/points.dat"},
      {"c:\\data\\Points.DAT", "C:/DATA/points.dat"},
      {"Points.DAT", "points.dat"},
      {"work/F.", "WORK/f."},
      {"dir/", "DIR/"},
  };
  // Everything up to the last separator becomes upper case and the rest lower case, with "\"
  // turned into "/". "dir/" has nothing after its separator, so all of it counts as directory.
  for (const Case& c : cases) {
    std::string p = c.in;
    NormalizeFileCase(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
}

// What the program creates gets the letter case typed, and is shown so.
TEST_F(UserDirTest, EnterUserDirectoryCreatesNestedDirectoriesWithoutAQuestion) {
  s_.Line("Newcomer\\udir");
  std::string dir;
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, "Newcomer/udir");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"Newcomer"});
  EXPECT_EQ(Entries("Newcomer"), std::vector<std::string>{"udir"});
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_TRUE(s_.ScreenContains(" User directory name: Newcomer/udir"));
  EXPECT_FALSE(s_.ScreenContains("Enter user directory name"));
}

// Existing components are found whatever their case; the new one is made
// in the existing directory with the case typed.
TEST_F(UserDirTest, ANewDirectoryInAnExistingOneOfAnotherCase) {
  fs::create_directories("top");
  s_.Line("TOP/New");
  std::string dir;
  EnterUserDirectory(dir);
  // The name comes back as typed, although the directory on disk remains "top". Later users of the
  // name must therefore look it up without regard to case.
  EXPECT_EQ(dir, "TOP/New");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"top"});
  EXPECT_EQ(Entries("top"), std::vector<std::string>{"New"});
}

// The program writes into the user directory: an existing one that takes no
// new file is reported as such (not as missing), and the name asked again.
TEST_F(UserDirTest, AnExistingDirectoryThatCannotBeWrittenIsReported) {
  const std::string locked = geteuid() == 0 ? "/proc" : "locked";  // root writes into any other directory
  if (geteuid() != 0) {
    fs::create_directories("locked");
    // Read and execute allow listing and entering the directory, while the missing write
    // permission stops new files.
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  }
  // The skip comes before any step is queued; otherwise TearDown would report the unused steps.
  if (!fs::is_directory(locked) || fileio::DirectoryWritable(locked)) GTEST_SKIP() << "no unwritable directory";
  s_.Line(locked);
  Answer("The directory exists but can not be written:", kEnter);
  s_.Line("mine");
  std::string dir;
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, "mine");
  EXPECT_NE(boxes_[0].find(locked), std::string::npos);
  EXPECT_NE(boxes_[0].find("Enter directory name once again"), std::string::npos);
  // Offering to write here would make no sense for such a directory, so the box must not be the
  // one for ordinary existing directories.
  EXPECT_EQ(boxes_[0].find("Write in this directory ?"), std::string::npos);
}

// Data are only read from the source directory: one that cannot be written
// is accepted.
TEST_F(UserDirTest, EnterSourceDirectoryAcceptsADirectoryThatCannotBeWritten) {
  const std::string locked = geteuid() == 0 ? "/proc" : "locked";
  if (geteuid() != 0) {
    fs::create_directories("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  }
  if (!fs::is_directory(locked) || fileio::DirectoryWritable(locked)) GTEST_SKIP() << "no unwritable directory";
  s_.Line(locked);
  std::string dir;
  // Starts as true so that the false checked below can only come from the call.
  bool restart = true;
  EnterSourceDirectory(dir, restart);
  EXPECT_FALSE(restart);
  EXPECT_EQ(dir, locked);
  EXPECT_FALSE(s_.ScreenContains("directory has not been found."));
}

TEST_F(UserDirTest, ALongAcceptedNameStandsOnALineOfItsOwn) {
  std::string name;
  for (int i = 0; i < 6; ++i) name += "ABCDEFGH/";
  // The label takes 22 columns: 22 + 57 = 79 fits a row of 80, while 22 + 60 = 82 does not.
  name += "ABC";  // 57 characters: beside the label
  s_.Line(name);
  s_.Line(name + "DEF");  // 60 characters: on the next line
  std::string dir;
  EnterUserDirectory(dir);
  // Only the last component is new in this call, so the directory is made without a question and
  // no box answer is needed.
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, name + "DEF");
  EXPECT_TRUE(s_.ScriptDone());
  const std::string screen = s_.ScreenText();
  const int first = RowOf(screen, " User directory name: " + name);
  ASSERT_GT(first, 0);
  // The label is 22 characters long; the 23rd must be blank, which shows that no part of the name
  // was started beside it.
  EXPECT_EQ(RowText(screen, first + 1).substr(0, 23), " User directory name:  ");
  EXPECT_EQ(RowText(screen, first + 2).substr(0, 60), name + "DEF");
}

TEST_F(UserDirTest, EnterUserDirectoryDropsOneTrailingSeparator) {
  s_.Line("data\\");
  std::string dir;
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, "data");
  EXPECT_TRUE(fs::is_directory("data"));
}

TEST_F(UserDirTest, AFileInTheWayIsReportedAndTheNameAskedAgain) {
  fs::create_directories("top");
  // A file stands where the typed path needs a directory, and its case differs from the typed
  // "data", so the obstacle has to be found by a lookup that ignores case.
  Put("top/Data", "user data");
  s_.Line("top/data/sub");
  Answer("There is a file with the name", kEnter);
  s_.Line("top/other");
  std::string dir;
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, "top/other");
  EXPECT_EQ(Get("top/Data"), "user data");
  EXPECT_FALSE(fs::exists("top/Data/sub"));
  EXPECT_TRUE(fs::is_directory("top/other"));  // created in the existing "top"
  const std::string& box = boxes_[0];
  int row = RowOf(box, "There is a file with the name");
  ASSERT_GT(row, 0);
  // The box names the component that blocks the path, in the case typed and not as stored on disk.
  EXPECT_NE(RowText(box, row + 1).find("top/data"), std::string::npos);
  EXPECT_NE(box.find("Enter directory name once again"), std::string::npos);
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(UserDirTest, AnExistingDirectoryIsWrittenInOnlyWhenTheUserSaysSo) {
  fs::create_directories("Work");
  s_.Line("work");
  Answer("There is a directory with the name", kSecond);  // enter the name once again
  s_.Line("work");
  Answer("There is a directory with the name", kEnter);  // write in this directory
  std::string dir;
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, "work");
  EXPECT_NE(boxes_[0].find("Write in this directory ?"), std::string::npos);
  EXPECT_NE(boxes_[0].find("Enter the name once again ?"), std::string::npos);
  // "work" was matched to the existing "Work"; a second directory differing only in case would
  // show up here.
  EXPECT_EQ(Entries("."), std::vector<std::string>{"Work"});
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(UserDirTest, TheLastFolderIsRefusedInAnySpelling) {
  fs::create_directories("LAST");
  // Case, a trailing or doubled separator and a leading "./" must not hide the name. A first
  // character "." also breaks the name rules, as ".DATA" shows, so the box awaited here requires
  // the check for LAST to come before them.
  for (const char* name : {"last", "LAST/", "./last", "LAST\\", "Last//"}) {
    s_.Line(name);
    Answer("User directory is not allowed to be called  LAST", kEnter);
  }
  s_.Line("a-b");
  Answer("Directory name must consist of letters,numerals", kEnter);
  s_.Line("mine");
  std::string dir;
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, "mine");
  EXPECT_TRUE(s_.ScriptDone());
  // None of the refused spellings may leave a directory behind.
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"LAST", "mine"}));
}

TEST_F(UserDirTest, TheLastFolderIsRefusedAlsoWhenItIsMissing) {
  s_.Line("last/");
  // Nothing of that name exists here, so the refusal must rest on the name itself and not on a
  // directory found.
  Answer("User directory is not allowed to be called  LAST", kEnter);
  s_.Line("x");
  std::string dir;
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, "x");
  EXPECT_FALSE(fs::exists("LAST"));
  EXPECT_FALSE(fs::exists("last"));
}

TEST_F(UserDirTest, EnterSourceDirectoryAsksAgainForAMissingDirectory) {
  fs::create_directories("Src");
  Put("Src/garbage", "the user's own file");
  s_.Line("nodir");
  Answer("directory has not been found.", kEnter);  // enter the name once again
  s_.Line("src\\");
  std::string dir = "unchanged";
  bool restart = true;
  EnterSourceDirectory(dir, restart);
  EXPECT_FALSE(restart);
  // The trailing separator is dropped and the typed case kept, although the directory is called
  // "Src".
  EXPECT_EQ(dir, "src");
  // Unlike the user directory, a missing source directory is reported and not created.
  EXPECT_FALSE(fs::exists("nodir"));
  // The probe never touches a file of the user called "garbage".
  EXPECT_EQ(Get("Src/garbage"), "the user's own file");
  EXPECT_EQ(Entries("Src"), std::vector<std::string>{"garbage"});
  const std::string& box = boxes_[0];
  int row = RowOf(box, "directory has not been found.");
  // The name is expected on the row above the message, so the message cannot be on row 1.
  ASSERT_GT(row, 1);
  EXPECT_NE(RowText(box, row - 1).find("nodir"), std::string::npos);
  EXPECT_NE(box.find("Repeat the entire stage?"), std::string::npos);
  EXPECT_TRUE(s_.ScreenContains(" User directory name: src"));
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(UserDirTest, EnterSourceDirectoryRepeatsTheStageOnTheSecondAnswer) {
  s_.Line("a.text");
  Answer("The name consists of more than 8.3 signs:", kEnter);
  s_.Line("nodir");
  Answer("directory has not been found.", kSecond);
  // A value left from earlier, to show that repeating the stage empties the name and does not just
  // leave it alone.
  std::string dir = "OLD";
  bool restart = false;
  EnterSourceDirectory(dir, restart);
  EXPECT_TRUE(restart);
  EXPECT_EQ(dir, "");
  // Neither the accepted name nor the prompt may remain, since the stage starts over.
  EXPECT_FALSE(s_.ScreenContains("User directory name"));
  EXPECT_FALSE(s_.ScreenContains("Enter user directory name"));
  EXPECT_TRUE(s_.ScriptDone());
}

// A name of two dots is refused in both dialogs, so a user directory never
// climbs out of the directory its path starts from; a path beyond 78
// characters (the dialogs keep 79 of what is typed) gets the same message of
// the name rules, which covers the length as well. Nothing is created.
TEST_F(UserDirTest, TwoDotsAndPathsBeyond78CharactersAreRefusedByTheNameRules) {
  std::string n79;
  for (int i = 0; i < 8; ++i) n79 += "ABCDEFGH/";
  n79 += "ABCDEFG";
  ASSERT_EQ(n79.size(), 79u);
  const std::string n100 = n79 + std::string(21, 'X');
  fs::create_directories("in/DATA");
  fs::current_path("in");
  const std::vector<std::string> refused = {"..", "../x", "DATA/..", "DATA/../..", "DATA\\..\\y", n79, n100};

  for (const std::string& name : refused) {
    s_.Line(name);
    Answer("Directory name must consist of letters,numerals", kEnter);
  }
  s_.Line("ok");
  std::string dir;
  EnterUserDirectory(dir);
  EXPECT_EQ(dir, "ok");
  ASSERT_EQ(boxes_.size(), refused.size());
  for (const std::string& box : boxes_) EXPECT_NE(box.find("to the number not greater than  8.3"), std::string::npos);

  boxes_.clear();
  for (const std::string& name : refused) {
    s_.Line(name);
    Answer("The name consists of more than 8.3 signs:", kEnter);
  }
  s_.Line("data");
  bool restart = true;
  EnterSourceDirectory(dir, restart);
  EXPECT_FALSE(restart);
  EXPECT_EQ(dir, "data");
  EXPECT_EQ(boxes_.size(), refused.size());

  EXPECT_EQ(Entries("."), (std::vector<std::string>{"DATA", "ok"}));
  EXPECT_EQ(Entries(".."), std::vector<std::string>{"in"});
  EXPECT_TRUE(fs::is_empty("DATA"));
  EXPECT_TRUE(s_.ScriptDone());
  fs::current_path(dir_);
}

TEST_F(UserDirTest, FileAvailableReportsEveryFileThatCannotBeRead) {
  Put("Points.dat", "1 2");
  fs::create_directories("adir");
  EXPECT_TRUE(FileAvailable("POINTS.DAT"));  // found in any letter case, no box
  struct Case {
    std::string name;
    const char* why;
  } refused[] = {{"", "empty name"}, {"missing.dat", "no such file"}, {"nodir/x.dat", "no such directory"},
                 {"adir", "a directory"}};
  // All four answers are queued before the first call, because each call waits at its box until a
  // key arrives. The answers are used in order, so boxes_[i] belongs to refused[i].
  for (size_t i = 0; i < std::size(refused); ++i) Answer("There is no file", kEnter);
  for (const Case& c : refused) EXPECT_FALSE(FileAvailable(c.name)) << c.why;
  ASSERT_EQ(boxes_.size(), 4u);
  // The empty name leaves an empty line between the two halves of the text.
  int row = RowOf(boxes_[0], "There is no file");
  ASSERT_GT(row, 0);
  // Only blanks and the byte \xBA may stand on this row; any other character would be a name that
  // was not given.
  EXPECT_EQ(RowText(boxes_[0], row + 1).find_first_not_of(" \xBA"), std::string::npos)
      << RowText(boxes_[0], row + 1);
  EXPECT_NE(RowText(boxes_[0], row + 2).find("or it is inaccessible."), std::string::npos);
  EXPECT_NE(RowText(boxes_[1], row + 1).find("missing.dat"), std::string::npos);
  EXPECT_NE(boxes_[3].find("adir"), std::string::npos);
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(UserDirTest, FileAvailableReportsAFileThatMayNotBeRead) {
  Put("secret.dat", "x");
  fs::permissions("secret.dat", fs::perms::none);
  Answer("There is no file", kEnter);
  {
    const test_files::OwnFileRightsOnly rights;  // root reads every file otherwise
    ASSERT_TRUE(rights.ok());
    EXPECT_FALSE(FileAvailable("secret.dat"));
  }
  fs::permissions("secret.dat", fs::perms::owner_all);
}

TEST_F(UserDirTest, FileAvailableQuitAsksAndEndsTheProgramOnYes) {
  Answer("There is no file", kSecond);          // Quit ?
  // Answering No returns false to the caller; the file box is not shown a second time, so two
  // answers are enough for this call.
  Answer("Do you realy want to quit", kEnter);   // No
  EXPECT_FALSE(FileAvailable("missing"));
  Answer("There is no file", kSecond);
  Answer("Do you realy want to quit", kSecond);  // Yes
  try {
    FileAvailable("missing");
    // Reached only if the call returns. Ending the program throws ProgramExit, which lets the test
    // catch it and check for status 0.
    FAIL() << "the program did not end";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
}

}  // namespace
