#include "platform/base/run_time_error.h"

#include <cfenv>

RunTimeError::RunTimeError(int code)
    : code_(code), text_("Runtime error " + std::to_string(code)), handler_(CurrentExitHandler()) {}

void ClearFloatFaults() { std::feclearexcept(FE_ALL_EXCEPT); }

void RaiseFloatFaults() {
  const int flags = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  if (flags == 0) return;
  std::feclearexcept(FE_ALL_EXCEPT);
  // A first fault usually cascades (1/0 gives an infinity, inf - inf is then
  // invalid), so the cause is reported before its consequences.
  if (flags & FE_DIVBYZERO) throw RunTimeError(kDivisionByZero);
  if (flags & FE_OVERFLOW) throw RunTimeError(kFloatOverflow);
  throw RunTimeError(kInvalidFloatOp);
}
