/*
 * Computes Bessel, gamma, beta, error and Legendre functions from polynomial fits, recurrences,
 * series and continued fractions. Bessel functions of higher order are built from those of order 0
 * and 1, or by a downward recurrence that is normalised at the end. The gamma and beta families
 * all rest on LogGamma, and the error function on the incomplete gamma function. Arguments outside
 * a function's domain, and iterations that do not settle within 100 passes, are reported through
 * ReportDomainError and answered with 0. The internal helpers make no such report, so their
 * callers must check the arguments first.
 */
#include "expr/special_functions.h"

#include <cmath>
#include <initializer_list>

#include "expr/domain_error.h"
#include "expr/elementary.h"

namespace {

// c0 + c1 y + ... + ck y^k by Horner's rule from the highest coefficient.
Extended Poly(Extended y, std::initializer_list<Extended> c) {
  // The coefficients {1, 2, 3} at y = 2 run through 3, 8 and 17, which is 1 + 2*2 + 3*4.
  Extended r = 0;
  for (auto it = c.end(); it != c.begin();) {
    --it;
    r = r * y + *it;
  }
  return r;
}

constexpr Extended kTwoOverPi = 0.636619772L;

// The asymptotic factors of J0/Y0 and J1/Y1 for |x| >= 8 (y = (8/|x|)^2).
Extended P0(Extended y) {
  return Poly(y, {1.0L, -0.001098628627L, 2.734510407e-5L, -2.073370639e-6L, 2.093887211e-7L});
}
Extended Q0(Extended y) {
  return Poly(y, {-0.01562499995L, 0.0001430488765L, -6.911147651e-6L, 7.621095161e-7L, -9.34945152e-8L});
}
Extended P1(Extended y) {
  return Poly(y, {1.0L, 0.00183105L, -3.516396496e-5L, 2.457520174e-6L, -2.40337019e-7L});
}
Extended Q1(Extended y) {
  return Poly(y, {0.04687499995L, -0.0002002690873L, 8.449199096e-6L, -8.8228987e-7L, 1.05787412e-7L});
}

// The Bessel orders are 16-bit integers; sqrt(40 n) as the recurrences use it.
long SqrtAcc(int n) { return static_cast<long>(std::trunc(std::sqrt(40.0L * n))); }

bool IsNonPositiveInteger(Extended x) { return x <= 0 && x == std::trunc(x); }

// ln|Gamma(x)| and the sign of Gamma(x) for every x that is not 0, -1, -2, ...:
// the series for x > 0, the reflection Gamma(x) = pi / (sin(pi x) Gamma(1 - x))
// below.
Extended LogAbsGamma(Extended x, Extended& sign) {
  sign = 1;
  if (x > 0) return LogGamma(x);
  // Taking off the nearest even number leaves the sine unchanged and keeps its argument small, so
  // large |x| loses less precision. For x = -2.5 the rounding gives -1, r = -0.5 and s = -1, so
  // the sign is negative.
  const Extended r = x - 2 * std::round(x / 2);  // sin(pi x) = sin(pi r), |r| <= 1
  const Extended s = std::sin(kPi * r);
  sign = s < 0 ? -1.0L : 1.0L;
  // Here 1 - x is at least 1, as LogGamma needs. The sine vanishes at 0, -1, -2, ..., which is why
  // GammaOp and BetaOp refuse those values before calling.
  return std::log(kPi / std::fabs(s)) - LogGamma(1 - x);
}

// P(a, x) by its series; false when 100 terms do not converge.
bool IncGammaSeries(Extended a, Extended x, Extended& result) {
  const Extended g = LogGamma(a);
  // Keeps log(0) out of the factor applied after the series.
  if (x == 0) {
    result = 0;
    return true;
  }
  Extended ap = a;
  Extended sum = 1 / a;
  Extended del = sum;
  for (int n = 1; n <= 100; ++n) {
    ap += 1;
    // Each term is the previous one times x / (a + n). IncGammaP comes here only for x < a + 1, so
    // every factor is below 1 and the terms shrink from the start.
    del = del * x / ap;
    sum += del;
    // The sum is accepted when the last term is below 3E-7 of it. For a = 1, x = 1 the sum tends
    // to e - 1, and the factor exp(-1) makes the result 0.632.
    if (std::fabs(del) < std::fabs(sum) * 3E-7L) {
      result = sum * std::exp(-x + a * std::log(x) - g);
      return true;
    }
  }
  return false;
}

// 1 - P(a, x) by its continued fraction; false without convergence.
bool IncGammaContFraction(Extended a, Extended x, Extended& result) {
  const Extended g = LogGamma(a);
  // The a values are denominators and the b values numerators of successive convergents, and each
  // pass advances the fraction by two steps. Multiplying by fac, the reciprocal of the last
  // denominator, keeps them from overflowing.
  Extended gold = 0, a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1;
  for (int n = 1; n <= 100; ++n) {
    const Extended an = n;
    const Extended ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const Extended anf = an * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    // With a zero denominator there is no convergent to compare, so the pass keeps the old fac and
    // goes on. For a = 1, x = 2 the first two passes both give G = 0.5, and the result is 0.5 *
    // exp(-2 + ln 2) = exp(-2).
    if (a1 != 0) {
      fac = 1 / a1;
      const Extended G = b1 * fac;
      if (std::fabs((G - gold) / G) < 3E-7L) {
        result = std::exp(-x + a * std::log(x) - g) * G;
        return true;
      }
      gold = G;
    }
  }
  return false;
}

// The continued fraction of the incomplete beta function; false without
// convergence.
bool IncBetaContFraction(Extended a, Extended b, Extended x, Extended& result) {
  Extended am = 1, bm = 1, az = 1;
  const Extended qab = a + b, qap = a + 1, qam = a - 1;
  Extended bz = 1 - qab * x / qap;
  for (int m = 1; m <= 100; ++m) {
    const Extended em = m, tem = 2 * em;
    // This d belongs to the even step of the fraction and the next one to the odd step; both are
    // taken before the convergence test.
    Extended d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const Extended ap = az + d * am;
    const Extended bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((qap + tem) * (a + tem));
    const Extended app = ap + d * az;
    const Extended bpp = bp + d * bz;
    const Extended aold = az;
    // Dividing by bpp scales the newest denominator to 1, which is why bz is set to 1 and az alone
    // is the current value. It also prevents overflow over many passes.
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    if (std::fabs(az - aold) < 3E-7L * std::fabs(az)) {
      result = az;
      return true;
    }
  }
  return false;
}

}  // namespace

