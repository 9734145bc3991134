/*
 * Runs PlanMemory and turns its result into screen text, chosen by comparing the new mode with
 * that of the base data. Regained room is announced plainly, a restriction in the warning colour,
 * and a result that brings no news prints nothing. The compact case has its own texts and returns
 * early; the mode goes back to the caller either way.
 */
#include "stages/memory_plan_report.h"

#include <initializer_list>
#include <string>

#include "console/console.h"
#include "platform/crt.h"

namespace {

// Writes the lines of one message block, each on a line of its own.
void WriteBlock(std::initializer_list<std::string> lines) {
  HideMouse();
  for (const std::string& line : lines) crt::WriteLn(line);
  ShowMouse();
}

void WriteWarning(int colour, std::initializer_list<std::string> lines) {
  crt::TextColor(colour);
  WriteBlock(lines);
  crt::TextColor(0);
}

}  // namespace

MemoryMode ReportMemoryPlan(MemoryMode base_memory_mode, const PlanSizes& s, int64_t fixed, int64_t free_bytes,
                            PointLimitsRecord& limits, bool no_covar_matrix, bool compact, int colour) {
  // Taken before PlanMemory, which gets limits by reference and may change p1. A p1 of 0 on entry
  // marks the first plan, for which base_memory_mode plays no part in the choice of message.
  const bool first = limits.p1 == 0;
  const MemoryMode mode = PlanMemory(s, fixed, free_bytes, limits, compact);
  const std::string p1 = std::to_string(limits.p1);
  const std::string p2 = std::to_string(limits.p2);
  const std::string p3 = std::to_string(limits.p3);
  const bool all_used = s.n_used == s.n;
  if (compact) {
    if (mode == MemoryMode::kFull && !first && base_memory_mode != MemoryMode::kFull) {
      WriteBlock({" There is enough memory!", " You will be able to use fast covariance matrix for adjusted points."});
    } else if (mode == MemoryMode::kNoAdjPointMatrix &&
               (first || base_memory_mode != MemoryMode::kNoAdjPointMatrix || !all_used)) {
      // A later plan stays silent here only if the base data already had this mode and all points
      // are used: with n_used 10 and n 12 the warning appears again.
      WriteWarning(colour, {"   Presumable memory overflow!", " Slow covariance matrix for adjusted points will be used,",
                            " unless only " + p1 + " points are used."});
    } else if (mode == MemoryMode::kTooLarge) {
      WriteWarning(colour, {"   Memory overflow!", " You can use only " + p1 + " points,",
                            " unless slow covariance matrix for adjusted points is used", " (then " + p3 + " points)."});
    }
    return mode;
  }
  if (mode == MemoryMode::kFull && !first && base_memory_mode != MemoryMode::kFull) {
    WriteBlock({" There is enough memory!", " Uncertainties of adjusted points will be calculated."});
  } else if ((mode == MemoryMode::kNoAdjPointMatrix && first) ||
             (!first &&
              (mode == MemoryMode::kNoAdjPointMatrix || (mode == MemoryMode::kNoInputMatrix && no_covar_matrix)) &&
              !((base_memory_mode == MemoryMode::kNoAdjPointMatrix || base_memory_mode == MemoryMode::kNoInputMatrix) &&
                all_used))) {
    // A first plan gets here only in mode kNoAdjPointMatrix. Later, kNoInputMatrix counts as well
    // when no_covar_matrix is set, and nothing is printed if the base mode was already one of
    // these two and all points are used.
    WriteWarning(colour, {"   Presumable memory overflow!", " Uncertainties of adjusted points will not be calculated",
                          " (unless only " + p1 + " points are used)."});
  } else if (mode == MemoryMode::kNoInputMatrix && first) {
    WriteWarning(colour, {"   Presumable memory overflow!", " Uncertainties of adjusted points will not be calculated",
                          " (unless only " + p1 + " points are used)",
                          " and input-point covariance matrix will not be available (only uncertainties)",
                          " (unless only " + p2 + " points are used)."});
  } else if (mode == MemoryMode::kTooLarge || (!first && mode == MemoryMode::kNoInputMatrix && !no_covar_matrix)) {
    crt::TextColor(colour);
    HideMouse();
    crt::WriteLn("   Presumable memory overflow!");
    crt::WriteLn(" You can use only " + p1 + " points, unless uncertainties of adjusted points");
    crt::Write(" are not calculated (then " + p2 + " points)");
    // The third limit is worth a mention only when it allows more points: p2 = 40 with p3 = 60
    // adds two lines, while p3 = 40 just ends the sentence. The Write before this leaves the line
    // open for either ending.
    if (limits.p3 <= limits.p2) {
      crt::WriteLn(".");
    } else {
      crt::WriteLn(",");
      crt::WriteLn(" unless input-point covariance matrix is not available (only uncertainties)");
      crt::WriteLn(" (then " + p3 + " points).");
    }
    ShowMouse();
    crt::TextColor(0);
  }
  return mode;
}
