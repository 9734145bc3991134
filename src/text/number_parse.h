// Conversion of typed and file texts to numbers. Only plain decimal numbers
// are numbers: digits with an optional point and an optional exponent
// ("E" or "e", an optional sign, digits). "inf", "nan", hexadecimal forms and
// values the build's Float cannot hold are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/float.h"

// Smallest and largest magnitude a number with an exponent may have:
// 1.5E-45..3.4E38 (4-byte Float), 2.9E-39..1.7E38 (6-byte), 5.0E-324..1.7E308
// (8-byte). A non-zero value that rounds to 0 in Float is refused as well.
Extended SmallestEnteredMagnitude();
Extended LargestEnteredMagnitude();

// A number text without sign: digits [. digits] or . digits, then an optional
// exponent. On success `value` is the text's value rounded to Float (to nearest,
// ties to even, from the exact decimal value), negated when `negative`.
// Range: with `field_rule` only a text with an exponent is checked (zero then
// fails), otherwise every non-zero value; a checked magnitude must lie within
// the entered range. A non-zero value that Float cannot hold fails as well.
bool ConvertUnsignedDecimal(const std::string& text, bool negative, Float& value,
                            bool field_rule);

// The text typed into a Float field (at most 30 characters), checked and
// converted as the field editor does: leading blanks and signs are removed
// (each "-" turns the sign), trailing blanks too; an entry still 30 characters
// long is refused; the mantissa (before the first "E", else "e") may hold
// mantissa_length - 1 characters without a point, mantissa_length with one; an
// exponent part holds at most 5 characters and is a 16-bit integer; an entry
// with an exponent must lie in the entered range (so 0E0 is refused, 0 is not).
// `value` changes only when the entry is accepted.
bool ConvertFloatEntry(const std::string& typed, Float& value);

// One number of a data file: an optional sign and a plain decimal number of any
// length; a non-zero value must lie in the entered range. `value` changes only
// on success.
bool ConvertFileFloat(std::string_view token, Float& value);

// The two ways ConvertFileFloat takes (tests compare them): the quick one
// decides a number of at most 19 significant digits well inside the range of
// the Float, and answers false, leaving value alone, for any text it leaves to
// the exact one (also every text that is refused); the exact one decides
// every text.
namespace file_float {
bool Quick(std::string_view token, Float& value);
bool Exact(std::string_view token, Float& value);
}  // namespace file_float

// A decimal integer with an optional sign (blanks around it allowed when
// `allow_blanks`). False for anything else or outside the 32-bit range.
bool ConvertInt32(const std::string& text, int32_t& value, bool allow_blanks);