// --- Bessel functions --------------------------------------------------------

Extended BesselJ0(Extended x) {
  const Extended ax = std::fabs(x);
  // Below 8 a ratio of polynomials in x squared is used, so the sign of x drops out; at x = 0 it
  // is 1 to within 3E-9. From 8 on the value is a cosine wave that decays as 1/sqrt(|x|),
  // corrected by powers of 8/|x|.
  if (ax < 8) {
    const Extended y = x * x;
    return Poly(y, {57568490574.0L, -13362590354.0L, 651619640.7L, -11214424.18L, 77392.33017L, -184.9052456L}) /
           Poly(y, {57568490411.0L, 1029532985.0L, 9494680.718L, 59272.64853L, 267.8532712L, 1.0L});
  }
  const Extended z = 8 / ax, y = z * z, t = ax - 0.785398164L;
  return std::sqrt(kTwoOverPi / ax) * (std::cos(t) * P0(y) - z * std::sin(t) * Q0(y));
}

Extended BesselJ1(Extended x) {
  const Extended ax = std::fabs(x);
  if (ax < 8) {
    const Extended y = x * x;
    return x *
           Poly(y, {72362614232.0L, -7895059235.0L, 242396853.1L, -2972611.439L, 15704.4826L, -30.16036606L}) /
           Poly(y, {144725228442.0L, 2300535178.0L, 18583304.74L, 99447.43394L, 376.9991397L, 1.0L});
  }
  const Extended z = 8 / ax, y = z * z, t = ax - 2.356194491L;
  // J1 is odd. The wave is computed from |x|, so the sign is put back here; in the branch above
  // the leading factor x does that.
  return std::sqrt(kTwoOverPi / ax) * (std::cos(t) * P1(y) - z * std::sin(t) * Q1(y)) * SignOp(x);
}

