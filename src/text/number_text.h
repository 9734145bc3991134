// Number texts: the scientific form every number text starts from, the
// compact form shown in dialogs and the column-aligned form of the data files.
// Pure functions of their arguments (no screen, no file).
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/float.h"

// Width of a number in scientific form: twice the size of Float plus 7
// (15, 19, 23 for the 4-, 6- and 8-byte builds).
int FloatFieldWidth();

// The scientific text of x in a field of `width` characters: the sign position
// (blank, or "-" for a negative value; -0 has a blank), one digit, ".", the
// further digits, "E", the exponent sign and four exponent digits. It holds
// max(width - 8, 2) significant digits, rounded from the exact value, halves
// away from zero; blanks are put in front when the field is longer than the
// text. With the 6-byte Float: 1200 -> " 1.2000000000E+0003".
std::string ScientificText(Extended x, int width);

// The compact text of x: the scientific text in FloatFieldWidth() without the
// exponent's leading zeros (without the whole exponent when it is 0) and without
// trailing mantissa zeros beyond the first digit after the point; the sign
// position stays: " 1.5", " 1.2E+3", "-2.5E-4", " 0.0".
std::string CompactText(Extended x);

// The characters x needs in a data-file column: mant_len (sign position,
// digits and point, trailing zeros dropped, at least one digit after the point)
// and exp_len ("E", sign and the significant exponent digits; 0 when the
// exponent is 0). x = 0 needs (1, 0).
void MeasureFloat(Extended x, int width, int& mant_len, int& exp_len);

// The data-file text of x in a column whose widest mantissa is mant_w and widest
// exponent part exp_w characters: exactly max(mant_w + exp_w, text) characters,
// the mantissa right-aligned before the exponent part, which is exp_w blanks for
// an exponent of 0 and for x = 0 (written "0").
std::string FloatAlignedText(Extended x, int width, int mant_w, int exp_w);
// Appends FloatAlignedText to the content of a file being built.
void WriteFloatAligned(std::string& file, Extended x, int width, int mant_w, int exp_w);

// Decimal digits of n with "-" when negative, no padding.
std::string IntToStr(int32_t n);

// "1-st", "2-nd", "3-rd"; otherwise the number followed by "-th".
std::string OrdinalText(int32_t n);
