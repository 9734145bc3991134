// The screen during a plot: the saved text screen, the start of the graphics
// screen, and the plot's exit handler with its report lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/base/exit_handler.h"
#include "platform/base/run_time_error.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "platform/program_end.h"
#include "stages/plot/graphics_screen.h"

namespace {

// The main loop's screen: the stage bar's line 1 and the output window below.
void MainScreen() {
  crt::Window(1, 1, 80, 25);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      crt::SetCell(x, y, crt::Cell{static_cast<uint8_t>('!' + (x * 3 + y) % 90), static_cast<uint8_t>(x + 7 * y)});
  crt::Window(1, 2, 80, 25);
  crt::SetTextAttr(0x70);
}

std::string Trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

TEST(SaveRestoreTextScreen, EveryCellAndTheCursorComeBack) {
  headless::Session s;
  MainScreen();
  crt::GotoXY(17, 9);
  crt::Cell before[25][80];
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) before[y - 1][x - 1] = crt::GetCell(x, y);
  TextScreenSave saved;
  SaveRestoreTextScreen(1, saved);
  EXPECT_EQ(saved.cursor, 17 + 100 * 9);

  crt::SetTextAttr(0x1F);
  crt::ClrScr();
  crt::Write("the screen of a plot dialog");
  SaveRestoreTextScreen(2, saved);  // neither direction: nothing
  EXPECT_EQ(crt::GetCell(1, 2).ch, 't');
  SaveRestoreTextScreen(0, saved);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(crt::GetCell(x, y), before[y - 1][x - 1]) << x << ", " << y;
  EXPECT_EQ(crt::WhereX(), 17);
  EXPECT_EQ(crt::WhereY(), 9);
}

TEST(InitGraphics, StartsAndClosesTheGraphicsScreen) {
  headless::Session s;
  ASSERT_TRUE(InitGraphics());
  EXPECT_TRUE(s.GraphicsShown());
  CloseGraphics();
  EXPECT_FALSE(s.GraphicsShown());
}

struct StartFailure {
  const char* name;
  bool colours;
  int start_error;
  std::string line;
};
void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.name; }

class InitGraphicsRefused : public testing::TestWithParam<StartFailure> {};

