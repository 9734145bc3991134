// Results shown only to the digits that carry information: a value down to a
// given decade, a listed result and its uncertainty, and a value against a
// reference (chi^2 on the progress line, the general results).
// Pure functions; every text is at most 26 characters.
#pragma once

#include <string>

#include "platform/base/float.h"

// The smallest positive Float, put in place of a zero reference.
Extended SmallestFloat();
// The largest number of significant digits shown.
int MaxDigits();

// The decimal exponent of x as its 15-digit scientific text shows it (after
// rounding to 15 digits).
int DecimalExponent(Extended x);

// x written down to the digit of 10^k (never fewer than 2 nor more than
// MaxDigits digits); exponent 0 and the fixed forms end in exactly 4 blanks.
std::string FormatToDecade(Float x, int k);

// The value down to the decade of its reference (the last correction), the
// uncertainty down to the decade of its own reference (its last change).
struct ValueAndUncertaintyText {
  std::string value;
  std::string uncertainty;
};
ValueAndUncertaintyText FormatValueAndUncertainty(Float x, Float u, Float x_ref, Float u_ref);

// x written down to one decade above the leading digit of ref.
std::string FormatByChange(Float x, Float ref);

// "-" for a negative value, the integer digits ("0" below 1), and for
// decimals > 0 a point and that many decimals; rounded at the last decimal from
// the exact value, a 5 rounding away from zero.
std::string FixedText(Extended x, int decimals);
