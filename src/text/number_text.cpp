// The scientific text is built from exactly rounded decimal digits; the other
// forms are cut from it.
#include "text/number_text.h"

#include <algorithm>
#include <cmath>

#include "platform/base/float_traits.h"
#include "text/exact_decimal.h"

// Gives 15, 19 or 23 characters for a 4-, 6- or 8-byte Float, which leaves 7, 11 or 15 significant
// digits in ScientificText.
int FloatFieldWidth() { return 2 * kFloatSize + 7; }

std::string ScientificText(Extended x, int width) {
  // Eight places go to the sign, the point, "E", the exponent sign and four exponent digits. At
  // least two digits are kept, so for a finite value a width below 10 still yields 10 characters.
  // With width 15, 1234.5 gives the digits 1234500 and exponent 3, hence " 1.234500E+0003".
  const int digits = std::max(width - 8, 2);
  std::string text(1, x < 0 ? '-' : ' ');
  if (!std::isfinite(x)) {
    text += std::isnan(x) ? "NAN" : "INF";
  } else {
    std::string d;
    int exp10 = 0;
    RoundedDecimalDigits(x, digits, d, exp10);
    text += d[0];
    text += '.';
    text.append(d, 1, std::string::npos);
    text += 'E';
    text += exp10 < 0 ? '-' : '+';
    std::string e = std::to_string(std::abs(exp10));
    if (e.size() < 4) e.insert(0, 4 - e.size(), '0');
    text += e;
  }
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

namespace {

// Splits a scientific text into mantissa (up to "E") and the exponent part.
void Split(const std::string& sci, std::string& mant, std::string& exp) {
  // NAN and INF hold no "E", so their whole text becomes the mantissa and the exponent part is
  // empty.
  const size_t e = sci.find('E');
  mant = sci.substr(0, e);
  exp = e == std::string::npos ? std::string() : sci.substr(e);
}

// Drops trailing zeros while more than one digit follows the point.
void TrimMantissa(std::string& mant) {
  const size_t point = mant.find('.');
  if (point == std::string::npos) return;
  while (mant.size() > point + 2 && mant.back() == '0') mant.pop_back();
}

// Significant exponent digits of an exponent part "E+0012" (0 for exponent 0).
int SignificantExponentDigits(const std::string& exp) {
  const std::string digits = exp.size() > 2 ? exp.substr(2) : std::string();
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? 0 : static_cast<int>(digits.size() - first);
}

}  // namespace

std::string CompactText(Extended x) {
  std::string mant, exp;
  Split(ScientificText(x, FloatFieldWidth()), mant, exp);
  TrimMantissa(mant);
  const int sig = SignificantExponentDigits(exp);
  // An exponent of 0 is left out: 1.5 gives " 1.5", while 1234.5 gives " 1.2345E+3". The blank in
  // the sign place stays.
  if (sig == 0) return mant;
  return mant + exp.substr(0, 2) + exp.substr(exp.size() - static_cast<size_t>(sig));
}

void MeasureFloat(Extended x, int width, int& mant_len, int& exp_len) {
  // Zero counts as the single "0" that FloatAlignedText writes, not as the " 0.0" a trimmed text
  // would give.
  if (x == 0) {
    mant_len = 1;
    exp_len = 0;
    return;
  }
  std::string mant, exp;
  Split(ScientificText(x, width), mant, exp);
  TrimMantissa(mant);
  mant_len = static_cast<int>(mant.size());
  const int sig = SignificantExponentDigits(exp);
  exp_len = sig == 0 ? 0 : sig + 2;
}

// The exponent part is filled to exp_w characters and the whole is right-justified, so numbers
// written with the same widths line up at the "E". With mant_w 7 and exp_w 4, 1234.5 gives "
// 1.2345E+03" and 2 gives "    2.0    ". exp_w must not be less than the exp_len from
// MeasureFloat, or leading exponent digits are lost.
std::string FloatAlignedText(Extended x, int width, int mant_w, int exp_w) {
  exp_w = std::clamp(exp_w, 0, 6);
  std::string text;
  if (x == 0) {
    text = "0" + std::string(static_cast<size_t>(exp_w), ' ');
  } else {
    std::string mant, exp;
    Split(ScientificText(x, width), mant, exp);
    TrimMantissa(mant);
    std::string tail;
    if (exp_w > 0) {
      if (SignificantExponentDigits(exp) == 0) {
        tail.assign(static_cast<size_t>(exp_w), ' ');
      } else {
        const size_t keep = static_cast<size_t>(std::max(exp_w - 2, 0));
        tail = exp.substr(0, 2) + exp.substr(exp.size() - std::min(keep, exp.size() - 2));
      }
    }
    text = mant + tail;
  }
  const size_t total = static_cast<size_t>(std::max(mant_w + exp_w, 0));
  // A text longer than the two widths together is not cut.
  if (text.size() < total) text.insert(0, total - text.size(), ' ');
  return text;
}

void WriteFloatAligned(std::string& file, Extended x, int width, int mant_w, int exp_w) {
  file += FloatAlignedText(x, width, mant_w, exp_w);
}

std::string IntToStr(int32_t n) { return std::to_string(n); }

std::string OrdinalText(int32_t n) {
  switch (n) {
    case 1:
      return "1-st";
    case 2:
      return "2-nd";
    case 3:
      return "3-rd";
    default:
      return std::to_string(n) + "-th";
  }
}
