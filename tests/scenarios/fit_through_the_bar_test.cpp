// Whole fits through the stage bar: the problem from the files of a user
// directory, "Run" with the Float precision rule, the results against
// published solutions, and a continued run.
#include <algorithm>
#include <filesystem>
#include <cmath>
#include <string>

#include "engine/iteration.h"
#include "platform/base/float_traits.h"
#include "scenarios/scenario_fixture.h"
#include "stages/program_main.h"
#include "stages/stage_flags.h"
#include "support/pearson_york.h"

namespace scenario {
namespace {

// Relative agreement of a converged run in this build.
Extended Tolerance() { return kFloatSize == 4 ? 2e-5L : kFloatSize == 6 ? 2e-8L : 1e-11L; }

bool Near(Extended got, Extended want, Extended tol) { return std::fabs(got - want) <= tol; }

struct Snapshot {
  StageFlags flags;
  std::vector<Extended> a, sigma;
  Extended chi2 = 0;
  int iterations = 0;
  bool compact = false;
};

class FitThroughTheBar : public ProgramScenario {
 protected:
  // Once the run has ended and the bar is back: the results are noted, then
  // the key.
  void NoteAtBar(Snapshot& out, uint8_t key) {
    s_.KeyWhen([this, &out] {
      if (ChosenStage != 0 || !s_.ScreenContains("Base  Func")) return false;
      const CommonState& st = State();
      out.flags = CurrentStageFlags();
      out.a.clear();
      out.sigma.clear();
      for (int s = 1; s <= st.rUsed; ++s) {
        out.a.push_back(st.ParamValues[s]);
        out.sigma.push_back(st.ParamSigmas[s]);
      }
      out.chi2 = st.Chi2;
      out.iterations = IterationCount;
      out.compact = st.CompactMode;
      return true;
    }, key);
  }

