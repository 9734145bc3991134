/*
 * Carries a run from its preparation to the closing report on the progress line. RunStage prepares
 * first, then asks for the stop rule, writes the line and iterates; the chosen rule is handed on
 * through CommonState::IterationMode. ShowProgress, given to Iterate as a callback, rewrites the
 * chi^2 and the count in place, and EndRun puts the closing report on the same line.
 */
#include "stages/run/run_stage.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "engine/common_state.h"
#include "engine/iteration.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "stages/run/run_error_handlers.h"
#include "stages/run/run_preparation.h"
#include "stages/stage_actions.h"
#include "text/uncertainty_format.h"

namespace {

constexpr int kRed = 4, kBlack = 0;

std::string Count3(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", n);
  return buf;
}

std::string ChiSquareText(const CommonState& st) {
  // The step from the previous chi^2 decides the digits shown; it is taken in Extended and only
  // then rounded to Float.
  return FormatByChange(st.Chi2, Float(static_cast<Extended>(st.Chi2) - st.Chi2Prev));
}

void ShowProgress(const CommonState& st) {
  HideMouse();
  const int y = crt::WhereY();
  crt::GotoXY(40, y);
  crt::ClrEol();
  crt::Write(ChiSquareText(st));
  const int x = crt::WhereX();
  crt::GotoXY(70, y);
  crt::Write("i=" + Count3(IterationCount));
  crt::GotoXY(x, y);
  ShowMouse();
}

// The end of a run on the progress line: the report, the tones.
void EndRun(const CommonState& st) {
  bool interrupted = false;
  // Without RunOk the tones are left out, but the closing line below is still written.
  if (st.RunOk) {
    interrupted = IterationInterrupted(st);
    HideMouse();
    if (interrupted) {
      crt::GotoXY(1, crt::WhereY());
      crt::Write(" Iteration interrupted (i=" + std::to_string(IterationCount) + ")");
      crt::ClrEol();
    } else {
      crt::Write(" ");
      crt::GotoXY(crt::WhereX() - 1, crt::WhereY());
    }
    ShowMouse();
    PlaySignal(Melody::kRising);
  }
  HideMouse();
  const int y = crt::WhereY();
  // The interrupted text already gives the count and must stay; with a count of three digits it
  // ends in column 30, short of the chi^2 at column 32.
  if (!interrupted) {
    crt::GotoXY(1, y);
    crt::ClrEol();
    crt::GotoXY(70, y);
    crt::Write("i=" + Count3(IterationCount));
  }
  crt::GotoXY(32, y);
  crt::WriteLn("chi^2 = " + ChiSquareText(st));
  ShowMouse();
}

}  // namespace

int AskIterationMode(bool run_exists, bool converged, int last_count, int mode) {
  // A run that has not converged under the 0.1-uncertainty rule is offered that rule again; once
  // converged, or after another rule, the first choice becomes the previous count.
  const bool precision_first = !run_exists || (!converged && mode == -1);
  const std::string first = precision_first ? "0.1-uncertainty precision;" : "previous iteration number;";
  const std::string title = run_exists ? "Next iterations until;" : "Iterate until;";
  const char answer =
      MessageBox(title, first + kFloat.name + " precision;required iteration number", 1);
  if (answer == '1') return precision_first ? -1 : last_count;
  if (answer == '2') return -2;
  HideMouse();
  crt::Write("required number of iterations = ");
  ShowMouse();
  const int c0 = crt::WhereX();
  for (;;) {
    // Starts from 0 on each pass, a value the test below refuses; int16_t limits the count to
    // 32767.
    int16_t count = 0;
    ReadIntegerField(count);
    if (count >= 1) {
      HideMouse();
      crt::ClrEol();
      ShowMouse();
      return count;
    }
    if (MessageBox(" Error!!!;The number of iterations must be 1 or more !", "Retry ? ;Quit ? ", 2) == '2') {
      ConfirmQuit();
    }
    HideMouse();
    crt::GotoXY(c0, crt::WhereY());
    crt::ClrEol();
    ShowMouse();
  }
}

void WriteProgressLine() {
  crt::TextColor(kRed);
  HideMouse();
  crt::GotoXY(1, crt::WhereY());
  crt::Write(" Approximation run ...         chi^2 =    ");
  ShowMouse();
  crt::TextColor(kBlack);
}

bool IterateRun(bool continued) {
  CommonState& st = State();
  const IterationReports reports{ReportEvaluationRunError, ReportIterationRunError, [&st] { ShowProgress(st); }};
  Iterate(st, continued, reports);
  EndRun(st);
  return st.RunOk;
}

StageResult RunStage(const StageFlags& flags) {
  CommonState& st = State();
  const bool run_exists = flags.valid[kStageRun];
  StageResult result;
  // Comes before the question, so a refused run asks nothing and leaves IterationMode to the next
  // attempt.
  if (PrepareRun(run_exists, flags.fresh[kStageInit]) != PreparationOutcome::kReady) {
    return result;  // refused, or a file of "LAST" could not be used: nothing changes
  }
  st.IterationMode = AskIterationMode(run_exists, st.Converged, st.LastIterationCount, st.IterationMode);
  WriteProgressLine();
  // Completed even if the run fails; run_ok carries that difference.
  result.outcome = StageOutcome::kCompleted;
  result.run_ok = IterateRun(run_exists);
  return result;
}

StageResult RunStageAction(const StageFlags& flags) { return RunStage(flags); }
