// Printers for tests: statuses set by the test and a record of what was
// printed. Installs itself as the print service for its lifetime (the
// previous service comes back on destruction).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/printer.h"

namespace headless {

class ScriptedPrinters : public printer::Service {
 public:
  // The statuses of printers 1, 2 and 3.
  explicit ScriptedPrinters(std::array<uint8_t, 3> statuses);
  ~ScriptedPrinters() override;
  ScriptedPrinters(const ScriptedPrinters&) = delete;
  ScriptedPrinters& operator=(const ScriptedPrinters&) = delete;

  uint8_t Status(int number) override;
  bool Print(int number, const printer::Picture& picture) override;

  std::array<uint8_t, 3> statuses;
  bool takes_jobs = true;              // Print answers this
  std::vector<int> status_reads;       // the printer of every status read, in order
  std::vector<int> printed_on;         // the printer of every job, in order
  std::vector<printer::Picture> jobs;  // what was printed

 private:
  printer::Service* previous_ = nullptr;
};

}  // namespace headless
