// The whole program on a headless console in a fresh directory: start-up, the
// stage bar, the "!" box and the quit question.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "expr/eval_state.h"
#include "platform/base/float_traits.h"
#include "platform/headless/headless.h"
#include "stages/program_main.h"
#include "stages/stage_bar.h"

namespace fs = std::filesystem;

namespace {

using crt::keys::kDown;
using crt::keys::kLeft;
using crt::keys::kRight;

// Text attributes hold the background in the high four bits and the foreground in the low four:
// 0x34 is red (4) on cyan (3).
constexpr uint8_t kRedOnCyan = 0x34, kLightRedOnCyan = 0x3C, kGreyOnCyan = 0x38;

// Runs each test in a new empty directory and goes back afterwards.
class StageLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    home_ = fs::current_path();
    // Process id, counter and clock together keep the names apart, both between tests of one
    // process and between test processes running at once.
    dir_ = fs::temp_directory_path() /
           ("karvo_stage_loop_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) +
            "_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The directory is left before it is removed, so the process never stands in a deleted one.
    // The error code overload keeps a failed removal from throwing.
    fs::current_path(home_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Queues a look at the screen followed by the key, so the look sees the state before the key
  // acts. Looks capture locals of the test by reference and run inside ProgramMain.
  void Then(uint8_t key, std::function<void()> look) { s.KeyAfterLook(std::move(look), key); }
  std::string BarAttrs() const {
    std::string out;
    for (int x = 1; x <= 80; ++x) out += std::to_string(s.CellAt(x, 1).attr) + ",";
    return out;
  }
  fs::path home_, dir_;
  headless::Session s;
};

}  // namespace

TEST_F(StageLoop, BarDimmedToneQuitNoAndQuitYes) {
  bool info_highlighted = false, one_tone = false, quit_box = false, back_on_quit = false;
  std::string bar_in_box, bar_after_no;
  StageFlags flags_before, flags_after_no;
  // Left from "Base" highlights "!" (the "x" is ignored by the bar).
  s.Ext(kLeft);
  Then('x', [&] {
    // "Base" is the first entry, so Left wraps round to "!" at the right end. Columns 79 and 2
    // hold the letters whose colour tells highlighted from normal.
    info_highlighted = StageCursor == kStageInfo && s.CellAt(79, 1).attr == kLightRedOnCyan &&
                       s.CellAt(2, 1).attr == kRedOnCyan;
  });
  // Right twice: "Func", dimmed; Enter there sounds the tone.
  s.Ext(kRight).Ext(kRight).Enter();
  // "Q" asks; option 2 ("No") returns to the bar.
  Then('q', [&] {
    // Column 8 is the "F" of "Func", as the bar begins " Base  Func"; grey marks the stage as not
    // available. Exactly one tone shows that Enter was refused there and that moving the cursor is
    // silent.
    one_tone = s.Tones().size() == 1 && s.Tones()[0].hz == 500 && s.Tones()[0].ms == 20 &&
               s.CellAt(8, 1).attr == kGreyOnCyan;
    flags_before = CurrentStageFlags();
  });
  s.Ext(kDown);
  Then('\r', [&] {
    quit_box = s.ScreenContains(" Do you realy want to quit? ") && s.ScreenContains(" Yes ") &&
               s.ScreenContains(" No ");
    bar_in_box = BarAttrs();
  });
  Then('q', [&] {
    back_on_quit = !s.ScreenContains("realy") && StageCursor == kStageQuit;
    bar_after_no = BarAttrs();
    flags_after_no = CurrentStageFlags();
  });
  // "Q" again and option 1 ("Yes") ends the program.
  s.Enter();

  // Everything above is only queued; the looks fill their variables during this call. A look that
  // never ran leaves its flag false and fails the test.
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_TRUE(info_highlighted);
  EXPECT_TRUE(one_tone);
  EXPECT_TRUE(quit_box);
  EXPECT_TRUE(back_on_quit);
  // The bar keeps its colours after "No", with the cursor still on the quit entry, and the refused
  // stage and the quit question leave the flags alone.
  EXPECT_EQ(bar_after_no, bar_in_box);
  EXPECT_EQ(flags_after_no, flags_before);
  EXPECT_EQ(s.Tones().size(), 1u);
  EXPECT_TRUE(fs::is_directory(dir_ / "LAST"));
  EXPECT_EQ(s.Row(25), std::string(80, ' '));
}

TEST_F(StageLoop, StartUpScreen) {
  bool ok = false;
  Then('q', [&] {
    // The bar is black on cyan (0x30); two opposite corners of the window below, (1, 2) and (80,
    // 25), stand for its black on light grey (0x70).
    ok = s.Row(1).find(" Base  Func  Points") == 0 && s.CellAt(1, 1).attr == 0x30 &&
         s.CellAt(1, 2).attr == 0x70 && s.CellAt(80, 25).attr == 0x70 &&
         s.Row(2) == std::string(80, ' ') && s.MouseShowCount() == 1;
  });
  s.Enter();
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TypePrecision, Float(kFloat.type_precision));
  // The user functions are counted from 1, so index 0 is left out.
  for (int k = 1; k <= 20; ++k) EXPECT_NE(UserFuncTable[static_cast<size_t>(k)], nullptr) << k;
  EXPECT_TRUE(State().NoCovarMatrix);
  EXPECT_EQ(State().nf, 0);
}

TEST_F(StageLoop, InfoBoxThenEscInTheQuitQuestion) {
  bool info = false, question = false;
  s.Key('1');  // "!"
  Then('\r', [&] { info = s.ScreenContains("               OK                "); });
  // Esc in the quit box asks "... the program ?"; "f" picks its "Yes".
  s.Key('Q').Esc();
  // The words "the program" occur only in the second question, so this match proves that Esc led
  // on to it instead of closing the box.
  Then('f', [&] { question = s.ScreenContains(" Do you realy want to quit the program ? "); });
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(s.ScriptDone());
  EXPECT_TRUE(info);
  EXPECT_TRUE(question);
}

// Esc in the source menu of "Base" gives the stage up: no flag changes.
TEST_F(StageLoop, AGivenUpBaseChangesNothing) {
  StageFlags after;
  s.Key('b').Esc();
  Then('q', [&] { after = CurrentStageFlags(); });
  s.Enter();
  EXPECT_EQ(ProgramMain(), 0);
  // No stage has been completed in this run, so unchanged flags equal default ones. The absence of
  // tones below shows that "Base" was not refused.
  EXPECT_EQ(after, StageFlags{});
  EXPECT_TRUE(s.Tones().empty());
}

TEST_F(StageLoop, AnExistingLastFolderKeepsItsFiles) {
  fs::create_directories(dir_ / "LAST");
  std::FILE* f = std::fopen((dir_ / "LAST" / "params.dat").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("1\n", f);
  std::fclose(f);
  s.Key('q').Enter();
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "LAST" / "params.dat"));
  // A count of one means that start-up and quitting neither removed the file nor added another
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "LAST"), fs::directory_iterator{}), 1);
}

// The name is taken by a regular file, so no folder can be created; the program must still start,
// quit normally and leave the file in place.
TEST_F(StageLoop, AFileNamedLastIsLeftAlone) {
  std::FILE* f = std::fopen((dir_ / "LAST").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  s.Key('q').Enter();
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "LAST"));
}
