// The enabling rule of the stage bar and the table of flag changes.
#include "stages/stage_flags.h"

#include <cstddef>


// The first test that holds sets open_up_to; open_from is worked out separately. With no flag set
// the result is 1 and 13, so "Base", "Quit" and "!" are enabled.
StageOpening OpenStages(const StageFlags& flags) {
  const auto& sv = flags.valid;
  const auto& sf = flags.fresh;
  StageOpening o;
  if (sv[7]) {
    // fresh[7] counts only together with valid[7]: the rules clear valid[7] when a run is freed
    // but leave fresh[7] as it was. After a failed run the bar stops at "Run", which can then be
    // chosen again.
    o.open_up_to = sf[7] ? 11 : 7;
  } else if (sv[2] && sv[3] && sv[4] && sv[5] && sv[6]) {
    o.open_up_to = 7;
  } else if (!sv[1]) {
    o.open_up_to = 1;
  } else if (!sv[2]) {
    // Points and errors can be entered before the functions are valid, so stages 3 and 4 open
    // along with "Func".
    o.open_up_to = 4;
  } else if (!sv[5]) {
    o.open_up_to = 5;
  } else {
    // Also reached with valid[6] set while points or errors are missing: "Run" stays closed and
    // the inputs before it stay open.
    o.open_up_to = 6;
  }
  // "Plot" opens before a run as soon as points and errors are valid, but once a run exists only
  // if it succeeded; a failed run closes it although the points are still there.
  o.open_from = ((sv[3] && sv[4] && !sv[7]) || (sv[7] && sf[7])) ? 12 : 13;
  return o;
}

bool StageEnabled(const StageOpening& opening, int stage) {
  return (stage >= 1 && stage <= opening.open_up_to) ||
         (stage >= opening.open_from && stage <= kStageCount);
}

namespace {

// Rows marked kEntered apply whatever the outcome; of the other two kinds, one applies per call.
enum class When { kEntered, kCompleted, kGivenUp };

enum class Cond {
  kAlways,
  kDOrMChanged,
  kSingleFunctionNfOrMChanged,   // nf = 1 and (nf or m changed)
  kSeveralFunctionsShapeChanged, // nf > 1 and (nf, m or r changed)
  kNfOrRChanged,
  kConnectionsInvalid,
  kParamsWidened,
  kRunOk,
  kRunFailed,
};

enum class Flag { kValid, kFresh };

// One change: when `stage` reaches `when` and `cond` holds, element `index` of valid or fresh
// becomes `value`. Rows apply in table order, so a later row overrides an earlier one.
struct Rule {
  int stage;
  When when;
  Cond cond;
  Flag flag;
  int index;
  bool value;
};

// Every change of the flags, stage by stage. Entering an input stage from
// "Func" to "Init" frees the objects of a run (even when the stage is then
// given up); a given-up "Func" has discarded the functions compiled before.
constexpr Rule kRules[] = {
    {kStageBase, When::kCompleted, Cond::kAlways, Flag::kValid, 7, false},
    {kStageBase, When::kCompleted, Cond::kAlways, Flag::kValid, 1, true},
    {kStageBase, When::kCompleted, Cond::kDOrMChanged, Flag::kValid, 3, false},
    {kStageBase, When::kCompleted, Cond::kDOrMChanged, Flag::kValid, 4, false},
    {kStageBase, When::kCompleted, Cond::kSingleFunctionNfOrMChanged, Flag::kValid, 5, true},
    {kStageBase, When::kCompleted, Cond::kSeveralFunctionsShapeChanged, Flag::kValid, 5, false},
    {kStageBase, When::kCompleted, Cond::kNfOrRChanged, Flag::kValid, 2, false},
    {kStageBase, When::kCompleted, Cond::kNfOrRChanged, Flag::kValid, 6, false},
    {kStageBase, When::kCompleted, Cond::kConnectionsInvalid, Flag::kValid, 5, false},

    {kStageFunc, When::kEntered, Cond::kAlways, Flag::kValid, 7, false},
    {kStageFunc, When::kCompleted, Cond::kAlways, Flag::kValid, 2, true},
    {kStageFunc, When::kCompleted, Cond::kAlways, Flag::kFresh, 6, false},
    {kStageFunc, When::kGivenUp, Cond::kAlways, Flag::kValid, 2, false},

    {kStagePoints, When::kEntered, Cond::kAlways, Flag::kValid, 7, false},
    {kStagePoints, When::kCompleted, Cond::kAlways, Flag::kValid, 3, true},

    {kStageErrs, When::kEntered, Cond::kAlways, Flag::kValid, 7, false},
    {kStageErrs, When::kCompleted, Cond::kAlways, Flag::kValid, 4, true},

    {kStageWhich, When::kEntered, Cond::kAlways, Flag::kValid, 7, false},
    {kStageWhich, When::kCompleted, Cond::kAlways, Flag::kValid, 5, true},
    {kStageWhich, When::kCompleted, Cond::kAlways, Flag::kFresh, 6, false},
    {kStageWhich, When::kCompleted, Cond::kParamsWidened, Flag::kValid, 6, false},

    {kStageInit, When::kEntered, Cond::kAlways, Flag::kValid, 7, false},
    {kStageInit, When::kCompleted, Cond::kAlways, Flag::kValid, 6, true},
    {kStageInit, When::kCompleted, Cond::kAlways, Flag::kFresh, 6, true},

    {kStageRun, When::kCompleted, Cond::kAlways, Flag::kValid, 7, true},
    {kStageRun, When::kCompleted, Cond::kRunOk, Flag::kFresh, 7, true},
    {kStageRun, When::kCompleted, Cond::kRunFailed, Flag::kFresh, 7, false},
    {kStageRun, When::kCompleted, Cond::kAlways, Flag::kFresh, 6, false},
};

bool Holds(Cond cond, const StageResult& r) {
  switch (cond) {
    case Cond::kAlways:
      return true;
    case Cond::kDOrMChanged:
      return r.d_changed || r.m_changed;
    case Cond::kSingleFunctionNfOrMChanged:
      return r.nf == 1 && (r.nf_changed || r.m_changed);
    case Cond::kSeveralFunctionsShapeChanged:
      return r.nf > 1 && (r.nf_changed || r.m_changed || r.r_changed);
    case Cond::kNfOrRChanged:
      return r.nf_changed || r.r_changed;
    case Cond::kConnectionsInvalid:
      return r.connections_invalid;
    case Cond::kParamsWidened:
      return r.params_widened;
    case Cond::kRunOk:
      return r.run_ok;
    case Cond::kRunFailed:
      return !r.run_ok;
  }
  return false;
}

}  // namespace

// Each row is tested against `result`, not against the flags changed so far. Example: "Base"
// completes with nf = 1, nf_changed and connections_invalid; one row sets valid[5] and a later one
// clears it, so "Which" must be done again. Stages 8 to 14, and a given-up "Base" or "Run", match
// no row and return the flags as they were.
StageFlags NextStageFlags(const StageFlags& flags, int stage, const StageResult& result) {
  StageFlags next = flags;
  const When outcome =
      result.outcome == StageOutcome::kCompleted ? When::kCompleted : When::kGivenUp;
  for (const When phase : {When::kEntered, outcome}) {
    for (const Rule& rule : kRules) {
      if (rule.stage != stage || rule.when != phase || !Holds(rule.cond, result)) continue;
      auto& target = rule.flag == Flag::kValid ? next.valid : next.fresh;
      target[static_cast<size_t>(rule.index)] = rule.value;
    }
  }
  return next;
}
