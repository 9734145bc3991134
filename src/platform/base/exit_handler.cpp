/*
 * Keeps the one current exit handler in a function-local static and swaps it by moves, so a scope
 * can put back the one it displaced.
 */
#include "platform/base/exit_handler.h"

#include <utility>

int ExitCode = 0;

namespace {
ExitHandler& Slot() {
  static ExitHandler handler;
  return handler;
}
}  // namespace

ScopedExitHandler::ScopedExitHandler(ExitHandler handler) : previous_(ExchangeExitHandler(std::move(handler))) {}

ScopedExitHandler::~ScopedExitHandler() { Slot() = std::move(previous_); }

const ExitHandler& CurrentExitHandler() { return Slot(); }

ExitHandler ExchangeExitHandler(ExitHandler handler) { return std::exchange(Slot(), std::move(handler)); }
