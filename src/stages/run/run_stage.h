// The "Run" stage: the preparation of a run, the question of the stop rule,
// the iterations with their progress line, and the end of the run with its
// report on that line. RunStageAction (stage_actions.h) is its action on the
// stage bar.
#pragma once

#include "stages/stage_flags.h"

// The run stage itself: flags as they were when "Run" was chosen.
StageResult RunStage(const StageFlags& flags);

// The menu of stop rules: -1 the 0.1-uncertainty precision, -2 the precision
// of Float, N >= 1 exactly N iterations (a continued run may repeat the last
// run's count). Only a number of 1 or more is accepted as a count.
int AskIterationMode(bool run_exists, bool converged, int last_count, int mode);

// The progress line " Approximation run ...  chi^2 =" in red at column 1.
void WriteProgressLine();

// Iterates until a stop rule holds, the user stops, or the run fails, then
// ends the run (report on the progress line, tones). continued: the run goes
// on from a previous one. Answers RunOk: the run ended without failure.
// An arithmetic fault is a RunTimeError for the run's exit handler in place
// (equations: ReportEvaluationRunError; step: ReportIterationRunError).
bool IterateRun(bool continued);
