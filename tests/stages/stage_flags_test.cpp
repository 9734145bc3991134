// The rule that enables stages on the bar and the flag changes of each stage.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "stages/stage_flags.h"

namespace {

// Checks two pure steps: OpenStages turns a set of flags into the stages that may be chosen, and
// NextStageFlags turns flags, a stage and its result into the flags that follow. Flags builds the
// inputs and expected values from stage numbers, and the small result builders fill in what a
// stage reports. The valid marks record which stages have usable data, while the fresh marks
// matter for 6 and 7. Both rules are laid out as tables, followed by loops over the stages that
// must leave the flags alone.
StageFlags Flags(std::initializer_list<int> valid, std::initializer_list<int> fresh = {}) {
  StageFlags f;
  for (int k : valid) f.valid[static_cast<size_t>(k)] = true;
  for (int k : fresh) f.fresh[static_cast<size_t>(k)] = true;
  return f;
}

// Makes a mismatch readable: Flags({1, 2}, {6}) becomes "SV: 1 2 SF: 6". Marks outside 1 to 7 do
// not appear.
std::string Show(const StageFlags& f) {
  std::string out = "SV:";
  for (int k = 1; k <= 7; ++k)
    if (f.valid[static_cast<size_t>(k)]) out += " " + std::to_string(k);
  out += " SF:";
  for (int k = 1; k <= 7; ++k)
    if (f.fresh[static_cast<size_t>(k)]) out += " " + std::to_string(k);
  return out;
}

std::set<int> Enabled(const StageFlags& f) {
  std::set<int> out;
  const StageOpening o = OpenStages(f);
  // Probes one number beyond each end of the stages 1 to 14, so a wrongly enabled 0 or 15 shows up
  // in the set.
  for (int k = 0; k <= 15; ++k)
    if (StageEnabled(o, k)) out.insert(k);
  return out;
}

}  // namespace

TEST(StageEnabling, Table) {
  const struct {
    const char* situation;
    StageFlags flags;
    // Two bounds describe the bar: stages up to open_up_to and stages from open_from on are
    // enabled, and those between are dimmed. With 4 and 12, stages 5 to 11 are closed.
    int open_up_to, open_from;
  } cases[] = {
      {"start", Flags({}), 1, 13},
      {"base, nf > 1", Flags({1}), 4, 13},
      {"base, nf = 1 (which counts as done)", Flags({1, 5}), 4, 13},
      {"base and func, nf > 1", Flags({1, 2}), 5, 13},
      {"base and func, nf = 1", Flags({1, 2, 5}), 6, 13},
      {"points and errors without func", Flags({1, 3, 4}), 4, 12},
      {"points only", Flags({1, 3}), 4, 13},
      {"every input stage", Flags({1, 2, 3, 4, 5, 6}), 7, 12},
      {"inputs but no init", Flags({1, 2, 3, 4, 5}), 6, 12},
      {"inputs from func to init without base", Flags({2, 3, 4, 5, 6}), 7, 12},
      {"run without failure", Flags({1, 2, 3, 4, 5, 6, 7}, {7}), 11, 12},
      {"run with a failure", Flags({1, 2, 3, 4, 5, 6, 7}), 7, 13},
      {"run objects, func given up, run ok", Flags({1, 3, 4, 5, 6, 7}, {7}), 11, 12},
      {"fresh run flag without run objects", Flags({1}, {7}), 4, 13},
  };
  for (const auto& c : cases) {
    const StageOpening o = OpenStages(c.flags);
    EXPECT_EQ(o.open_up_to, c.open_up_to) << c.situation;
    EXPECT_EQ(o.open_from, c.open_from) << c.situation;
  }
}

TEST(StageEnabling, StartEnablesOnlyBaseQuitAndInfo) {
  EXPECT_EQ(Enabled(Flags({})), (std::set<int>{1, 13, 14}));
  EXPECT_EQ(Enabled(Flags({1, 3, 4})), (std::set<int>{1, 2, 3, 4, 12, 13, 14}));
  // A failed run leaves stage 12 closed although points and errors are valid: the bounds are 7 and
  // 13.
  EXPECT_EQ(Enabled(Flags({1, 2, 3, 4, 5, 6, 7})), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 13, 14}));
}

