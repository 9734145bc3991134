// The report lines of a run-time error, by where it happened and its code:
// one table for the run's evaluation and iteration handlers and for the plot.
#pragma once

#include <string>
#include <vector>

enum class ErrorPlace { kEvaluation, kIteration, kPlot };

struct RunErrorLines {
  std::vector<std::string> lines;
  bool open_end = false;  // the last line is written without a line end (the Enter is read on it)
};

// The lines for `code` met in `place`; `ordinal` (the function's ordinal and
// a blank, or empty) is put in where the text names the function. Code 0, an
// orderly end, has no lines.
RunErrorLines RunErrorReport(ErrorPlace place, int code, const std::string& ordinal);

// Writes the lines from the cursor on; with `clear_rows` each row written is
// cleared to its end (a report over a restored screen).
void WriteRunErrorLines(const RunErrorLines& report, bool clear_rows);