Extended BesselJn(int n, Extended x) {
  if (n < 0) {
    ReportDomainError("n<0 order besj function evaluation");
    return 0;
  }
  if (n == 0) return BesselJ0(x);
  if (n == 1) return BesselJ1(x);
  // Must come before the division by |x|; every order from 2 up is 0 at the origin.
  if (x == 0) return 0;
  const Extended ax = std::fabs(x);
  const Extended t = 2 / ax;
  Extended ans;
  // The upward recurrence is stable only while the order stays below |x|. Beyond that its rounding
  // errors grow quickly, so smaller arguments are run downward.
  if (ax > n) {  // upward recurrence
    Extended b0 = BesselJ0(ax), b1 = BesselJ1(ax);
    for (int j = 1; j <= n - 1; ++j) {
      const Extended b2 = j * t * b1 - b0;
      b0 = b1;
      b1 = b2;
    }
    ans = b1;
  } else {  // downward recurrence from a high start, normalised
    // The start must be even, so that the alternate flag picks the even orders. For n = 2, SqrtAcc
    // gives 8 and the recurrence starts at 10.
    const long m = 2 * ((n + SqrtAcc(n)) / 2);
    Extended sum = 0, bp = 0, b = 1;
    ans = 0;
    bool alternate = false;
    for (long j = m; j >= 1; --j) {
      const Extended bm = j * t * b - bp;
      bp = b;
      b = bm;
      // The downward values have an arbitrary scale and can grow without bound. All four are
      // scaled together, because only their ratios count in the end.
      if (std::fabs(b) > 1E10L) {
        b *= 1E-10L;
        bp *= 1E-10L;
        ans *= 1E-10L;
        sum *= 1E-10L;
      }
      if (alternate) sum += b;
      alternate = !alternate;
      // After the shift bp holds order j and b order j - 1, so the wanted value is in bp.
      if (j == n) ans = bp;
    }
    // Uses the identity J0 + 2 (J2 + J4 + ...) = 1: sum already contains b, the order 0 value, and
    // doubling would count it twice. Dividing by this total gives ans its true scale.
    sum = 2 * sum - b;
    ans /= sum;
  }
  return (x < 0 && (n & 1)) ? -ans : ans;
}

Extended BesselY0(Extended x) {
  if (x <= 0) {
    ReportDomainError("besy0 function evaluation of x\xF3" "0");
    return 0;
  }
  if (x < 8) {
    const Extended y = x * x;
    // The logarithmic term carries the singularity at 0, so the ratio of polynomials only has to
    // fit the smooth remainder.
    return Poly(y, {-2957821389.0L, 7062834065.0L, -512359803.6L, 10879881.29L, -86327.92757L, 228.4622733L}) /
               Poly(y, {40076544269.0L, 745249964.8L, 7189466.438L, 47447.2647L, 226.1030244L, 1.0L}) +
           kTwoOverPi * BesselJ0(x) * std::log(x);
  }
  const Extended z = 8 / x, y = z * z, t = x - 0.785398164L;
  return std::sqrt(kTwoOverPi / x) * (std::sin(t) * P0(y) + z * std::cos(t) * Q0(y));
}

Extended BesselY1(Extended x) {
  if (x <= 0) {
    ReportDomainError("besy1 function evaluation of x\xF3" "0");
    return 0;
  }
  if (x < 8) {
    const Extended y = x * x;
    return x *
               Poly(y, {-4900604943000.0L, 1275274390000.0L, -51534381390.0L, 734926455.1L, -4237922.726L,
                        8511.937935L}) /
               Poly(y, {24995805700000.0L, 424441966400.0L, 3733650367.0L, 22459040.02L, 102042.605L,
                        354.9632885L, 1.0L}) +
           kTwoOverPi * (BesselJ1(x) * std::log(x) - 1 / x);
  }
  const Extended z = 8 / x, y = z * z, t = x - 2.356194491L;
  return std::sqrt(kTwoOverPi / x) * (std::sin(t) * P1(y) + z * std::cos(t) * Q1(y));
}

