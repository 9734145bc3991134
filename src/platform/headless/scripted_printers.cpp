/*
 * Stands in for the print service while the object lives, answering from preset values and
 * recording calls. Nested objects must end in reverse order, as each reinstalls its predecessor.
 */
#include "platform/headless/scripted_printers.h"

namespace headless {

ScriptedPrinters::ScriptedPrinters(std::array<uint8_t, 3> s) : statuses(s), previous_(printer::Install(this)) {}

ScriptedPrinters::~ScriptedPrinters() { printer::Install(previous_); }

uint8_t ScriptedPrinters::Status(int number) {
  status_reads.push_back(number);
  // Printer 1 reads statuses[0].
  return number >= 1 && number <= 3 ? statuses[static_cast<size_t>(number - 1)] : printer::kNoPrinter;
}

bool ScriptedPrinters::Print(int number, const printer::Picture& picture) {
  printed_on.push_back(number);
  jobs.push_back(picture);
  return takes_jobs;
}

}  // namespace headless
