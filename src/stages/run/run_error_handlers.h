// The exit handlers of a run: the reports of an arithmetic fault, a shortage
// of memory or Ctrl+Break while a run forms its equations or solves its step.
// Each writes its report in red, plays the falling tones, waits for Enter and
// returns; the program then ends.
#pragma once

// While the equations of an iteration are formed (names the function).
void ReportEvaluationRunError(int code);
// From the solving of the step to the end of the iteration loop.
void ReportIterationRunError(int code);
