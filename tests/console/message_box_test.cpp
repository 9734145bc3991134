// The message box on a headless screen: what it draws, how the user chooses,
// what Esc does, and that the screen comes back as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/base/exit_handler.h"
#include "platform/headless/headless.h"

namespace {

using crt::keys::kDown;
using crt::keys::kUp;

std::vector<crt::Cell> AllCells(const headless::Session& s) {
  std::vector<crt::Cell> out;
  for (int y = 1; y <= crt::kScreenRows; ++y)
    for (int x = 1; x <= crt::kScreenCols; ++x) out.push_back(s.CellAt(x, y));
  return out;
}

std::string Text(const headless::Session& s, int x, int y, int len) {
  return s.Row(y).substr(static_cast<size_t>(x - 1), static_cast<size_t>(len));
}

// What the caller had before the box: the box must give all of it back.
struct Caller {
  std::vector<crt::Cell> cells;
  int wx1, wy1, wx2, wy2, x, y, shape_start, shape_end, mouse;
  uint8_t attr;
  static Caller Take(const headless::Session& s) {
    Caller c;
    c.cells = AllCells(s);
    crt::GetWindow(c.wx1, c.wy1, c.wx2, c.wy2);
    c.x = crt::WhereX();
    c.y = crt::WhereY();
    GetCursorShape(c.shape_start, c.shape_end);
    c.mouse = s.MouseShowCount();
    c.attr = crt::TextAttr();
    return c;
  }
  void ExpectSame(const Caller& o) const {
    EXPECT_TRUE(cells == o.cells) << "screen cells differ";
    EXPECT_EQ(std::vector<int>({wx1, wy1, wx2, wy2}), std::vector<int>({o.wx1, o.wy1, o.wx2, o.wy2}));
    EXPECT_EQ(x, o.x);
    EXPECT_EQ(y, o.y);
    EXPECT_EQ(shape_start, o.shape_start);
    EXPECT_EQ(shape_end, o.shape_end);
    EXPECT_EQ(mouse, o.mouse);
    EXPECT_EQ(attr, o.attr);
  }
};

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A screen like the program's: a bar on line 1, text below it.
    crt::SetTextAttr(0x30);
    crt::GotoXY(1, 1);
    crt::ClrEol();
    crt::Write(" Base  Func");
    crt::Window(1, 2, 80, 25);
    crt::SetTextAttr(0x70);
    crt::ClrScr();
    for (int i = 0; i < 23; ++i)
      crt::WriteLn("background line " + std::to_string(i) + " with some text on it");
    crt::GotoXY(7, 4);
    crt::SetTextAttr(0x1E);
    SetCursorShape(0, 13);
    ShowMouse();
  }
  // Presses `key` once the box is up, after `look` has looked at the screen.
  void Then(uint8_t key, std::function<void()> look) { s.KeyAfterLook(std::move(look), key); }
  headless::Session s;
};

}  // namespace