namespace {

StageResult Completed() {
  StageResult r;
  r.outcome = StageOutcome::kCompleted;
  return r;
}
// Relies on a default StageResult standing for a stage that was given up.
StageResult GivenUp() { return StageResult{}; }
// nf is passed even when it has not changed, because nf = 1 makes Base mark stage 5 as done by
// itself.
StageResult Base(int nf, bool d, bool m, bool nfc, bool r) {
  StageResult res = Completed();
  res.nf = nf;
  res.d_changed = d;
  res.m_changed = m;
  res.nf_changed = nfc;
  res.r_changed = r;
  return res;
}
StageResult Which(bool widened) {
  StageResult r = Completed();
  r.params_widened = widened;
  return r;
}
// A run that ends with a failure still counts as completed, so stage 7 becomes valid; only its
// fresh mark depends on ok.
StageResult RunEnded(bool ok) {
  StageResult r = Completed();
  r.run_ok = ok;
  return r;
}

// Both fresh marks are set so that a row starting here shows which of them a stage drops:
// completing Func clears 6 and keeps 7, while giving it up keeps both.
const StageFlags kAfterGoodRun = Flags({1, 2, 3, 4, 5, 6, 7}, {6, 7});
const StageFlags kAfterBadRun = Flags({1, 2, 3, 4, 5, 6, 7}, {});

}  // namespace

TEST(StageFlagChanges, Table) {
  const struct {
    const char* event;
    StageFlags before;
    int stage;
    StageResult result;
    // The expected flags follow a few rules. A completed input stage sets its own valid mark and
    // drops valid 7, but leaves fresh 7 alone. In Base, a new d drops 3 and 4, a new m drops 3, 4
    // and 5, and a new r or nf drops 2, 5 and 6; nf = 1 then sets 5 again. Giving up Base keeps
    // even valid 7, whereas giving up Func, Points, Which or Init drops it.
    StageFlags after;
  } cases[] = {
      // "Base"
      {"first base, nf > 1", Flags({}), kStageBase, Base(3, true, true, true, true), Flags({1})},
      {"first base, nf = 1", Flags({}), kStageBase, Base(1, true, true, true, true), Flags({1, 5})},
      {"base unchanged after a run", kAfterGoodRun, kStageBase, Base(2, false, false, false, false),
       Flags({1, 2, 3, 4, 5, 6}, {6, 7})},
      {"base changing only d", kAfterGoodRun, kStageBase, Base(2, true, false, false, false),
       Flags({1, 2, 5, 6}, {6, 7})},
      {"base changing only m, nf > 1", Flags({1, 2, 3, 4, 5, 6}), kStageBase,
       Base(2, false, true, false, false), Flags({1, 2, 6})},
      {"base changing only m, nf = 1", Flags({1, 2, 3, 4, 6}), kStageBase,
       Base(1, false, true, false, false), Flags({1, 2, 5, 6})},
      {"base nf = 1, same m, new r", Flags({1, 2, 3, 4, 5, 6}), kStageBase,
       Base(1, false, false, false, true), Flags({1, 3, 4, 5})},
      {"base nf > 1, new r", Flags({1, 2, 3, 4, 5, 6}), kStageBase,
       Base(2, false, false, false, true), Flags({1, 3, 4})},
      {"base new nf", Flags({1, 2, 3, 4, 5, 6}), kStageBase, Base(4, false, false, true, false),
       Flags({1, 3, 4})},
      {"base given up after a run", kAfterGoodRun, kStageBase, GivenUp(), kAfterGoodRun},
      {"base nf = 1, new r above the equations of the chosen points", Flags({1, 2, 3, 4, 5, 6}), kStageBase,
       [] {
         StageResult r = Base(1, false, false, false, true);
         // This cancels the automatic mark for nf = 1: the same Base result without it leaves 5
         // valid, as an earlier row shows.
         r.connections_invalid = true;
         return r;
       }(),
       Flags({1, 3, 4})},
      // "Func"
      {"func completed", Flags({1}, {6}), kStageFunc, Completed(), Flags({1, 2})},
      {"func completed after a run", kAfterGoodRun, kStageFunc, Completed(),
       Flags({1, 2, 3, 4, 5, 6}, {7})},
      {"func given up after a run", kAfterGoodRun, kStageFunc, GivenUp(),
       Flags({1, 3, 4, 5, 6}, {6, 7})},
      // "Points", "Errs"
      {"points completed", Flags({1}), kStagePoints, Completed(), Flags({1, 3})},
      {"points given up after a run", kAfterBadRun, kStagePoints, GivenUp(),
       Flags({1, 2, 3, 4, 5, 6})},
      {"errs completed", Flags({1, 3}), kStageErrs, Completed(), Flags({1, 3, 4})},
      {"errs given up", Flags({1, 3}), kStageErrs, GivenUp(), Flags({1, 3})},
      // "Which"
      {"which completed", Flags({1, 2}, {6}), kStageWhich, Which(false), Flags({1, 2, 5})},
      {"which keeping the parameters", Flags({1, 2, 5, 6}, {6}), kStageWhich, Which(false),
       Flags({1, 2, 5, 6})},
      {"which adding a parameter", Flags({1, 2, 5, 6}, {6}), kStageWhich, Which(true),
       Flags({1, 2, 5})},
      {"which given up after a run", kAfterGoodRun, kStageWhich, GivenUp(),
       Flags({1, 2, 3, 4, 5, 6}, {6, 7})},
      // "Init"
      {"init completed", Flags({1, 2, 5}), kStageInit, Completed(), Flags({1, 2, 5, 6}, {6})},
      {"init given up after a run", kAfterBadRun, kStageInit, GivenUp(),
       Flags({1, 2, 3, 4, 5, 6})},
      // "Run"
      {"run without failure", Flags({1, 2, 3, 4, 5, 6}, {6}), kStageRun, RunEnded(true),
       Flags({1, 2, 3, 4, 5, 6, 7}, {7})},
      {"run with a failure", Flags({1, 2, 3, 4, 5, 6}, {6}), kStageRun, RunEnded(false),
       Flags({1, 2, 3, 4, 5, 6, 7})},
      {"run continued after a failure", kAfterBadRun, kStageRun, RunEnded(true),
       Flags({1, 2, 3, 4, 5, 6, 7}, {7})},
      {"run refused by the memory plan", Flags({1, 2, 3, 4, 5, 6}, {6}), kStageRun, GivenUp(),
       Flags({1, 2, 3, 4, 5, 6}, {6})},
  };
  for (const auto& c : cases) {
    // Each row starts from its own flags, so the order of the rows does not matter.
    const StageFlags got = NextStageFlags(c.before, c.stage, c.result);
    EXPECT_EQ(Show(got), Show(c.after)) << c.event;
  }
}

