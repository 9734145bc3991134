// Function texts read from files: LF line ends, a typed name ending in ".",
// the save question and the copy in "LAST" by source, and the failures.
#include "expr/code_gen.h"
#include "scenarios/func_stage_fixture.h"

namespace func_stage_test {
namespace {

// Compiles the text directly, without dialogs or files, to give the reference that SameCompiled
// holds the stage's result against. A failed compilation is only recorded, not fatal, so the
// caller still gets f and goes on to its own comparison.
CompiledFunction Compiled(const std::string& text, int d, int r) {
  CompiledFunction f;
  FunctionCompilation c = CompileFunctionText(text, d, r, FunctionTextSource{}, f);
  EXPECT_TRUE(c.ok) << c.message;
  return f;
}

TEST_F(FuncStageTest, AFileWithLineFeedsAloneReadsAsTyped) {
  fs::create_directories("Data");
  // The line feed falls between two terms; the expected text below shows that it is dropped and
  // not turned into a space.
  Put("Data/Func.txt", "a1*EXP(-a2*x1)\n-x2\n");
  Menu("Enter the function from:", 4);
  // The first letter goes out as the key that waits for the prompt and the rest follows as a line,
  // so the name entered is "data\func.txt". It has to find "Data/Func.txt" in spite of the other
  // case and the backslash.
  PressWhen(" Enter file name : ", 'd');
  Typed("ata\\func.txt");
  Choose("Save the function  (overwrite function.1 file) ?", 1);
  ASSERT_TRUE(Run(2, 1, 2));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_TRUE(s_.ScreenContains(" a1*EXP(-a2*x1)-x2"));
  EXPECT_TRUE(SameCompiled(CompiledFunctions[1], Compiled("a1*EXP(-a2*x1)-x2", 2, 2)));
  EXPECT_EQ(Get("LAST/function.1"), " a1*EXP(-a2*x1)-x2\r\n");
  // The source keeps its own line ends; only the copy in "LAST" gets the leading space and CR LF.
  EXPECT_EQ(Get("Data/Func.txt"), "a1*EXP(-a2*x1)\n-x2\n");
}

TEST_F(FuncStageTest, ALongTextIsSavedInLinesAndReadBackTheSame) {
  std::string text = "a1";
  // Forty terms of 8 or 9 characters after "a1" make 352 characters, enough for the saved file to
  // need several lines.
  for (int k = 0; k < 40; ++k) text += "+a2*x1^" + std::to_string(k);
  Put("long.txt", text);
  Menu("Enter the function from:", 4);
  Typed("long.txt");
  Choose("Save the function  (overwrite function.1 file) ?", 1);
  ASSERT_TRUE(Run(1, 1, 2));
  const CompiledFunction first = CompiledFunctions[1];
  const std::string saved = Get("LAST/function.1");
  EXPECT_GT(std::count(saved.begin(), saved.end(), '\n'), 3);
  Menu("Enter the function from:", 2);
  Choose("Save the function  (overwrite function.1 file) ?", 1);
  // Without this the comparison below could pass on the function left from the first run.
  DiscardCompiledFunctions();
  ASSERT_TRUE(Run(1, 1, 2));
  EXPECT_TRUE(SameCompiled(CompiledFunctions[1], first));
  EXPECT_EQ(Get("LAST/function.1"), saved);
}

// Which sources are offered for saving in the user directory and which are
// copied to "LAST".
TEST_F(FuncStageTest, SaveAndCopyRulesBySource) {
  // One source with what the stage should do with it: asked tells whether the save question
  // appears, copied whether "LAST/function.1" is written anew.
  struct Case {
    const char* source;
    int option;
    const char* typed;  // the file name for "any file"
    const char* text;   // the function that source holds
    bool asked;
    bool copied;
  } cases[] = {
      {"keyboard", 1, "", "x1/a1", true, true},
      {"previous data", 2, "", "x1+a1", true, false},
      {"the function file of the user directory", 3, "", "x1-a1", false, true},
      {"any file", 4, "other\\g.", "x1*a1", true, true},
      {"any file naming the user directory's file", 4, "work/function.", "x1-a1", false, true},
      {"any file naming the copy in LAST", 4, "last/function.", "x1+a1", true, false},
      {"any file \"function.\" with no user directory named", 4, "function.", "x1^a1", true, true},
  };
  fs::create_directories("Work");
  fs::create_directories("Other");
  // The same function as the "x1+a1" cases but split by line feeds, so a rewrite would show: a
  // copy would read " x1+a1\r\n", an untouched file keeps these bytes.
  const std::string last_lf = "x1+\na1\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Comparing with a std::string compares the characters, not the pointers. Only the last case
    // runs with no user directory, so "function." there means the file in the working directory.
    user_dir_ = c.typed == std::string("function.") ? "" : "WORK";
    // All four files are put back for each case, since a case that copies has overwritten
    // "LAST/function.1". Each holds a different operator, so the compiled result tells which file
    // was read.
    Put("LAST/function.1", last_lf);
    Put("function.1", "x1^a1");
    Put("Work/function.1", "x1-a1");
    Put("Other/g.1", "x1*a1");
    DiscardCompiledFunctions();
    Menu("Enter the function from:", c.option);
    if (c.option == 1) {
      Typed(c.text);
      // The empty line ends the keyboard input.
      Typed("");
    }
    if (c.option == 4) Typed(c.typed);
    if (c.asked) Choose("Save the function  (overwrite function.1 file) ?", 1);
    ASSERT_TRUE(Run(1, 1, 1));
    EXPECT_TRUE(s_.ScriptDone());
    const std::string text = c.text;
    EXPECT_EQ(Get("LAST/function.1"), c.copied ? " " + text + "\r\n" : last_lf);
    EXPECT_EQ(Get("Work/function.1"), "x1-a1");  // answered No, or not asked
    EXPECT_TRUE(SameCompiled(CompiledFunctions[1], Compiled(text, 1, 1)));
  }
}

TEST_F(FuncStageTest, AnOverlongTypedTextIsRefusedAsTooLong) {
  Menu("Enter the function from:", 1);
  // Every line also leaves a parenthesis open, yet the message awaited below is the one about
  // length.
  for (int k = 0; k < 20; ++k) Typed(std::string(254, '1') + "(");  // 5100 characters
  Typed("");
  PressWhen("Function expression is too long.", 27);
  EXPECT_FALSE(Run(1, 1, 1));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_EQ(CompiledFunctions[1].Count, 0);
}

TEST_F(FuncStageTest, SavingCreatesTheUserDirectoryAndTheLastFolder) {
  // SetUp has made this folder, so it must go for the test to show that saving makes it again.
  fs::remove_all("LAST");
  Menu("Enter the function from:", 1);
  Typed("x1-a1");
  Typed("");
  Choose("Save the function  (overwrite function.1 file) ?", 2);
  // The question about saving was answered with yes while user_dir_ is empty, so a directory name
  // is asked for; both levels of it are missing at this point.
  Typed("new\\dir");
  ASSERT_TRUE(Run(1, 1, 1));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_EQ(user_dir_, "new/dir");  // created as typed
  EXPECT_EQ(Get("new/dir/function.1"), " x1-a1\r\n");
  EXPECT_EQ(Get("LAST/function.1"), " x1-a1\r\n");
}

TEST_F(FuncStageTest, AFailedWriteIsReportedAndTheFunctionKept) {
  fs::remove_all("LAST");
  Put("LAST", "a file where the folder should be");
  fs::create_directories("Work/function.1");  // a directory in place of the file
  user_dir_ = "WORK";
  Menu("Enter the function from:", 1);
  Typed("x1-a1");
  Typed("");
  Choose("Save the function  (overwrite function.1 file) ?", 2);
  // Both writes fail, each with its own message, first the user directory's and then the one in
  // "LAST"; after both are answered the stage still succeeds.
  Choose("WORK/function.1", 1);
  Choose("LAST/function.1", 1);
  ASSERT_TRUE(Run(1, 1, 1));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_GT(CompiledFunctions[1].Count, 0);
  EXPECT_EQ(Get("LAST"), "a file where the folder should be");
  EXPECT_TRUE(fs::is_directory("Work/function.1"));
}

TEST_F(FuncStageTest, AFailedWriteNamesTheFileInTheMessage) {
  fs::create_directories("Work/function.1");
  user_dir_ = "WORK";
  Menu("Enter the function from:", 1);
  Typed("x1-a1");
  Typed("");
  Choose("Save the function  (overwrite function.1 file) ?", 2);
  PressWhen("Is a directory", '\r');  // the system's reason, in the box that names the file
  ASSERT_TRUE(Run(1, 1, 1));
  EXPECT_TRUE(s_.ScriptDone());
  // The failed write in the user directory does not keep the copy from reaching "LAST".
  EXPECT_EQ(Get("LAST/function.1"), " x1-a1\r\n");
}

TEST_F(FuncStageTest, AMissingSourceLeadsBackToTheMenu) {
  fs::create_directories("Src");
  Put("Src/f.1", "a1*x1");
  // No user directory yet: asked for; a missing one, then the stage again.
  Menu("Enter the 1-st function from:", 3);
  // The refused name is not kept: user_dir_ is still empty at the end.
  Typed("nodir");
  Choose("directory has not been found.", 2);
  // A missing file: the message, then the menu again.
  Menu("Enter the 1-st function from:", 4);
  Typed("src/nofile.");
  Choose("There is no file", 1);
  // A typed name ending in "." gets the function number.
  Menu("Enter the 1-st function from:", 4);
  // Becomes "src\F.1" for function 1 and finds "Src/f.1".
  Typed("src\\F.");
  AnyKey();
  Choose("Save the 1-st function  (overwrite function.1 file) ?", 1);
  // Esc at the second function gives up the stage, so Run answers false, but the first function
  // stays compiled and its copy stays in "LAST".
  PressWhen("Enter the 2-nd function from:", 27);
  EXPECT_FALSE(Run(1, 2, 1));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_EQ(user_dir_, "");
  EXPECT_TRUE(SameCompiled(CompiledFunctions[1], Compiled("a1*x1", 1, 1)));
  EXPECT_EQ(Get("LAST/function.1"), " a1*x1\r\n");
}

}  // namespace
}  // namespace func_stage_test
