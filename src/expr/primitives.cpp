#include "expr/primitives.h"

#include <cmath>

#include "expr/domain_error.h"
#include "expr/elementary.h"
#include "expr/op_codes.h"
#include "expr/random.h"
#include "expr/special_functions.h"

namespace {

inline Extended A1(const Instruction& i, const EvalFrame& f) { return OperandValue(i.Arg1, f); }
inline Extended A2(const Instruction& i, const EvalFrame& f) { return OperandValue(i.Arg2, f); }
inline Extended A3(const Instruction& i, const EvalFrame& f) { return OperandValue(i.Arg3, f); }
inline int N1(const Instruction& i, const EvalFrame& f) { return IntArgument(i.IntArg1, f); }
inline int N2(const Instruction& i, const EvalFrame& f) { return IntArgument(i.IntArg2, f); }

Extended PrimNone(const Instruction&, const EvalFrame&) { return 0.0L; }

Extended PrimIden(const Instruction& i, const EvalFrame& f) { return A1(i, f); }
Extended PrimNeg(const Instruction& i, const EvalFrame& f) { return -A1(i, f); }
Extended PrimAdd(const Instruction& i, const EvalFrame& f) { return A1(i, f) + A2(i, f); }
Extended PrimSub(const Instruction& i, const EvalFrame& f) { return A1(i, f) - A2(i, f); }
Extended PrimMult(const Instruction& i, const EvalFrame& f) { return A1(i, f) * A2(i, f); }

Extended PrimDiv(const Instruction& i, const EvalFrame& f) {
  const Extended d = A2(i, f);
  if (d == 0) {
    ReportDomainError("Division by zero");
    return 0.0L;
  }
  return A1(i, f) / d;
}

Extended PrimPi(const Instruction&, const EvalFrame&) { return kPi; }
Extended PrimPower(const Instruction& i, const EvalFrame& f) { return PowerOp(A1(i, f), A2(i, f)); }

Extended PrimSqr(const Instruction& i, const EvalFrame& f) {
  const Extended a = A1(i, f);
  return a * a;
}

Extended PrimSqrt(const Instruction& i, const EvalFrame& f) {
  const Extended a = A1(i, f);
  if (a < 0) {
    ReportDomainError("Square root of less then zero number");
    return 0.0L;
  }
  return std::sqrt(a);
}

Extended PrimExp(const Instruction& i, const EvalFrame& f) { return std::exp(A1(i, f)); }

Extended PrimLn(const Instruction& i, const EvalFrame& f) {
  const Extended a = A1(i, f);
  if (a <= 0) {
    ReportDomainError("Logarithm of less then zero number");
    return 0.0L;
  }
  return std::log(a);
}

Extended PrimCos(const Instruction& i, const EvalFrame& f) { return std::cos(A1(i, f)); }
Extended PrimSin(const Instruction& i, const EvalFrame& f) { return std::sin(A1(i, f)); }
Extended PrimTan(const Instruction& i, const EvalFrame& f) { return TangentOp(A1(i, f)); }
Extended PrimCtan(const Instruction& i, const EvalFrame& f) { return CotangentOp(A1(i, f)); }
Extended PrimArctan(const Instruction& i, const EvalFrame& f) { return ArcTangentOp(A1(i, f)); }
Extended PrimCosh(const Instruction& i, const EvalFrame& f) { return CoshOp(A1(i, f)); }
Extended PrimSinh(const Instruction& i, const EvalFrame& f) { return SinhOp(A1(i, f)); }
Extended PrimTanh(const Instruction& i, const EvalFrame& f) { return TanhOp(A1(i, f)); }
Extended PrimAbs(const Instruction& i, const EvalFrame& f) { return std::fabs(A1(i, f)); }
Extended PrimSgn(const Instruction& i, const EvalFrame& f) { return SignOp(A1(i, f)); }
Extended PrimH(const Instruction& i, const EvalFrame& f) { return Heaviside(A1(i, f)); }
Extended PrimRandom(const Instruction&, const EvalFrame&) { return RandomReal(); }

Extended PrimRand(const Instruction& i, const EvalFrame& f) {
  const auto n = static_cast<uint16_t>(N1(i, f));  // the 16 bits read as unsigned
  return static_cast<Extended>(RandomBelow(n));
}

Extended PrimBesj0(const Instruction& i, const EvalFrame& f) { return BesselJ0(A1(i, f)); }
Extended PrimBesj1(const Instruction& i, const EvalFrame& f) { return BesselJ1(A1(i, f)); }
Extended PrimBesj(const Instruction& i, const EvalFrame& f) { return BesselJn(N1(i, f), A1(i, f)); }
Extended PrimBesy0(const Instruction& i, const EvalFrame& f) { return BesselY0(A1(i, f)); }
Extended PrimBesy1(const Instruction& i, const EvalFrame& f) { return BesselY1(A1(i, f)); }
Extended PrimBesy(const Instruction& i, const EvalFrame& f) { return BesselYn(N1(i, f), A1(i, f)); }
Extended PrimBesi0(const Instruction& i, const EvalFrame& f) { return BesselI0(A1(i, f)); }
Extended PrimBesi1(const Instruction& i, const EvalFrame& f) { return BesselI1(A1(i, f)); }
Extended PrimBesi(const Instruction& i, const EvalFrame& f) { return BesselIn(N1(i, f), A1(i, f)); }
Extended PrimBesk0(const Instruction& i, const EvalFrame& f) { return BesselK0(A1(i, f)); }
Extended PrimBesk1(const Instruction& i, const EvalFrame& f) { return BesselK1(A1(i, f)); }
Extended PrimBesk(const Instruction& i, const EvalFrame& f) { return BesselKn(N1(i, f), A1(i, f)); }
Extended PrimGamln(const Instruction& i, const EvalFrame& f) { return LogGammaOp(A1(i, f)); }
Extended PrimGamm(const Instruction& i, const EvalFrame& f) { return GammaPositiveOp(A1(i, f)); }
Extended PrimGamma(const Instruction& i, const EvalFrame& f) { return GammaOp(A1(i, f)); }
Extended PrimGammp(const Instruction& i, const EvalFrame& f) { return IncGammaP(A1(i, f), A2(i, f)); }
Extended PrimBet(const Instruction& i, const EvalFrame& f) { return BetaPositiveOp(A1(i, f), A2(i, f)); }
Extended PrimBeta(const Instruction& i, const EvalFrame& f) { return BetaOp(A1(i, f), A2(i, f)); }
Extended PrimBeti(const Instruction& i, const EvalFrame& f) {
  return IncBetaOp(A1(i, f), A2(i, f), A3(i, f));
}
Extended PrimErf(const Instruction& i, const EvalFrame& f) { return ErrorFunction(A1(i, f)); }
Extended PrimLgndr(const Instruction& i, const EvalFrame& f) { return LegendreP(N1(i, f), A1(i, f)); }
Extended PrimPlgndr(const Instruction& i, const EvalFrame& f) {
  return AssocLegendreP(N1(i, f), N2(i, f), A1(i, f));
}

std::array<Primitive, 256> MakePrimitiveTable() {
  std::array<Primitive, 256> t;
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

void FillPrimitiveTable() { PrimitiveTable = MakePrimitiveTable(); }
