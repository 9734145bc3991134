// Exact decimal digits of a binary floating value, rounded on the digit string.
#pragma once

#include <string>

#include "platform/base/float.h"

// Rounds |x| to `digits` significant decimal digits (digits >= 1) from its
// exact decimal expansion, halves away from zero (a tie is decided on the
// exact digits, not on a pre-rounded conversion). On return `out` holds exactly
// `digits` digits d1 d2 ... and |x| ~ d1.d2d3... x 10^exp10. Zero gives all
// zeros and exp10 = 0. x must be finite.
void RoundedDecimalDigits(Extended x, int digits, std::string& out, int& exp10);
