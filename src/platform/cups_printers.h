// The system's printers through CUPS.
//
// Printer 1 is the default destination, printers 2 and 3 the next ones in the
// server's order (instances of a printer do not count). The status bits come
// from the printer's state:
// - not busy: it is not printing (printer-state idle, or stopped);
// - selected: not stopped and accepting jobs;
// - out of paper: a "media-empty" or "media-needed" reason, whatever follows;
// - input/output error: any other printer-state-reasons entry ending in
//   "-error".
// No server, or no such destination, reads kNoPrinter. A picture is sent as
// one PNG document (png_picture.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/printer.h"

namespace printer {

class CupsPrinters : public Service {
 public:
  uint8_t Status(int number) override;
  bool Print(int number, const Picture& picture) override;
};

// The status bits of a printer from its printer-state (3 idle, 4 processing,
// 5 stopped), printer-is-accepting-jobs and the comma-separated
// printer-state-reasons.
uint8_t StatusFromAttributes(int printer_state, bool accepting, std::string_view reasons);

}  // namespace printer