TEST_F(MessageBoxTest, DrawsFrameTextSeparatorOptionsAndBar) {
  const Caller before = Caller::Take(s);
  // "Hello" with "No;Yes": W = 7, H = 4, inner area columns 37..43, rows 11..14.
  Then('\r', [&] {
    EXPECT_EQ(s.CellAt(36, 10), crt::Cell({201, 0x71}));
    EXPECT_EQ(s.CellAt(37, 10), crt::Cell({205, 0x71}));
    EXPECT_EQ(s.CellAt(43, 10), crt::Cell({205, 0x71}));
    EXPECT_EQ(s.CellAt(44, 10), crt::Cell({187, 0x71}));
    EXPECT_EQ(s.CellAt(36, 11), crt::Cell({186, 0x71}));
    EXPECT_EQ(s.CellAt(44, 14), crt::Cell({186, 0x71}));
    EXPECT_EQ(s.CellAt(36, 15), crt::Cell({200, 0x71}));
    EXPECT_EQ(s.CellAt(44, 15), crt::Cell({188, 0x71}));
    EXPECT_EQ(Text(s, 37, 11, 7), " Hello ");
    EXPECT_EQ(s.CellAt(38, 11).attr, 0x70);
    EXPECT_EQ(s.CellAt(36, 12), crt::Cell({204, 0x71}));
    for (int x = 37; x <= 43; ++x) EXPECT_EQ(s.CellAt(x, 12), crt::Cell({196, 0x71}));
    EXPECT_EQ(s.CellAt(44, 12), crt::Cell({185, 0x71}));
    EXPECT_EQ(Text(s, 37, 13, 7), " No    ");
    EXPECT_EQ(Text(s, 37, 14, 7), " Yes   ");
    for (int x = 37; x <= 43; ++x) {
      EXPECT_EQ(s.CellAt(x, 13).attr, 0x3E);  // the bar on option 1
      // Option text in the option colour, the rest of the row in the frame's.
      EXPECT_EQ(s.CellAt(x, 14).attr, x >= 38 && x <= 40 ? 0x70 : 0x71);
    }
    EXPECT_EQ(s.CellAt(36, 13).attr, 0x71);
    // One column and one row beyond the frame are left as they were.
    EXPECT_EQ(s.CellAt(45, 12), before.cells[11 * 80 + 44]);
    // The hint line.
    EXPECT_EQ(s.Row(25).substr(9, 57),
              "\x18 \x19 -scroll  \x11\xD9-select  ESC-exit  Alt+Tab-switch over... ");
    EXPECT_EQ(s.CellAt(1, 25), crt::Cell({' ', 0x20}));
    EXPECT_EQ(s.CellAt(10, 25).attr, 0x30);
    EXPECT_EQ(s.CellAt(11, 25).attr, 0x20);
    EXPECT_EQ(s.CellAt(12, 25).attr, 0x30);
    EXPECT_EQ(s.CellAt(14, 25).attr, 0x20);
    EXPECT_EQ(s.CellAt(23, 25).attr, 0x30);  // the Enter sign
    EXPECT_EQ(s.CellAt(24, 25).attr, 0x30);
    EXPECT_EQ(s.CellAt(25, 25).attr, 0x20);
    EXPECT_EQ(s.CellAt(34, 25).attr, 0x30);  // "ESC"
    EXPECT_EQ(s.CellAt(36, 25).attr, 0x30);
    EXPECT_EQ(s.CellAt(37, 25).attr, 0x20);
    EXPECT_EQ(s.CellAt(44, 25).attr, 0x30);  // "Alt+Tab"
    EXPECT_EQ(s.CellAt(50, 25).attr, 0x30);
    EXPECT_EQ(s.CellAt(51, 25).attr, 0x20);
    EXPECT_EQ(s.CellAt(80, 25), crt::Cell({' ', 0x20}));
  });
  EXPECT_EQ(MessageBox("Hello", "No;Yes", 1), '1');
  EXPECT_TRUE(s.ScriptDone());
  Caller::Take(s).ExpectSame(before);
}

TEST_F(MessageBoxTest, CodeTwoIsRed) {
  // "Error!!!;Bad" with "Retry": W = 10, inner columns 36..45, rows 11..14.
  Then('\r', [&] {
    EXPECT_EQ(s.CellAt(35, 10), crt::Cell({201, 0x74}));
    EXPECT_EQ(s.CellAt(37, 11), crt::Cell({'E', 0x74}));
    EXPECT_EQ(s.CellAt(39, 12), crt::Cell({'B', 0x74}));
    EXPECT_EQ(s.CellAt(35, 13), crt::Cell({204, 0x74}));
    EXPECT_EQ(s.CellAt(37, 14), crt::Cell({'R', 0x5E}));
    EXPECT_EQ(s.CellAt(36, 14).attr, 0x5E);
    EXPECT_EQ(s.CellAt(45, 14).attr, 0x5E);
  });
  EXPECT_EQ(MessageBox("Error!!!;Bad", "Retry", -2), '1');
}

