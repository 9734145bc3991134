// The elementary functions of the expression language that need more than one
// library call. Arguments and results are extended. An argument outside the
// domain is reported through ReportDomainError and the result is then 0 (no
// caller uses it).
#pragma once

#include "platform/base/float.h"

// pi as the program's 64-bit extended constant, 2.77 units of its last place
// below pi (its results keep this value): sign and exponent word
// 4000h, mantissa C90FDAA22168C232h (3.1415926535897932379).
inline constexpr Extended kPi = 0xC.90FDAA22168C232p-2L;

// a to the power b (P, written ^). An exponent that is an integer of
// magnitude at most 65535 and below 13 is applied by repeated products; other
// exponents by Exp(b Ln a). A negative base takes any integer exponent n as
// (-1)^n |a|^n. 0^0 = 1.
Extended PowerOp(Extended a, Extended b);
// The product of count factors a, multiplied one by one from 1 (1 for count
// 0): the power that P gives for an integer exponent 0 <= count < 13.
inline Extended ProductPower(Extended a, long count) {
  Extended r = 1;
  for (long i = 0; i < count; ++i) r *= a;
  return r;
}
// 1 when x > 0, else 0.
Extended Heaviside(Extended x);
Extended TangentOp(Extended x);
Extended CotangentOp(Extended x);
Extended ArcTangentOp(Extended x);
Extended SinhOp(Extended x);
Extended CoshOp(Extended x);
Extended TanhOp(Extended x);
// +1 when x >= 0 (also -0), else -1.
Extended SignOp(Extended x);
