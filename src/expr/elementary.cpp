#include "expr/elementary.h"

#include <cfenv>
#include <cmath>

#include "expr/domain_error.h"

namespace {

// Exponents this large may overflow the product b * Ln(a) although the power
// itself is representable; the library power takes them.
constexpr Extended kHugeExponent = 1E4900L;

// |a|^b for a != 0 by Exp(b Ln |a|).
Extended ExpLnPower(Extended a, Extended b) {
  const Extended m = std::fabs(a);
  if (std::fabs(b) > kHugeExponent) return std::pow(m, b);
  return std::exp(b * std::log(m));
}

// -1 for a negative base and an odd integer exponent, else +1.
Extended ParitySign(Extended a, Extended b) {
  return (a < 0 && std::fmod(std::fabs(b), 2.0L) == 1.0L) ? -1.0L : 1.0L;
}

}  // namespace

Extended PowerOp(Extended a, Extended b) {
  if (a == 0 && b < 0) {
    ReportDomainError("Rising zero to the negative power");
    return 0;
  }
  const Extended n = std::trunc(b);
  const bool small_integer = std::fabs(b) <= 65535 && b == n;
  if (small_integer && n < 13) {
    const long count = std::lround(std::fabs(n));
    if (b >= 0) return ProductPower(a, count);
    // A negative exponent: the reciprocal of the product, unless the product
    // left the range while the power itself may not (2^-65535 is tiny, not an
    // overflow); the library power then decides, and the product's flags go.
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    const Extended r = ProductPower(a, count);
    if (std::isfinite(r) && r != 0) return 1 / r;
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    return std::pow(a, b);
  }
  if (a == 0) return 0;  // b > 0 here
  if (a > 0) return ExpLnPower(a, b);
  // A negative base: any integer exponent has a value; a fraction has none.
  if (b != n) {
    ReportDomainError("Rising negative number to the fractional power");
    return 0;
  }
  return ParitySign(a, b) * ExpLnPower(a, b);
}

Extended Heaviside(Extended x) { return x > 0 ? 1.0L : 0.0L; }

Extended TangentOp(Extended x) {
  const Extended c = std::cos(x);
  if (c == 0) {
    ReportDomainError("Tangent of (2k+1)\xFA\xE3/2 !");
    return 0;
  }
  return std::sin(x) / c;
}

Extended CotangentOp(Extended x) {
  const Extended s = std::sin(x);
  if (s == 0) {
    ReportDomainError("Cotangent of k\xFA\xE3 !");
    return 0;
  }
  return std::cos(x) / s;
}

Extended ArcTangentOp(Extended x) { return std::atan(x); }

// The library's hyperbolic functions: exact near 0 where (e^x - e^-x)/2
// cancels, and TANH saturates at +-1 where e^x overflows.
Extended SinhOp(Extended x) { return std::sinh(x); }
Extended CoshOp(Extended x) { return std::cosh(x); }
Extended TanhOp(Extended x) { return std::tanh(x); }

Extended SignOp(Extended x) { return x >= 0 ? 1.0L : -1.0L; }
