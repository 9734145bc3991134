// The operation set of the expression language: code, keyword and the number of
// integer and real arguments of every operation. In a call the integer
// arguments are written first, then the real ones.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum OpCode : uint8_t {
  kOpIden = 0,  // produced only for a text that is a single operand
  kOpNeg = 1,
  kOpAdd = 2,
  kOpSub = 3,
  kOpMult = 4,
  kOpDiv = 5,
  kOpPi = 6,
  kOpPower = 7,  // keyword P, written ^
  kOpSqr = 8,
  kOpSqrt = 9,
  kOpExp = 10,
  kOpLn = 11,
  kOpCos = 12,
  kOpSin = 13,
  kOpTan = 14,
  kOpCtan = 15,
  kOpArctan = 16,
  kOpCosh = 17,
  kOpSinh = 18,
  kOpTanh = 19,
  // 20..30 reserved
  kOpAbs = 31,
  kOpSgn = 32,
  kOpH = 33,
  kOpRandom = 34,
  kOpRand = 35,
  // 36..40 reserved
  kOpBesj0 = 41,
  kOpBesj1 = 42,
  kOpBesj = 43,
  kOpBesy0 = 44,
  kOpBesy1 = 45,
  kOpBesy = 46,
  kOpBesi0 = 47,
  kOpBesi1 = 48,
  kOpBesi = 49,
  kOpBesk0 = 50,
  kOpBesk1 = 51,
  kOpBesk = 52,
  kOpGamln = 53,
  kOpGamm = 54,
  kOpGamma = 55,
  kOpGammp = 56,
  kOpBet = 57,
  kOpBeta = 58,
  kOpBeti = 59,
  kOpErf = 60,
  kOpLgndr = 61,
  kOpPlgndr = 62,
};

// Codes 0..62 have table entries; OperatorNames covers 0..70.
inline constexpr int kOpCodeCount = 63;
inline constexpr int kOperatorNameCount = 71;

struct OperationInfo {
  std::string_view keyword;  // empty for a reserved code
  uint8_t int_args;
  uint8_t real_args;
};

inline constexpr std::array<OperationInfo, kOpCodeCount> kOperations = [] {
  std::array<OperationInfo, kOpCodeCount> t{};
  auto set = [&t](int code, std::string_view name, int ints, int reals) {
    t[code] = {name, static_cast<uint8_t>(ints), static_cast<uint8_t>(reals)};
  };
  set(kOpIden, "IDEN", 0, 1);
  set(kOpNeg, "NEG", 0, 1);
  set(kOpAdd, "ADD", 0, 2);
  set(kOpSub, "SUB", 0, 2);
  set(kOpMult, "MULT", 0, 2);
  set(kOpDiv, "DIV", 0, 2);
  set(kOpPi, "PI", 0, 0);
  set(kOpPower, "P", 0, 2);
  set(kOpSqr, "SQR", 0, 1);
  set(kOpSqrt, "SQRT", 0, 1);
  set(kOpExp, "EXP", 0, 1);
  set(kOpLn, "LN", 0, 1);
  set(kOpCos, "COS", 0, 1);
  set(kOpSin, "SIN", 0, 1);
  set(kOpTan, "TAN", 0, 1);
  set(kOpCtan, "CTAN", 0, 1);
  set(kOpArctan, "ARCTAN", 0, 1);
  set(kOpCosh, "COSH", 0, 1);
  set(kOpSinh, "SINH", 0, 1);
  set(kOpTanh, "TANH", 0, 1);
  set(kOpAbs, "ABS", 0, 1);
  set(kOpSgn, "SGN", 0, 1);
  set(kOpH, "H", 0, 1);
  set(kOpRandom, "RANDOM", 0, 0);
  set(kOpRand, "RAND", 1, 0);
  set(kOpBesj0, "BESJ0", 0, 1);
  set(kOpBesj1, "BESJ1", 0, 1);
  set(kOpBesj, "BESJ", 1, 1);
  set(kOpBesy0, "BESY0", 0, 1);
  set(kOpBesy1, "BESY1", 0, 1);
  set(kOpBesy, "BESY", 1, 1);
  set(kOpBesi0, "BESI0", 0, 1);
  set(kOpBesi1, "BESI1", 0, 1);
  set(kOpBesi, "BESI", 1, 1);
  set(kOpBesk0, "BESK0", 0, 1);
  set(kOpBesk1, "BESK1", 0, 1);
  set(kOpBesk, "BESK", 1, 1);
  set(kOpGamln, "GAMLN", 0, 1);
  set(kOpGamm, "GAMM", 0, 1);
  set(kOpGamma, "GAMMA", 0, 1);
  set(kOpGammp, "GAMMP", 0, 2);
  set(kOpBet, "BET", 0, 2);
  set(kOpBeta, "BETA", 0, 2);
  set(kOpBeti, "BETI", 0, 3);
  set(kOpErf, "ERF", 0, 1);
  set(kOpLgndr, "LGNDR", 1, 1);
  set(kOpPlgndr, "PLGNDR", 2, 1);
  return t;
}();

// The keywords by code for the compiler's messages: entry c is the keyword of
// code c, empty for the reserved codes and for 63..70.
inline constexpr std::array<std::string_view, kOperatorNameCount> OperatorNames = [] {
  std::array<std::string_view, kOperatorNameCount> names{};
  for (int c = 0; c < kOpCodeCount; ++c) names[c] = kOperations[c].keyword;
  return names;
}();

// True for the codes that have an operation (0..19, 31..35, 41..62).
constexpr bool IsDefinedOpCode(int code) {
  return code >= 0 && code < kOpCodeCount && !kOperations[code].keyword.empty();
}

// The keyword of a code for messages; empty for reserved codes and 63..70.
constexpr std::string_view OperatorName(int code) {
  return (code >= 0 && code < kOpCodeCount) ? kOperations[code].keyword : std::string_view{};
}

// The keyword the user can write (NEG .. PLGNDR; IDEN is not one): its code,
// or -1 for any other text. Exact, upper-case match.
constexpr int FindKeyword(std::string_view word) {
  for (int c = 1; c < kOpCodeCount; ++c) {
    if (!kOperations[c].keyword.empty() && kOperations[c].keyword == word) return c;
  }
  return -1;
}

static_assert(FindKeyword("PLGNDR") == kOpPlgndr && FindKeyword("IDEN") == -1);
