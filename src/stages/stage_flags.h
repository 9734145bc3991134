// The stage flags, the rule that enables stages on the bar, and the changes of
// the flags that each stage brings about.
#pragma once

#include <array>
#include <cstdint>

// Stage numbers as on the bar.
enum Stage : int {
  kStageBase = 1,
  kStageFunc = 2,
  kStagePoints = 3,
  kStageErrs = 4,
  kStageWhich = 5,
  kStageInit = 6,
  kStageRun = 7,
  kStageParams = 8,
  kStageAdjPnts = 9,
  kStageGInf = 10,
  kStageOpt = 11,
  kStagePlot = 12,
  kStageQuit = 13,
  kStageInfo = 14,  // "!"
};
constexpr int kStageCount = 14;

// valid[k], k = 1..6: the data stage k enters exist and fit the base data;
// valid[7]: the objects of a run exist.
// fresh[6]: initial values were entered since the last completed "Func",
// "Which" or run; fresh[7]: the last run ended without failure.
// Index 0 and the entries 8..13 are not used.
struct StageFlags {
  std::array<bool, 14> valid{};
  std::array<bool, 14> fresh{};
  bool operator==(const StageFlags&) const = default;
};

// Stages 1..open_up_to and open_from..14 are enabled, those between are dimmed.
struct StageOpening {
  int open_up_to = 1;
  int open_from = 13;
};
StageOpening OpenStages(const StageFlags& flags);
bool StageEnabled(const StageOpening& opening, int stage);

// What a stage action reports back to the loop.
enum class StageOutcome {
  kGivenUp,    // the user gave the stage up (for "Run": refused by the memory plan)
  kCompleted,  // the dialog completed (for "Run": the run was performed)
};

struct StageResult {
  StageOutcome outcome = StageOutcome::kGivenUp;
  // "Base" completed: which sizes changed against the previous base data, and
  // the new number of functions.
  bool d_changed = false;
  bool m_changed = false;
  bool nf_changed = false;
  bool r_changed = false;
  int nf = 0;
  // "Base" completed with one function whose connections hold fewer equations
  // than the new number of parameters: the connections must be entered again.
  bool connections_invalid = false;
  // "Which" completed: connections existed before and the new list of used
  // parameters is longer or holds a parameter the old one did not.
  bool params_widened = false;
  // "Run" performed: it ended without failure.
  bool run_ok = false;
};

// What a stage reports once its dialog has completed.
inline StageResult CompletedStage() {
  StageResult r;
  r.outcome = StageOutcome::kCompleted;
  return r;
}

// The flags after `stage` ran with `result`, including what entering the stage
// does (the input stages "Func".."Init" end an existing run).
StageFlags NextStageFlags(const StageFlags& flags, int stage, const StageResult& result);
