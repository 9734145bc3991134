// The wait while a graph is shown: which keys save, print, end the display or
// do nothing, the double click, and the keys that are discarded. The outputs
// are recorders; a key left in the script shows that the display ended
// before it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/headless/headless.h"
#include "stages/plot/graph_wait_loop.h"

namespace {

class GraphWait : public ::testing::Test {
 protected:
  // Waits on the graph; saving succeeds unless `save_result` is changed.
  void Wait() {
    const GraphOutputs outputs{[this] { ++prints_; },
                               [this](std::string& dir) {
                                 ++saves_;
                                 saved_into_ = dir;
                                 return save_result_;
                               }};
    WaitOnGraph(saved_, dir_, outputs);
  }

  headless::Session s_;
  std::string dir_ = "results";
  bool saved_ = false;
  bool save_result_ = true;
  int prints_ = 0, saves_ = 0;
  std::string saved_into_;
};

TEST_F(GraphWait, FirstEscSavesAndKeepsTheGraphTheSecondEndsIt) {
  s_.Wait(20).Esc().Wait(20).Esc().Wait(20).Key('x');
  Wait();
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(saved_into_, "results");
  EXPECT_TRUE(saved_);
  EXPECT_FALSE(s_.ScriptDone());  // the 'x' after the second Esc was not read
}

TEST_F(GraphWait, AnyControlKeySavesOnceAndOnlyEscEndsAfterwards) {
  // Ctrl+A saves; Ctrl+A, Tab and Backspace then do nothing; Esc ends.
  s_.Wait(20).Key(1).Wait(20).Key(1).Wait(20).Key(9).Wait(20).Key(8).Wait(20).Esc().Wait(20).Key('x');
  Wait();
  EXPECT_EQ(saves_, 1);
  EXPECT_TRUE(saved_);
  EXPECT_FALSE(s_.ScriptDone());
}

TEST_F(GraphWait, AGraphSavedBeforeIsNotSavedAgain) {
  saved_ = true;
  s_.Wait(20).Key(14).Wait(20).Esc();
  Wait();
  EXPECT_EQ(saves_, 0);
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(GraphWait, WhenTheSaveFailsTheNextControlKeyTriesAgain) {
  save_result_ = false;
  s_.Wait(20).Esc().Wait(20).Esc().Wait(20).Enter();
  Wait();
  EXPECT_EQ(saves_, 2);
  EXPECT_FALSE(saved_);
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(GraphWait, ThePrintKeyPrintsAndKeepsTheGraph) {
  s_.Wait(20).Ext(kPrintGraphKey).Wait(20).Ext(kPrintGraphKey).Wait(20).Enter();
  Wait();
  EXPECT_EQ(prints_, 2);
  EXPECT_EQ(saves_, 0);
  EXPECT_TRUE(s_.ScriptDone());
}

struct EndKey {
  const char* name;
  bool extended;
  uint8_t code;
};

class GraphWaitEnds : public GraphWait, public ::testing::WithParamInterface<EndKey> {};

TEST_P(GraphWaitEnds, AtOnce) {
  const EndKey& k = GetParam();
  s_.Wait(20);
  if (k.extended)
    s_.Ext(k.code);
  else
    s_.Key(k.code);
  s_.Wait(20).Esc();
  Wait();
  EXPECT_EQ(saves_, 0);
  EXPECT_EQ(prints_, 0);
  EXPECT_FALSE(s_.ScriptDone());  // the Esc after it was not read
}

INSTANTIATE_TEST_SUITE_P(Keys, GraphWaitEnds,
                         ::testing::Values(EndKey{"Enter", false, 13}, EndKey{"LineFeed", false, 10},
                                           EndKey{"Code11", false, 11}, EndKey{"Code12", false, 12},
                                           EndKey{"Letter", false, 'q'}, EndKey{"Space", false, ' '},
                                           EndKey{"Code255", false, 255}, EndKey{"Delete127", false, 127},
                                           EndKey{"ArrowUp", true, 72}, EndKey{"ArrowRight", true, 77},
                                           EndKey{"F1", true, 59}, EndKey{"F11", true, 133}),
                         [](const ::testing::TestParamInfo<EndKey>& info) { return std::string(info.param.name); });

// The edges of the two ranges: control codes 1 to 9 and 14 to 31 save and
// keep the graph, 10 to 13 and 32 on end the display at once.
struct EdgeKey {
  uint8_t code;
  bool saves;
};
void PrintTo(const EdgeKey& k, std::ostream* os) { *os << "code " << int(k.code); }

class GraphWaitEdges : public GraphWait, public ::testing::WithParamInterface<EdgeKey> {};

TEST_P(GraphWaitEdges, SaveOrEnd) {
  const EdgeKey& k = GetParam();
  s_.Wait(20).Key(k.code).Wait(20).Key('x');
  Wait();
  EXPECT_EQ(saves_, k.saves ? 1 : 0) << int(k.code);
  EXPECT_EQ(saved_, k.saves) << int(k.code);
  // After a save the 'x' ends the display; a key that ends it leaves the 'x'.
  EXPECT_EQ(s_.ScriptDone(), k.saves) << int(k.code);
}

INSTANTIATE_TEST_SUITE_P(Codes, GraphWaitEdges,
                         ::testing::Values(EdgeKey{1, true}, EdgeKey{9, true}, EdgeKey{10, false},
                                           EdgeKey{13, false}, EdgeKey{14, true}, EdgeKey{31, true},
                                           EdgeKey{32, false}),
                         [](const ::testing::TestParamInfo<EdgeKey>& info) {
                           return "Code" + std::to_string(info.param.code);
                         });

TEST_F(GraphWait, ADoubleClickEndsTheDisplay) {
  s_.Wait(20).MouseButtons(1).Wait(50).MouseButtons(0).Wait(100).MouseButtons(1).Wait(50).MouseButtons(0);
  s_.Wait(600).Enter();
  Wait();
  EXPECT_FALSE(s_.ScriptDone());  // the Enter was not needed
}

TEST_F(GraphWait, ASingleClickDoesNot) {
  s_.Wait(20).MouseButtons(1).Wait(50).MouseButtons(0).Wait(600).Enter();
  Wait();
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(GraphWait, KeysWaitingAtTheStartAreDiscarded) {
  // The print key was typed before the graph was shown.
  s_.Ext(kPrintGraphKey).Wait(20).Enter();
  Wait();
  EXPECT_EQ(prints_, 0);
  EXPECT_TRUE(s_.ScriptDone());
}

TEST_F(GraphWait, KeysTypedWhileAKeyIsHandledAreDiscarded) {
  // Typed during the save and the print: the 'q' and the Enter are lost.
  s_.Wait(20).Esc().Key('q').Wait(20).Ext(kPrintGraphKey).Enter().Wait(20).Esc().Wait(20).Key('x');
  Wait();
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(prints_, 1);
  EXPECT_FALSE(s_.ScriptDone());  // ended by the second Esc
}

TEST_F(GraphWait, TheMousePointerIsShownWhileWaiting) {
  const int before = s_.MouseShowCount();
  int during = -1;
  s_.Wait(20).KeyWhen(
      [&] {
        during = s_.MouseShowCount();
        return true;
      },
      '\r');
  Wait();
  EXPECT_EQ(during, before + 1);
  EXPECT_EQ(s_.MouseShowCount(), before);
}

}  // namespace