  // The problem from the user directory dir, one run with the Float precision
  // rule, and the program ended; the results as the bar showed them.
  Snapshot FitFromUserDirectory(const std::string& dir) {
    EnterProblemFromUserDirectory(dir);
    Snapshot r;
    Press("Base  Func", 'r');
    Choose("Iterate until", 2);
    NoteAtBar(r, 'q');
    s_.Enter();
    EXPECT_EQ(ProgramMain(), 0);
    EXPECT_TRUE(s_.ScriptDone());
    return r;
  }
  // An example directory of the source tree, copied to the working directory.
  static void CopyExample(const std::string& name) {
    fs::create_directories("examples");
    fs::copy(fs::path(KARVO_SOURCE_DIR) / "examples" / name, fs::path("examples") / name);
  }
};

// York, D. (1966) "Least-squares fitting of a straight line", Can. J. Phys. 44,
// 1079-1086: Pearson's data with York's weights w = 1/sigma^2; the solution
// as recomputed by Reed, B. C. (1989) Am. J. Phys. 57, 642-646:
// a1 = 5.47991022, a2 = -0.480533407, sigmas 0.2949707, 0.0579850,
// chi^2 = 11.866353.
void ExpectPearsonYork(const Snapshot& r) {
  EXPECT_TRUE(r.flags.valid[kStageRun]);
  EXPECT_TRUE(r.flags.fresh[kStageRun]);
  EXPECT_TRUE(r.compact);
  ASSERT_EQ(r.a.size(), 2u);
  const Extended t = Tolerance();
  EXPECT_TRUE(Near(r.a[0], 5.47991022L, std::max(t * 5.5L, 6e-9L))) << static_cast<double>(r.a[0]);
  EXPECT_TRUE(Near(r.a[1], -0.480533407L, std::max(t * 0.5L, 6e-10L))) << static_cast<double>(r.a[1]);
  EXPECT_TRUE(Near(r.sigma[0], 0.2949707L, 6e-8L + t)) << static_cast<double>(r.sigma[0]);
  EXPECT_TRUE(Near(r.sigma[1], 0.0579850L, 6e-8L + t)) << static_cast<double>(r.sigma[1]);
  EXPECT_TRUE(Near(r.chi2, 11.866353L, std::max(t * 12, 6e-7L))) << static_cast<double>(r.chi2);
  const StageOpening open = OpenStages(r.flags);
  for (int stage = kStageParams; stage <= kStagePlot; ++stage) EXPECT_TRUE(StageEnabled(open, stage)) << stage;
}

// The exact least-squares solution of the implicit ellipse (unit
// uncertainties): a = -0.99938016, -2.93104929, 0.08757307, 0.01622996,
// 0.07975383, chi^2 = 0.0882471.
void ExpectEllipse(const Snapshot& r) {
  ASSERT_EQ(r.a.size(), 5u);
  const Extended want[] = {-0.99938016L, -2.93104929L, 0.08757307L, 0.01622996L, 0.07975383L};
  const Extended tol = std::max(Tolerance() * 50, 6e-9L);
  for (int s = 0; s < 5; ++s) EXPECT_TRUE(Near(r.a[s], want[s], tol)) << "a" << s + 1 << " " << static_cast<double>(r.a[s]);
  EXPECT_TRUE(Near(r.chi2, 0.0882471L, std::max(Tolerance() * 50, 6e-8L)));
}

TEST_F(FitThroughTheBar, PearsonYorkStraightLine) {
  pearson_york::PutFiles("data");
  ExpectPearsonYork(FitFromUserDirectory("data"));
}

// The example directories a newcomer loads from the stage bar, in the files
// the program writes itself.
TEST_F(FitThroughTheBar, YorkExampleDirectory) {
  CopyExample("york");
  ExpectPearsonYork(FitFromUserDirectory("examples/york"));
}

TEST_F(FitThroughTheBar, EllipseExampleDirectory) {
  CopyExample("ellipse");
  ExpectEllipse(FitFromUserDirectory("examples/ellipse"));
}

// The implicit ellipse from files as a user writes them; a continued run
// keeps the solution.
TEST_F(FitThroughTheBar, ImplicitEllipseAndAContinuedRun) {
  Put("data/basedata.dat", "2 20 1 5\n");
  Put("data/function.1", " a3*(x1-a1)^2+2*a4*(x1-a1)*(x2-a2)+a5*(x2-a2)^2-1\r\n");
  Put("data/points.dat",
      "0.5 -0.12\n1.2 -0.6\n1.6 -1\n1.86 -1.4\n2.12 -2.54\n2.36 -3.36\n2.44 -4\n2.36 -4.75\n2.06 -5.25\n"
      "1.74 -5.64\n1.34 -5.97\n0.9 -6.32\n-0.28 -6.44\n-0.78 -6.44\n-1.36 -6.41\n-1.9 -6.25\n-2.5 -5.88\n"
      "-2.88 -5.5\n-3.18 -5.24\n-3.44 -4.86\n");
  std::string errors;
  for (int i = 0; i < 20; ++i) errors += "1 1\n";
  Put("data/errors.dat", errors);
  Put("data/params.dat", "-1 -3 0.09 0.02 0.08\n");
  EnterProblemFromUserDirectory("data");
  Snapshot first, second;
  Press("Base  Func", 'r');
  Choose("Iterate until", 2);
  NoteAtBar(first, 'r');
  // Converged: "previous iteration number" is offered first: as many
  // iterations again, from the solution.
  Choose("previous iteration number", 1);
  NoteAtBar(second, 'q');
  s_.Enter();
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_TRUE(second.flags.fresh[kStageRun]);
  EXPECT_EQ(second.iterations, first.iterations);
  ASSERT_EQ(second.a.size(), 5u);
  for (int s = 0; s < 5; ++s) EXPECT_TRUE(Near(second.a[s], first.a[s], Tolerance() * 10)) << s;
  ExpectEllipse(first);
}

}  // namespace
}  // namespace scenario
