// A whole problem entered through the stage bar, "Base" to "Init", from the
// files of a user directory: afterwards "Run" is open and every flag is set
// as the stages say.
#include "scenarios/scenario_fixture.h"
#include "stages/program_main.h"
#include "stages/stage_flags.h"

namespace scenario {
namespace {

// The straight line of Pearson's data with York's weights (uncertainty
// 1/sqrt(w)), written as a user writes files.
void PutStraightLineProblem() {
  ProgramScenario::Put("data/basedata.dat", "2 10 1 2\n");
  ProgramScenario::Put("data/function.1", " a1+a2*x1-x2\r\n");
  ProgramScenario::Put("data/points.dat",
                       "0.0 5.9\n0.9 5.4\n1.8 4.4\n2.6 4.6\n3.3 3.5\n4.4 3.7\n5.2 2.8\n6.1 2.8\n6.5 2.4\n7.4 1.5\n");
  ProgramScenario::Put("data/errors.dat",
                       "0.0316227766 1\n0.0316227766 0.7453559925\n0.0447213595 0.5\n0.0353553391 0.3535533906\n"
                       "0.0707106781 0.2236067977\n0.1118033989 0.2236067977\n0.1290994449 0.1195228609\n"
                       "0.2236067977 0.1195228609\n0.7453559925 0.1\n1 0.0447213595\n");
  ProgramScenario::Put("data/params.dat", "5\n-0.5\n");
}

class ProblemThroughTheBar : public ProgramScenario {
 protected:
  // Once the bar is back: the flags are noted, then the stage's key.
  void AtTheBar(uint8_t key, StageFlags& flags) {
    s_.KeyWhen([this, &flags] {
      if (!s_.ScreenContains("Base  Func")) return false;
      flags = CurrentStageFlags();
      return true;
    }, key);
  }
  void Quit(StageFlags& flags) {
    AtTheBar('q', flags);
    s_.Enter();
    EXPECT_EQ(ProgramMain(), 0);
    EXPECT_TRUE(s_.ScriptDone());
  }
};

TEST_F(ProblemThroughTheBar, BaseToInitFromFilesOpensRun) {
  PutStraightLineProblem();
  StageFlags after;
  EnterProblemFromUserDirectory("data");
  Quit(after);

  for (int k = 1; k <= 6; ++k) EXPECT_TRUE(after.valid[k]) << k;  // nf = 1: "Which" counts as done
  EXPECT_FALSE(after.valid[kStageRun]);
  EXPECT_TRUE(after.fresh[kStageInit]);
  EXPECT_EQ(OpenStages(after).open_up_to, kStageRun);
  EXPECT_EQ(OpenStages(after).open_from, kStagePlot);
  const CommonState& st = State();
  EXPECT_EQ(st.d, 2);
  EXPECT_EQ(st.m, 10);
  EXPECT_EQ(st.EqCount, 10);
  EXPECT_EQ(st.rUsed, 2);
  EXPECT_EQ(st.UserDir, "data");  // as typed
  EXPECT_EQ(AVector[2], Extended(Float(-0.5L)));
  // The copies of the data entered last.
  for (const char* name : {"basedata.dat", "function.1", "points.dat", "errors.dat", "params.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::path("LAST") / name)) << name;
  }
}

// New base data that change only d: points and uncertainties must be entered
// again, functions, connections and initial values stay. A given-up "Func"
// then closes "Which", "Init" and "Run" until functions exist again.
TEST_F(ProblemThroughTheBar, FlagsOfChangedBaseDataAndAGivenUpFunc) {
  PutStraightLineProblem();
  Put("three/basedata.dat", "3 10 1 2\n");
  StageFlags before, after_base, after_func;
  EnterProblemFromUserDirectory("data");
  AtTheBar('b', before);
  Choose("basedata.dat file?", 3);
  Type(" Enter user directory name: ", "three");
  AtTheBar('f', after_base);
  s_.KeyWhen([this] { return s_.ScreenContains("Enter the function from:"); }, 27);
  Quit(after_func);

  for (int k = 1; k <= 6; ++k) EXPECT_TRUE(before.valid[k]) << k;
  EXPECT_TRUE(after_base.valid[kStageBase]);
  EXPECT_TRUE(after_base.valid[kStageFunc]);
  EXPECT_FALSE(after_base.valid[kStagePoints]);
  EXPECT_FALSE(after_base.valid[kStageErrs]);
  EXPECT_TRUE(after_base.valid[kStageWhich]);
  EXPECT_TRUE(after_base.valid[kStageInit]);
  EXPECT_EQ(State().d, 3);

  EXPECT_FALSE(after_func.valid[kStageFunc]);
  const StageOpening open = OpenStages(after_func);
  EXPECT_EQ(open.open_up_to, 4);  // "Which", "Init" and "Run" dimmed
  EXPECT_EQ(open.open_from, 13);
}

}  // namespace
}  // namespace scenario
