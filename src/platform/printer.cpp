/*
 * Forwards the free functions to one replaceable service pointer, falling back to a CUPS service
 * while that pointer is null.
 */
#include "platform/printer.h"

#include <utility>

#include "platform/cups_printers.h"

namespace printer {
namespace {

Service* g_service = nullptr;

Service& S() {
  if (g_service) return *g_service;
  // Constructed on the first call made with nothing installed, then kept.
  static CupsPrinters system_printers;
  return system_printers;
}

}  // namespace

Service* Install(Service* service) { return std::exchange(g_service, service); }

uint8_t Status(int number) { return S().Status(number); }
bool Print(int number, const Picture& picture) { return S().Print(number, picture); }

}  // namespace printer
