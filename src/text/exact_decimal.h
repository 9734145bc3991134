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

// The two ways RoundedDecimalDigits takes (tests compare them): the quick one
// decides up to 17 digits of a value between about 1E-330 and 1E+330 from an
// extended product, and answers false, with out and exp10 undefined, where
// that product lies too near a halfway point (or the digits or the value are
// out of its reach); the exact one works on the exact decimal expansion.
namespace decimal_digits {
bool Quick(Extended x, int digits, std::string& out, int& exp10);
void Exact(Extended x, int digits, std::string& out, int& exp10);

namespace detail {
// Whether RoundedDecimalDigits tries the quick way first (tests turn it off
// to write a file the exact way and compare the bytes).
extern bool QuickFirst;
}  // namespace detail
}  // namespace decimal_digits