Extended BesselYn(int n, Extended x) {
  // Orders 0 and 1 are handed over before the check, so a bad x is reported there under their own
  // message.
  if (n == 0) return BesselY0(x);
  if (n == 1) return BesselY1(x);
  if (n < 0 || x <= 0) {
    ReportDomainError("besy function evaluation;of n<0 order or of x\xF3" "0");
    return 0;
  }
  const Extended t = 2 / x;
  Extended b0 = BesselY0(x), b1 = BesselY1(x);
  // Upward recurrence serves for every x > 0, since Y grows with the order once the order passes x
  // and rounding errors stay relatively small. For n = 2 the loop runs once and b1 is Y2.
  for (int j = 1; j <= n - 1; ++j) {
    const Extended b2 = j * t * b1 - b0;
    b0 = b1;
    b1 = b2;
  }
  return b1;
}

// Abramowitz and Stegun 9.8.1 to 9.8.8.
Extended BesselI0(Extended x) {
  const Extended ax = std::fabs(x);
  if (ax < 3.75L) {
    const Extended t = x / 3.75L, y = t * t;
    return Poly(y, {1.0L, 3.5156229L, 3.0899424L, 1.2067492L, 0.2659732L, 0.0360768L, 0.0045813L});
  }
  const Extended y = 3.75L / ax;
  return std::exp(ax) / std::sqrt(ax) *
         Poly(y, {0.39894228L, 0.01328592L, 0.00225319L, -0.00157565L, 0.00916281L, -0.02057706L, 0.02635537L,
                  -0.01647633L, 0.00392377L});
}

Extended BesselI1(Extended x) {
  const Extended ax = std::fabs(x);
  if (ax < 3.75L) {
    const Extended t = x / 3.75L, y = t * t;
    return x * Poly(y, {0.5L, 0.87890594L, 0.51498869L, 0.15084934L, 0.02658733L, 0.00301532L, 0.00032411L});
  }
  const Extended y = 3.75L / ax;
  const Extended ans = std::exp(ax) / std::sqrt(ax) *
                       Poly(y, {0.39894228L, -0.03988024L, -0.00362018L, 0.00163801L, -0.01031555L, 0.02282967L,
                                -0.02895312L, 0.01787654L, -0.00420059L});
  return x < 0 ? -ans : ans;
}

Extended BesselIn(int n, Extended x) {
  if (n < 0) {
    ReportDomainError("n<0 order besi function evaluation");
    return 0;
  }
  if (n == 0) return BesselI0(x);
  if (n == 1) return BesselI1(x);
  if (x == 0) return 0;
  const Extended t = 2 / std::fabs(x);
  Extended ans = 0, bp = 0, b = 1;
  // Runs downward like BesselJn, but needs no even start because no sum over even orders is kept.
  // For n = 2 it starts at 2 * (2 + 8) = 20.
  for (long j = 2 * (n + SqrtAcc(n)); j >= 1; --j) {
    const Extended bm = bp + j * t * b;
    bp = b;
    b = bm;
    if (std::fabs(b) > 1E10L) {
      ans *= 1E-10L;
      b *= 1E-10L;
      bp *= 1E-10L;
    }
    if (j == n) ans = bp;
  }
  if (x < 0 && (n & 1)) ans = -ans;
  // At the end b is order 0 on the same arbitrary scale as ans, so ans / b is the ratio In / I0
  // and the directly computed I0 restores the true size.
  return BesselI0(x) * ans / b;
}

Extended BesselK0(Extended x) {
  if (x <= 0) {
    ReportDomainError("besk0 function evaluation of x\xF3" "0");
    return 0;
  }
  // Up to and including 2 the logarithm times I0 carries the singularity at 0; above 2 the decay
  // exp(-x) / sqrt(x) is factored out and the polynomial in 2 / x corrects it.
  if (x <= 2) {
    const Extended y = x * x / 4;
    return -std::log(x / 2) * BesselI0(x) +
           Poly(y, {-0.57721566L, 0.42278420L, 0.23069756L, 0.03488590L, 0.00262698L, 0.00010750L, 0.00000740L});
  }
  const Extended w = 2 / x;
  return std::exp(-x) / std::sqrt(x) *
         Poly(w, {1.25331414L, -0.07832358L, 0.02189568L, -0.01062446L, 0.00587872L, -0.00251540L, 0.00053208L});
}

