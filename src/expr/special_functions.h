// The special functions of the expression language: Bessel functions of the
// first and second kind and the modified ones (orders 0, 1 and n), the gamma
// function and its logarithm, the incomplete gamma function, the error
// function, the beta functions, the incomplete beta function and the Legendre
// functions. Arguments and results are extended; an integer order is the
// 16-bit value of the call's integer argument. An argument outside the domain
// is reported through ReportDomainError and the result is then 0.
#pragma once

#include "platform/base/float.h"

Extended BesselJ0(Extended x);
Extended BesselJ1(Extended x);
Extended BesselJn(int n, Extended x);
Extended BesselY0(Extended x);
Extended BesselY1(Extended x);
Extended BesselYn(int n, Extended x);
Extended BesselI0(Extended x);
Extended BesselI1(Extended x);
Extended BesselIn(int n, Extended x);
Extended BesselK0(Extended x);
Extended BesselK1(Extended x);
Extended BesselKn(int n, Extended x);

// ln Gamma(x) by a six-term Lanczos series (x > 0; no argument test).
Extended LogGamma(Extended x);
Extended LogGammaOp(Extended x);        // GAMLN, x > 0
Extended GammaPositiveOp(Extended x);   // GAMM, x > 0
Extended GammaOp(Extended x);           // GAMMA, x not 0, -1, -2, ...
Extended IncGammaP(Extended a, Extended x);  // GAMMP, a > 0, x >= 0
Extended ErrorFunction(Extended x);     // ERF
Extended BetaOp(Extended a, Extended b);          // BETA
Extended BetaPositiveOp(Extended a, Extended b);  // BET, a > 0, b > 0
Extended IncBetaOp(Extended a, Extended b, Extended x);  // BETI, 0 <= x <= 1
Extended LegendreP(int n, Extended x);              // LGNDR, |x| <= 1
Extended AssocLegendreP(int n, int m, Extended x);  // PLGNDR, 0 <= m <= n, |x| <= 1
