// What generated problems are made of: values rounded to 6 significant digits
// (as a data file holds them), deviates of a fixed-seed generator, and a
// cosine and sine. No libm function whose last bits vary between machines
// goes into them, so every machine draws the same problems.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

inline long double Round6(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return std::strtold(buf, nullptr);
}

struct Noise {
  explicit Noise(uint64_t seed) : rng(seed) {}
  std::mt19937_64 rng;
  double Uniform() { return (static_cast<double>(rng() >> 11) + 0.5) / 9007199254740992.0; }
  // The sum of twelve uniform deviates less 6: mean 0, variance 1, close
  // enough to normal for test data, and made of additions alone.
  double Normal() {
    double sum = -6;
    for (int i = 0; i < 12; ++i) sum += Uniform();
    return sum;
  }
};

// cos and sin of a moderate angle (|t| up to about 7) by their Taylor series:
// within about 1E-14 of the true values, and the same bits everywhere.
inline double SeriesCos(double t) {
  double term = 1, sum = 1;
  for (int k = 1; k <= 40; ++k) {
    term *= -t * t / ((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}
inline double SeriesSin(double t) {
  double term = t, sum = t;
  for (int k = 1; k <= 40; ++k) {
    term *= -t * t / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}