Extended BesselK1(Extended x) {
  if (x <= 0) {
    ReportDomainError("besk1 function evaluation of x\xF3" "0");
    return 0;
  }
  if (x <= 2) {
    const Extended y = x * x / 4;
    return std::log(x / 2) * BesselI1(x) +
           (1 / x) * Poly(y, {1.0L, 0.15443144L, -0.67278579L, -0.18156897L, -0.01919402L, -0.00110404L,
                              -0.00004686L});
  }
  const Extended w = 2 / x;
  return std::exp(-x) / std::sqrt(x) *
         Poly(w, {1.25331414L, 0.23498619L, -0.03655620L, 0.01504268L, -0.00780353L, 0.00325614L, -0.00068245L});
}

Extended BesselKn(int n, Extended x) {
  if (n == 0) return BesselK0(x);
  if (n == 1) return BesselK1(x);
  if (n < 0 || x <= 0) {
    ReportDomainError("besk function evaluation;of n<0 order or of x\xF3" "0");
    return 0;
  }
  const Extended t = 2 / x;
  Extended b0 = BesselK0(x), b1 = BesselK1(x);
  for (int j = 1; j <= n - 1; ++j) {
    // Both terms are positive, so nothing cancels and the upward recurrence is stable for every x
    // > 0.
    const Extended b2 = b0 + j * t * b1;
    b0 = b1;
    b1 = b2;
  }
  return b1;
}

// --- Gamma, beta and error functions ----------------------------------------

Extended LogGamma(Extended x) {
  static constexpr Extended kCoef[6] = {76.18009173L,   -86.50532033L,   24.01409822L,
                                        -1.231739516L,  0.00120858003L,  -0.00000536382L};
  // Needs x > 0 and does not test it. The series approximates Gamma(y + 1), hence the shift by
  // one. At x = 1 the first part is -4.6476 and the final logarithm +4.6476, giving ln Gamma(1) =
  // 0.
  Extended y = x - 1;
  Extended t = y + 5.5L;
  t = (y + 0.5L) * std::log(t) - t;
  Extended s = 1;
  for (const Extended c : kCoef) {
    y += 1;
    s += c / y;
  }
  return t + std::log(2.50662827465L * s);
}

Extended LogGammaOp(Extended x) {
  if (x <= 0) {
    ReportDomainError("Unsuitable argument of gamln function");
    return 0;
  }
  return LogGamma(x);
}

Extended GammaPositiveOp(Extended x) {
  if (x <= 0) {
    ReportDomainError("gamm function evaluation of x\xF3" "0");
    return 0;
  }
  return std::exp(LogGamma(x));
}

Extended GammaOp(Extended x) {
  if (IsNonPositiveInteger(x)) {
    ReportDomainError("gamma function evaluation of x=-k, (k\xEEN)");
    return 0;
  }
  Extended sign;
  const Extended lg = LogAbsGamma(x, sign);
  // The logarithm covers only the magnitude, so the sign is applied afterwards: x = -0.5 gives
  // -3.545.
  return sign * std::exp(lg);
}

Extended IncGammaP(Extended a, Extended x) {
  if (x < 0 || a <= 0) {
    ReportDomainError("gammp function evaluation of a\xF3" "0 or x<0");
    return 0;
  }
  Extended r = 0;
  // The series converges quickly below a + 1 and the continued fraction above it. The fraction
  // yields the complement, hence 1 - r.
  if (x < a + 1) {
    if (IncGammaSeries(a, x, r)) return r;
  } else {
    if (IncGammaContFraction(a, x, r)) return 1 - r;
  }
  // Reached only when 100 passes were not enough, which happens when a is large and x is close to
  // it.
  ReportDomainError("gammp function first argument too large");
  return 0;
}

Extended ErrorFunction(Extended x) {
  // Uses erf(x) = P(1/2, x^2) for x >= 0. Squaring loses the sign, which the next line restores.
  const Extended p = IncGammaP(0.5L, x * x);
  return x < 0 ? -p : p;
}