TEST_F(MessageBoxTest, ArrowsWrapAroundAndMoveTheBar) {
  // Three options and no text: separator on row 11, options on rows 12..14.
  s.Ext(kUp);
  Then('\r', [&] {
    EXPECT_EQ(s.CellAt(40, 14).attr, 0x3E);
    EXPECT_EQ(s.CellAt(40, 12).attr, 0x70);
  });
  EXPECT_EQ(MessageBox("", "a;b;c", 1), '3');

  s.Ext(kDown).Ext(kDown).Ext(kDown);
  s.Enter();
  EXPECT_EQ(MessageBox("", "a;b;c", 1), '1');

  s.Key(5).Key(5).Enter();  // Ctrl+E is Up as well
  EXPECT_EQ(MessageBox("", "a;b;c", 1), '2');
  s.Key(24).Enter();  // Ctrl+X is Down as well
  EXPECT_EQ(MessageBox("", "a;b;c", 1), '2');

  // A tenth option answers ":".
  s.Ext(kUp).Enter();
  EXPECT_EQ(MessageBox("", "1;2;3;4;5;6;7;8;9;10", 1), ':');
}

TEST_F(MessageBoxTest, HotKeysKAndFInEitherCase) {
  const struct {
    const char* options;
    std::string keys;
    char answer;
  } cases[] = {
      {"No;Yes", "k", '1'},  {"No;Yes", "K", '1'},  {"No;Yes", "f", '2'},
      {"No;Yes", "F", '2'},  {"a;b;c", "f", '2'},   {"OK", "f\r", '1'},
      {"No;Yes", "yn2\r", '1'},  // other keys, digits included, are ignored
  };
  for (const auto& c : cases) {
    s.Text(c.keys);
    EXPECT_EQ(MessageBox("Question", c.options, 1), c.answer) << c.options << " " << c.keys;
    EXPECT_TRUE(s.ScriptDone());
  }
}

TEST_F(MessageBoxTest, EscUnderANegativeCodeAnswersX) {
  s.Esc();
  EXPECT_EQ(MessageBox("Text", "No;Yes", -1), 'X');
  s.Esc();
  EXPECT_EQ(MessageBox("Text", "No;Yes", -2), 'X');
}

TEST_F(MessageBoxTest, EscUnderAPositiveCodeAsksToQuitThenShowsTheBoxAgain) {
  const Caller before = Caller::Take(s);
  bool asked = false, shown_again = false;
  s.Esc();
  Then('\r', [&] {  // "No" in the quit question
    asked = s.ScreenContains(" Do you realy want to quit the program ? ") &&
            !s.ScreenContains("Original");
  });
  s.Ext(kDown);
  Then('\r', [&] { shown_again = s.ScreenContains(" Original ") && !s.ScreenContains("realy"); });
  EXPECT_EQ(MessageBox("Original", "One;Two", 2), '2');
  EXPECT_TRUE(asked);
  EXPECT_TRUE(shown_again);
  Caller::Take(s).ExpectSame(before);
}

