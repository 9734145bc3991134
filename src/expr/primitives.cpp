/*
 * Gives each operation of the expression language a routine of one common signature, so an
 * evaluator can run an instruction by looking up its code in PrimitiveTable and passing a
 * PrimArgs. Most routines only pick their operands and forward them to the math library or to the
 * elementary, random and special functions. Division, square root and logarithm test their operand
 * here, report a domain error and answer 0; the special functions make such tests themselves. The
 * table is built during static initialisation and can be rebuilt by FillPrimitiveTable.
 */
#include "expr/primitives.h"

#include <cmath>

#include "expr/domain_error.h"
#include "expr/elementary.h"
#include "expr/op_codes.h"
#include "expr/random.h"
#include "expr/special_functions.h"

namespace {

inline Extended A1(const PrimArgs& p) { return p.a1; }
inline Extended A2(const PrimArgs& p) { return p.a2; }
inline Extended A3(const PrimArgs& p) { return p.a3; }
inline int N1(const PrimArgs& p) { return p.n1; }
inline int N2(const PrimArgs& p) { return p.n2; }

Extended PrimNone(const PrimArgs&) { return 0.0L; }

Extended PrimIden(const PrimArgs& i) { return A1(i); }
Extended PrimNeg(const PrimArgs& i) { return -A1(i); }
Extended PrimAdd(const PrimArgs& i) { return A1(i) + A2(i); }
Extended PrimSub(const PrimArgs& i) { return A1(i) - A2(i); }
Extended PrimMult(const PrimArgs& i) { return A1(i) * A2(i); }

Extended PrimDiv(const PrimArgs& i) {
  const Extended d = A2(i);
  // Only an exact zero (of either sign) is refused; a tiny divisor goes through and may give a
  // huge quotient.
  if (d == 0) {
    ReportDomainError("Division by zero");
    return 0.0L;
  }
  return A1(i) / d;
}

Extended PrimPi(const PrimArgs&) { return kPi; }
Extended PrimPower(const PrimArgs& i) { return PowerOp(A1(i), A2(i)); }

Extended PrimSqr(const PrimArgs& i) {
  const Extended a = A1(i);
  return a * a;
}

Extended PrimSqrt(const PrimArgs& i) {
  const Extended a = A1(i);
  if (a < 0) {
    ReportDomainError("Square root of less then zero number");
    return 0.0L;
  }
  return std::sqrt(a);
}

Extended PrimExp(const PrimArgs& i) { return std::exp(A1(i)); }

Extended PrimLn(const PrimArgs& i) {
  const Extended a = A1(i);
  // Zero is refused along with the negative numbers, because its logarithm would be minus
  // infinity.
  if (a <= 0) {
    ReportDomainError("Logarithm of less then zero number");
    return 0.0L;
  }
  return std::log(a);
}

Extended PrimCos(const PrimArgs& i) { return std::cos(A1(i)); }
Extended PrimSin(const PrimArgs& i) { return std::sin(A1(i)); }
Extended PrimTan(const PrimArgs& i) { return TangentOp(A1(i)); }
Extended PrimCtan(const PrimArgs& i) { return CotangentOp(A1(i)); }
Extended PrimArctan(const PrimArgs& i) { return ArcTangentOp(A1(i)); }
Extended PrimCosh(const PrimArgs& i) { return CoshOp(A1(i)); }
Extended PrimSinh(const PrimArgs& i) { return SinhOp(A1(i)); }
Extended PrimTanh(const PrimArgs& i) { return TanhOp(A1(i)); }
Extended PrimAbs(const PrimArgs& i) { return std::fabs(A1(i)); }
Extended PrimSgn(const PrimArgs& i) { return SignOp(A1(i)); }
Extended PrimH(const PrimArgs& i) { return Heaviside(A1(i)); }
Extended PrimRandom(const PrimArgs&) { return RandomReal(); }

Extended PrimRand(const PrimArgs& i) {
  // The argument arrives sign-extended from 16 bits: 40000 comes in as -25536 and the cast turns
  // it back into 40000. For 0 the answer is 0, but the seed still advances.
  const auto n = static_cast<uint16_t>(N1(i));  // the 16 bits read as unsigned
  return static_cast<Extended>(RandomBelow(n));
}

Extended PrimBesj0(const PrimArgs& i) { return BesselJ0(A1(i)); }
Extended PrimBesj1(const PrimArgs& i) { return BesselJ1(A1(i)); }
// The order stays signed here, unlike in PrimRand: one stored as 40000 arrives as -25536 and
// BesselJn refuses it as negative. The other functions of integer order treat it the same way.
Extended PrimBesj(const PrimArgs& i) { return BesselJn(N1(i), A1(i)); }
Extended PrimBesy0(const PrimArgs& i) { return BesselY0(A1(i)); }
Extended PrimBesy1(const PrimArgs& i) { return BesselY1(A1(i)); }
Extended PrimBesy(const PrimArgs& i) { return BesselYn(N1(i), A1(i)); }
Extended PrimBesi0(const PrimArgs& i) { return BesselI0(A1(i)); }
Extended PrimBesi1(const PrimArgs& i) { return BesselI1(A1(i)); }
Extended PrimBesi(const PrimArgs& i) { return BesselIn(N1(i), A1(i)); }
Extended PrimBesk0(const PrimArgs& i) { return BesselK0(A1(i)); }
Extended PrimBesk1(const PrimArgs& i) { return BesselK1(A1(i)); }
Extended PrimBesk(const PrimArgs& i) { return BesselKn(N1(i), A1(i)); }
Extended PrimGamln(const PrimArgs& i) { return LogGammaOp(A1(i)); }
// GAMM refuses every x <= 0, while GAMMA below refuses only 0, -1, -2, ... and has values between
// them. BET and BETA differ in the same manner.
Extended PrimGamm(const PrimArgs& i) { return GammaPositiveOp(A1(i)); }
Extended PrimGamma(const PrimArgs& i) { return GammaOp(A1(i)); }
Extended PrimGammp(const PrimArgs& i) { return IncGammaP(A1(i), A2(i)); }
Extended PrimBet(const PrimArgs& i) { return BetaPositiveOp(A1(i), A2(i)); }
Extended PrimBeta(const PrimArgs& i) { return BetaOp(A1(i), A2(i)); }
Extended PrimBeti(const PrimArgs& i) {
  return IncBetaOp(A1(i), A2(i), A3(i));
}
Extended PrimErf(const PrimArgs& i) { return ErrorFunction(A1(i)); }
Extended PrimLgndr(const PrimArgs& i) { return LegendreP(N1(i), A1(i)); }
Extended PrimPlgndr(const PrimArgs& i) {
  return AssocLegendreP(N1(i), N2(i), A1(i));
}

// Builds all 256 entries, one for every value an 8-bit code can take, so a lookup needs no range
// check. A new operation needs its line here as well as its entry in kOperations; without it the
// operation silently evaluates to 0. Code 255, kExecProductPower, also gets PrimNone, so an
// evaluator has to handle that step without this table.
std::array<Primitive, 256> MakePrimitiveTable() {
  std::array<Primitive, 256> t;
  // Has to come before the assignments, which it would otherwise overwrite.
  t.fill(&PrimNone);
  t[kOpIden] = &PrimIden;
  t[kOpNeg] = &PrimNeg;
  t[kOpAdd] = &PrimAdd;
  t[kOpSub] = &PrimSub;
  t[kOpMult] = &PrimMult;
  t[kOpDiv] = &PrimDiv;
  t[kOpPi] = &PrimPi;
  t[kOpPower] = &PrimPower;
  t[kOpSqr] = &PrimSqr;
  t[kOpSqrt] = &PrimSqrt;
  t[kOpExp] = &PrimExp;
  t[kOpLn] = &PrimLn;
  t[kOpCos] = &PrimCos;
  t[kOpSin] = &PrimSin;
  t[kOpTan] = &PrimTan;
  t[kOpCtan] = &PrimCtan;
  t[kOpArctan] = &PrimArctan;
  t[kOpCosh] = &PrimCosh;
  t[kOpSinh] = &PrimSinh;
  t[kOpTanh] = &PrimTanh;
  t[kOpAbs] = &PrimAbs;
  t[kOpSgn] = &PrimSgn;
  t[kOpH] = &PrimH;
  t[kOpRandom] = &PrimRandom;
  t[kOpRand] = &PrimRand;
  t[kOpBesj0] = &PrimBesj0;
  t[kOpBesj1] = &PrimBesj1;
  t[kOpBesj] = &PrimBesj;
  t[kOpBesy0] = &PrimBesy0;
  t[kOpBesy1] = &PrimBesy1;
  t[kOpBesy] = &PrimBesy;
  t[kOpBesi0] = &PrimBesi0;
  t[kOpBesi1] = &PrimBesi1;
  t[kOpBesi] = &PrimBesi;
  t[kOpBesk0] = &PrimBesk0;
  t[kOpBesk1] = &PrimBesk1;
  t[kOpBesk] = &PrimBesk;
  t[kOpGamln] = &PrimGamln;
  t[kOpGamm] = &PrimGamm;
  t[kOpGamma] = &PrimGamma;
  t[kOpGammp] = &PrimGammp;
  t[kOpBet] = &PrimBet;
  t[kOpBeta] = &PrimBeta;
  t[kOpBeti] = &PrimBeti;
  t[kOpErf] = &PrimErf;
  t[kOpLgndr] = &PrimLgndr;
  t[kOpPlgndr] = &PrimPlgndr;
  return t;
}

}  // namespace

// Filled before main, so an evaluation never meets an empty entry.
std::array<Primitive, 256> PrimitiveTable = MakePrimitiveTable();

// Rebuilds the table as a whole; a repeated call yields the same entries.
void FillPrimitiveTable() { PrimitiveTable = MakePrimitiveTable(); }
