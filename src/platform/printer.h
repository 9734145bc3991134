// The printers: the status of printers 1 to 3 as a parallel port reports it,
// and the printing of a picture on one of them.
//
// The calls act on the installed print service: the system's (CUPS, see
// cups_printers.cpp) unless a test installs its own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace printer {

// Status bits of a printer.
constexpr uint8_t kNotBusy = 0x80;
constexpr uint8_t kOutOfPaper = 0x20;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kIoError = 0x08;
// The status of a printer that is not there (or of any printer when there is
// no print service): busy, not selected, out of paper, an error.
constexpr uint8_t kNoPrinter = kOutOfPaper | kIoError;

// A picture of palette colours.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // colour numbers 0..15, row by row from the top
  std::array<graphics::Rgb, 16> palette{};
};

class Service {
 public:
  virtual ~Service() = default;
  // Printer 1, 2 or 3; kNoPrinter for one that is not there.
  virtual uint8_t Status(int number) = 0;
  // Sends the picture to the printer; false when it is not taken.
  virtual bool Print(int number, const Picture& picture) = 0;
};

// Makes `service` the one the calls below act on and answers the previous
// one; nullptr puts the system's print service back.
Service* Install(Service* service);

uint8_t Status(int number);
bool Print(int number, const Picture& picture);

}  // namespace printer