Extended BetaOp(Extended a, Extended b) {
  // The sum is tested as well, because LogAbsGamma is also called for a + b: a = 1.5 and b = -2.5
  // are refused since they add up to -1.
  if (IsNonPositiveInteger(a) || IsNonPositiveInteger(b) || IsNonPositiveInteger(a + b)) {
    ReportDomainError("Unsuitable argument of beta function");
    return 0;
  }
  Extended sa, sb, sab;
  const Extended lg = LogAbsGamma(a, sa) + LogAbsGamma(b, sb) - LogAbsGamma(a + b, sab);
  // The signs are 1 or -1, so multiplying by sab equals dividing by it.
  return sa * sb * sab * std::exp(lg);
}

Extended BetaPositiveOp(Extended a, Extended b) {
  if (a <= 0 || b <= 0) {
    ReportDomainError("Unsuitable argument of bet function");
    return 0;
  }
  // The logarithms are combined before the exponential, so large gamma values that nearly cancel
  // do not overflow on the way.
  return std::exp(LogGamma(a) + LogGamma(b) - LogGamma(a + b));
}

Extended IncBetaOp(Extended a, Extended b, Extended x) {
  if (x < 0 || x > 1 || a <= 0 || b <= 0) {
    ReportDomainError("Wrong argument of beti function");
    return 0;
  }
  // At both ends the factor is 0, and setting it directly avoids log(0). The branches below then
  // give 0 for x = 0 and 1 for x = 1.
  const Extended bt = (x == 0 || x == 1) ? 0.0L
                                         : std::exp(LogGamma(a + b) - LogGamma(a) - LogGamma(b) +
                                                    a * std::log(x) + b * std::log(1 - x));
  Extended cf = 0;
  // The fraction converges quickly only below this bound; otherwise the symmetry I(a, b, x) = 1 -
  // I(b, a, 1 - x) is used. For a = b = 1, x = 0.5 the bound is 0.5, so the second branch runs
  // with bt = 0.25 and cf = 2 and gives 0.5.
  if (x < (a + 1) / (a + b + 2)) {
    if (IncBetaContFraction(a, b, x, cf)) return bt * cf / a;
  } else {
    if (IncBetaContFraction(b, a, 1 - x, cf)) return 1 - bt * cf / b;
  }
  ReportDomainError("beti function argument too large");
  return 0;
}

// --- Legendre functions ------------------------------------------------------

Extended LegendreP(int n, Extended x) {
  // A negative order (an integer argument of 32768 or more) has no value.
  if (std::fabs(x) > 1 || n < 0) {
    ReportDomainError("lgndr(x) function evaluation of \xB3x\xB3>1 ");
    return 0;
  }
  Extended p0 = 1;
  if (n == 0) return p0;
  Extended p1 = x;
  if (n == 1) return p1;
  Extended p = 0;
  for (int l = 2; l <= n; ++l) {
    // p1 and p0 hold the orders l - 1 and l - 2. For n = 2, x = 0.5 this gives (3 * 0.5 * 0.5 - 1)
    // / 2 = -0.125.
    p = ((2 * l - 1) * x * p1 - (l - 1) * p0) / l;
    p0 = p1;
    p1 = p;
  }
  return p;
}

Extended AssocLegendreP(int n, int m, Extended x) {
  // With m >= 0 assured, m > n also refuses every negative n.
  if (std::fabs(x) > 1 || m < 0 || m > n) {
    ReportDomainError("plgndr(n,m,x) function evaluation of m<0 or m>n or \xB3x\xB3>1");
    return 0;
  }
  Extended pmm = 1;
  if (m > 0) {
    const Extended s = std::sqrt((1 - x) * (1 + x));
    Extended f = 1;
    for (int i = 1; i <= m; ++i) {
      // Builds the value for degree m and order m, with f running through 1, 3, 5, ... and the
      // sign changing at each step. For m = 2, x = 0 it goes 1, -1, 3.
      pmm = -pmm * f * s;
      f += 2;
    }
  }
  if (n == m) return pmm;
  Extended pmm1 = x * (2 * m + 1) * pmm;
  if (n == m + 1) return pmm1;
  Extended pk = 0;
  for (int k = m + 2; k <= n; ++k) {
    // Raises the degree k at fixed order m from the two degrees below it, starting with pmm and
    // pmm1. For m = 0 this is the recurrence of LegendreP.
    pk = (x * (2 * k - 1) * pmm1 - (k + m - 1) * pmm) / (k - m);
    pmm = pmm1;
    pmm1 = pk;
  }
  return pk;
}
