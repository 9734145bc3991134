// Two functions typed from the keyboard (the first one fixed after a refusal),
// saved to the user directory and to "LAST", then read back from both to the
// same compiled functions.
#include "scenarios/func_stage_fixture.h"

namespace func_stage_test {
namespace {

TEST_F(FuncStageTest, TypedSavedAndReadBackFromUserDirectoryAndLast) {
  // Function 1: refused first (an open parenthesis), then typed on two lines.
  Menu("Enter the 1-st function from:", 1);
  PressWhen("Enter the 1-st function expression: (press double <Enter> at the end)", 'a');
  s_.Line("1*x1+(x2");
  Typed("");
  Choose("The opened parenthesis is not closed.", 1);
  Typed("a1*x1");
  Typed("+a2-x2");
  Typed("");
  Choose("Save the 1-st function  (overwrite function.1 file) ?", 2);
  PressWhen("Enter user directory name:", 'w');
  Typed("ork");
  // Function 2: "x" and "1" on two lines join to x1.
  Menu("Enter the 2-nd function from:", 1);
  Typed("SIN(x");
  Typed("1)*a2");
  Typed("");
  Choose("Save the 2-nd function  (overwrite function.2 file) ?", 2);
  ASSERT_TRUE(Run(2, 2, 2));
  EXPECT_TRUE(s_.ScriptDone());

  EXPECT_EQ(user_dir_, "work");
  EXPECT_TRUE(s_.ScreenContains(" User directory name: work"));
  EXPECT_TRUE(s_.ScreenContains("  The 2-nd function expression:"));
  EXPECT_TRUE(s_.ScreenContains(" SIN(x1)*a2"));
  // The keyboard lines were erased once the function compiled.
  EXPECT_FALSE(s_.ScreenContains("press double <Enter>"));
  EXPECT_EQ(Get("work/function.1"), " a1*x1+a2-x2\r\n");
  EXPECT_EQ(Get("work/function.2"), " SIN(x1)*a2\r\n");
  EXPECT_EQ(Get("LAST/function.1"), " a1*x1+a2-x2\r\n");
  EXPECT_EQ(Get("LAST/function.2"), " SIN(x1)*a2\r\n");
  EXPECT_TRUE(FunctionParams[1].Contains(1));
  EXPECT_TRUE(FunctionParams[1].Contains(2));
  EXPECT_FALSE(FunctionParams[2].Contains(1));
  EXPECT_TRUE(FunctionParams[2].Contains(2));
  EXPECT_EQ(ResultSlots.Size(), MaxInstructionCount);
  const CompiledFunction typed1 = CompiledFunctions[1];
  const CompiledFunction typed2 = CompiledFunctions[2];
  ASSERT_GT(typed1.Count, 1);

  // From the user directory's files: no save question, copied to "LAST".
  // The copies in "LAST" are replaced by LF files first, to see them rewritten.
  Put("LAST/function.1", "a1*x1+\na2-x2\n");
  Put("LAST/function.2", "SIN(x1)\n*a2\n");
  DiscardCompiledFunctions();
  Menu("Enter the 1-st function from:", 3);
  AnyKey();
  Menu("Enter the 2-nd function from:", 3);
  ASSERT_TRUE(Run(2, 2, 2));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_TRUE(SameCompiled(CompiledFunctions[1], typed1));
  EXPECT_TRUE(SameCompiled(CompiledFunctions[2], typed2));
  EXPECT_EQ(Get("LAST/function.1"), " a1*x1+a2-x2\r\n");
  EXPECT_EQ(Get("LAST/function.2"), " SIN(x1)*a2\r\n");

  // From "LAST" (as LF files): the save question is asked, nothing is copied.
  Put("LAST/function.1", "a1*x1+\na2-x2\n");
  Put("LAST/function.2", "SIN(x1)\n*a2\n");
  DiscardCompiledFunctions();
  Menu("Enter the 1-st function from:", 2);
  AnyKey();
  Choose("Save the 1-st function  (overwrite function.1 file) ?", 1);
  Menu("Enter the 2-nd function from:", 2);
  Choose("Save the 2-nd function  (overwrite function.2 file) ?", 1);
  ASSERT_TRUE(Run(2, 2, 2));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_TRUE(SameCompiled(CompiledFunctions[1], typed1));
  EXPECT_TRUE(SameCompiled(CompiledFunctions[2], typed2));
  EXPECT_EQ(Get("LAST/function.1"), "a1*x1+\na2-x2\n");
  EXPECT_EQ(Get("LAST/function.2"), "SIN(x1)\n*a2\n");
  EXPECT_EQ(Get("work/function.1"), " a1*x1+a2-x2\r\n");
}

TEST_F(FuncStageTest, OneFunctionHasNoOrdinalAndEscGivesTheStageUp) {
  Menu("Enter the function from:", 1);
  Typed("x1*a3");  // r = 2: no parameter a3
  Typed("");
  PressWhen("Every parameter and coordinate must be denoted respectively:", 27);
  EXPECT_FALSE(Run(2, 1, 2));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_EQ(CompiledFunctions[1].Count, 0);
  EXPECT_FALSE(fs::exists("LAST/function.1"));
}

TEST_F(FuncStageTest, HelpBoxLeadsToTheSources) {
  Menu("Enter the function from:", 6);
  Choose("Each function must have all terms transferred to one side of an equation", 1);
  Typed("x1-a1");
  Typed("");
  Choose("Save the function  (overwrite function.1 file) ?", 1);
  ASSERT_TRUE(Run(2, 1, 1));
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_EQ(Get("LAST/function.1"), " x1-a1\r\n");
}

}  // namespace
}  // namespace func_stage_test