TEST_P(InitGraphicsRefused, WritesItsLineAndWaitsForAKey) {
  const StartFailure& c = GetParam();
  headless::Session s;
  MainScreen();
  crt::ClrScr();
  s.SetShowsColours(c.colours);
  s.SetGraphicsStartError(c.start_error);
  bool seen = false;
  s.Wait(10).KeyWhen(
      [&] {
        seen = s.Row(2) == c.line + std::string(80 - c.line.size(), ' ') && s.ScreenContains("  Press any key...");
        return true;
      },
      ' ');
  EXPECT_FALSE(InitGraphics());
  EXPECT_TRUE(seen) << s.ScreenText();
  EXPECT_FALSE(s.GraphicsShown());
  EXPECT_TRUE(s.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitGraphicsRefused,
    testing::Values(StartFailure{"NoColours", false, 0, " Sorry! The computer is not provided with EGA or VGA card."},
                    StartFailure{"TerminalCannotBeWritten", true, -12,
                                 " Error No -12 while initiating the graphic mode."}),
    [](const testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

// --- The plot's exit handler -------------------------------------------------------

struct FaultCase {
  const char* name;
  int code;
  int function_count, current_function;
  std::vector<std::string> rows;  // screen rows 21 .. (window rows 20 ..)
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PlotErrorReport : public testing::TestWithParam<FaultCase> {};

// A fault while the graph is on the screen ends the program through the
// plot's handler: the text screen is back before the first line is written,
// the lines stand from row 20 of the output window, Enter is awaited, and the
// program ends with the code of the fault.
TEST_P(PlotErrorReport, LinesFromRowTwentyThenEnter) {
  const FaultCase& c = GetParam();
  headless::Session s;
  MainScreen();
  bool text_screen_at_the_wait = false;
  s.KeyWhen(
      [&] {
        text_screen_at_the_wait = !s.GraphicsShown() && !GraphicsActive;
        return true;
      },
      '\r');
  const int status = RunProgram([&] {
    PlotExitScope scope;
    ASSERT_TRUE(InitGraphics());
    GraphicsActive = true;
    PlotFunctionCount = c.function_count;
    PlotCurrentFunction = c.current_function;
    throw RunTimeError(c.code);
  });
  EXPECT_EQ(status, c.code);
  EXPECT_TRUE(text_screen_at_the_wait);
  EXPECT_TRUE(s.ScriptDone());
  // Written over the text screen as it stands, each row written cleared to
  // its end (no old text of the screen beside the lines).
  for (size_t i = 0; i < c.rows.size(); ++i)
    EXPECT_EQ(Trimmed(s.Row(21 + static_cast<int>(i))), Trimmed(c.rows[i])) << i;
  // The last line of the window is cleaned, the colours are the normal ones,
  // the cursor on row 24 of the window.
  EXPECT_EQ(Trimmed(s.Row(25)), "");
  EXPECT_EQ(crt::TextAttr(), 0x07);
  EXPECT_EQ(crt::WhereY(), 24);
  EXPECT_EQ(crt::WhereX(), 1);
  PlotFunctionCount = PlotCurrentFunction = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotErrorReport,
    testing::Values(
        FaultCase{"DivisionByZeroInTheThirdOfFourCurves", 200, 4, 3,
                  {"              Plot error!!!", " Division by zero when calculating 3-rd function value.",
                   " Program terminated.  <Enter>"}},
        FaultCase{"DivisionByZeroWithOneFunction", 200, 1, 1,
                  {"              Plot error!!!", " Division by zero when calculating function value.",
                   " Program terminated.  <Enter>"}},
        FaultCase{"OverflowBeforeAnyCurve", 205, 4, 0,
                  {"              Plot error!!!", "  Floating point overflow when calculating function value.",
                   " Program terminated.  <Enter>"}},
        FaultCase{"InvalidOperationBeforeAnyCurve", 207, 3, 0,
                  {"              Plot error!!!", " Invalid argument of elementary function",
                   " when calculating function value.", " Program terminated.  <Enter>"}},
        FaultCase{"InvalidOperationInTheSecondCurve", 207, 3, 2,
                  {"              Plot error!!!", " Invalid argument of elementary function",
                   " when calculating 2-nd function value.", " Program terminated.  <Enter>"}},
        FaultCase{"HeapOverflow", 203, 2, 1, {"              Plot error!!!", "Runtime error 203.  <Enter>"}},
        FaultCase{"CtrlBreak", 255, 2, 0,
                  {"              Plot error!!!", " Ctrl+Break interruption.         <Enter>"}}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(PlotErrorReport, TheHandlerFoundIsPutBack) {
  headless::Session s;
  int reported = 0;
  ScopedExitHandler outer([&](int code) { reported = code; });
  { PlotExitScope scope; }
  EXPECT_EQ(RunProgram([] { throw RunTimeError(kDivisionByZero); }), kDivisionByZero);
  EXPECT_EQ(reported, kDivisionByZero);
  EXPECT_FALSE(s.ScreenContains("Plot error"));
}

TEST(PlotErrorReport, AConfirmedQuitInAPlotDialogEndsWithoutLinesOrWait) {
  headless::Session s;
  MainScreen();
  crt::GotoXY(1, 10);
  s.Esc().Ext(crt::keys::kDown).Enter();  // Esc, then "Yes" in the quit box
  const int status = RunProgram([] {
    PlotExitScope scope;
    MessageBox("Graph with :;- measuring points.;;Plot settings:", "default;user...", 1);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(s.ScriptDone());  // no Enter was waited for
  EXPECT_FALSE(s.ScreenContains("Plot error"));
  EXPECT_FALSE(s.ScreenContains("<Enter>"));
  EXPECT_TRUE(s.ScreenContains(" Program terminated."));
  EXPECT_EQ(Trimmed(s.Row(24)), "");
  EXPECT_EQ(Trimmed(s.Row(25)), "");
}

TEST(PlotErrorReport, AnyEndOfTheProgramClosesTheGraphicsScreen) {
  headless::Session s;
  const int status = RunProgram([&] {
    PlotExitScope scope;
    ASSERT_TRUE(InitGraphics());
    throw ProgramExit{143};  // a termination signal while the graph is shown
  });
  EXPECT_EQ(status, 143);
  EXPECT_FALSE(s.GraphicsShown());
}

TEST(ScreenGeometry, TheGraphicsScreenIs640By480WithSquarePixels) {
  PlotState st;
  st.MaxX = st.MaxY = 0;
  ReadScreenGeometry(st);
  EXPECT_EQ(st.MaxX, 639);
  EXPECT_EQ(st.MaxY, 479);
  EXPECT_EQ(Extended(st.aspect), 1);
}

}  // namespace
