#include "stages/run_error_texts.h"

#include <iterator>

#include "platform/base/run_time_error.h"
#include "platform/crt.h"

namespace {

// Any code the table has no row for.
constexpr int kOtherCode = -1;

struct Row {
  ErrorPlace place;
  int code;
  std::vector<const char*> lines;  // "{f}" stands for the ordinal, "{n}" for the code
  bool open_end;
};

const Row kRows[] = {
    {ErrorPlace::kEvaluation, kDivisionByZero,
     {" Division by zero while calculating the {f}function value.", " Program terminated.  <Enter>"}, true},
    {ErrorPlace::kEvaluation, kFloatOverflow,
     {" Floating point overflow while calculating the {f}function value.", " Program terminated.  <Enter>"}, true},
    {ErrorPlace::kEvaluation, kInvalidFloatOp,
     {" Inappropriate argument of the elementary function", " while calculating the {f}user function value.",
      " Program terminated.  <Enter>"},
     true},
    {ErrorPlace::kEvaluation, kCtrlBreak, {" Ctrl+Break iterruption.          <Enter>"}, false},
    {ErrorPlace::kEvaluation, kOtherCode, {"Runtime error {n}.  <Enter>"}, true},

    {ErrorPlace::kIteration, kDivisionByZero,
     {" Iteration divergent, program terminated.", " Division by zero.    <Enter>"}, false},
    {ErrorPlace::kIteration, kFloatOverflow,
     {" Iteration divergent, program terminated.", " Floating point overflow.      <Enter>"}, false},
    {ErrorPlace::kIteration, kInvalidFloatOp,
     {" Iteration divergent, program terminated.",
      " Invalid floating point operation (sqrt, ln, round).    <Enter>"},
     false},
    {ErrorPlace::kIteration, kHeapOverflow, {" Free memory is too little for the program.         <Enter>"}, false},
    {ErrorPlace::kIteration, kCtrlBreak, {" Ctrl+Break iterruption.        <Enter>"}, false},
    {ErrorPlace::kIteration, kOtherCode, {"          Runtime error {n}.      <Enter>"}, true},

    {ErrorPlace::kPlot, kDivisionByZero,
     {" Division by zero when calculating {f}function value.", " Program terminated.  <Enter>"}, true},
    {ErrorPlace::kPlot, kFloatOverflow,
     {"  Floating point overflow when calculating {f}function value.", " Program terminated.  <Enter>"}, true},
    {ErrorPlace::kPlot, kInvalidFloatOp,
     {" Invalid argument of elementary function ", " when calculating {f}function value.",
      " Program terminated.  <Enter>"},
     true},
    {ErrorPlace::kPlot, kCtrlBreak, {" Ctrl+Break interruption.         <Enter>"}, false},
    {ErrorPlace::kPlot, kOtherCode, {"Runtime error {n}.  <Enter>"}, true},
};

void Replace(std::string& text, const std::string& mark, const std::string& by) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), by);
}

}  // namespace

RunErrorLines RunErrorReport(ErrorPlace place, int code, const std::string& ordinal) {
  if (code == 0) return {};
  const Row* found = nullptr;
  for (const Row& row : kRows) {
    if (row.place != place) continue;
    if (row.code == code) {
      found = &row;
      break;
    }
    if (row.code == kOtherCode) found = &row;
  }
  RunErrorLines report;
  if (found == nullptr) return report;
  for (const char* line : found->lines) {
    std::string text = line;
    Replace(text, "{f}", ordinal);
    Replace(text, "{n}", std::to_string(code));
    report.lines.push_back(text);
  }
  report.open_end = found->open_end;
  return report;
}

void WriteRunErrorLines(const RunErrorLines& report, bool clear_rows) {
  for (size_t i = 0; i < report.lines.size(); ++i) {
    crt::Write(report.lines[i]);
    if (clear_rows) crt::ClrEol();
    if (i + 1 < report.lines.size() || !report.open_end) crt::WriteLn();
  }
}