// Esc pressed again and again never deepens the call stack: each Esc closes
// the box before the next one opens.
TEST_F(MessageBoxTest, RepeatedEscAlternatesBetweenTheBoxAndTheQuestion) {
  for (int i = 0; i < 2000; ++i) s.Esc();  // 1000 times: box, question (Esc asks again)
  s.Enter().Enter();
  EXPECT_EQ(MessageBox("Original", "One;Two", 1), '1');
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(MessageBoxTest, ConfirmQuitReturnsOnNoAndEndsTheProgramOnYes) {
  s.Key('k');
  ConfirmQuit();  // "No" returns
  s.Esc().Key('f');  // Esc asks again, then "Yes"
  try {
    ConfirmQuit();
    ADD_FAILURE() << "ConfirmQuit returned after Yes";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(s.Row(24), std::string(80, ' '));
  EXPECT_EQ(s.Row(25), std::string(80, ' '));
}

TEST_F(MessageBoxTest, ClickOnAnOptionRowChoosesIt) {
  // "Hello" with "No;Yes": options on rows 13 and 14, columns 37..43.
  const uint64_t t0 = s.NowMs();
  s.Click(43, 14);
  EXPECT_EQ(MessageBox("Hello", "No;Yes", 1), '2');
  EXPECT_GE(s.NowMs() - t0, 133u);
  s.Click(37, 13);
  EXPECT_EQ(MessageBox("Hello", "No;Yes", 1), '1');
}

TEST_F(MessageBoxTest, ClicksOffTheOptionRowsDoNothing) {
  // The frame, the separator, a text line, the column beyond the bar, line 1.
  s.Click(36, 13).Click(44, 14).Click(40, 12).Click(40, 11).Click(40, 10).Click(40, 15);
  s.Click(30, 13).Click(40, 1);
  s.Enter();
  EXPECT_EQ(MessageBox("Hello", "No;Yes", 1), '1');
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(MessageBoxTest, NoOptionsWaitsForEnterWithoutEcho) {
  const Caller before = Caller::Take(s);
  s.Text("abc").Ext(kDown).Esc().Enter();
  EXPECT_EQ(MessageBox("Working;please wait", "", 1), '0');
  EXPECT_TRUE(s.ScriptDone());
  Caller::Take(s).ExpectSame(before);
}

TEST_F(MessageBoxTest, LargestBoxFillsColumns1To80AndRows1To23) {
  const Caller before = Caller::Take(s);
  std::string text, options;
  for (int i = 0; i < 10; ++i) {
    text += (i ? ";" : "") + std::string(i == 0 ? 76 : 5, 't');
    options += (i ? ";" : "") + std::string("o") + std::to_string(i);
  }
  Then('\r', [&] {
    EXPECT_EQ(s.CellAt(1, 1).ch, 201);
    EXPECT_EQ(s.CellAt(80, 1).ch, 187);
    EXPECT_EQ(s.CellAt(1, 23).ch, 200);
    EXPECT_EQ(s.CellAt(80, 23).ch, 188);
    EXPECT_EQ(s.CellAt(1, 12).ch, 204);  // the separator after 10 text lines
    EXPECT_EQ(Text(s, 2, 2, 78), " " + std::string(76, 't') + " ");
    EXPECT_EQ(Text(s, 3, 13, 2), "o0");
    EXPECT_EQ(Text(s, 3, 22, 2), "o9");
  });
  EXPECT_EQ(MessageBox(text, options, 1), '1');
  Caller::Take(s).ExpectSame(before);
}

TEST_F(MessageBoxTest, TooManyOptionsShowOneErrorOptionThatAnswers1) {
  Then('\r', [&] {
    EXPECT_TRUE(s.ScreenContains("Error!: Starting string containes too many elementary strings"));
  });
  EXPECT_EQ(MessageBox("Pick", "1;2;3;4;5;6;7;8;9;10;11", 1), '1');
}

TEST_F(MessageBoxTest, OverAGraphTheAnswerIs1AfterAKey) {
  struct GraphShown {
    GraphShown() { GraphicsActive = true; }
    ~GraphShown() { GraphicsActive = false; }
  };
  const Caller before = Caller::Take(s);
  {
    GraphShown graph;
    // Keys typed before the box appears are discarded; the next one answers.
    s.Key('y').Wait(100).Key('x');
    EXPECT_EQ(MessageBox("Curve beyond domain.;Try to change the plot range.", "No;Yes", 1), '1');
    EXPECT_TRUE(s.ScriptDone());
    // The left button answers as well, once it is released.
    s.Wait(100).MouseButtons(1).Wait(200).MouseButtons(0);
    EXPECT_EQ(MessageBox("Text", "No;Yes", -2), '1');
    EXPECT_TRUE(s.ScriptDone());
  }
  Caller::Take(s).ExpectSame(before);
}