TEST(StageFlagChanges, OtherStagesChangeNothing) {
  // These include results that do change flags at their own stage. RunEnded(false), for instance,
  // clears fresh 7 for Run but must do nothing when handed to Plot.
  const StageResult results[] = {Completed(), GivenUp(), RunEnded(true), RunEnded(false), Which(true),
                                 Base(1, true, true, true, true)};
  for (int stage : {kStageParams, kStageAdjPnts, kStageGInf, kStageOpt, kStagePlot, kStageQuit,
                    kStageInfo}) {
    for (const StageResult& r : results) {
      // Compares the whole structure rather than the text from Show, so a change to any compared
      // member counts.
      EXPECT_EQ(NextStageFlags(kAfterGoodRun, stage, r), kAfterGoodRun) << stage;
      EXPECT_EQ(NextStageFlags(kAfterBadRun, stage, r), kAfterBadRun) << stage;
    }
  }
}

// A given-up stage other than "Func" changes no flag (apart from ending a run
// on entry of an input stage).
TEST(StageFlagChanges, GivenUpStagesKeepTheirMarks) {
  // Valid 7 is left out, so the dropping of a run on entry to an input stage cannot show here and
  // the flags can be compared unchanged.
  const StageFlags before = Flags({1, 2, 3, 4, 5, 6}, {6});
  for (int stage = kStageBase; stage <= kStageInfo; ++stage) {
    const StageFlags after = NextStageFlags(before, stage, GivenUp());
    // Giving up Func takes away its valid mark, 2, but leaves the later stages and fresh 6 as they
    // were.
    if (stage == kStageFunc)
      EXPECT_EQ(Show(after), Show(Flags({1, 3, 4, 5, 6}, {6})));
    else
      EXPECT_EQ(after, before) << stage;
  }
}
