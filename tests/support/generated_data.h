// What generated problems are made of: values rounded to 6 significant digits
// (as a data file holds them) and normal deviates of a fixed-seed generator
// (Box-Muller, so that every platform draws the same numbers).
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
  double Normal() { return std::sqrt(-2 * std::log(Uniform())) * std::cos(6.283185307179586 * Uniform()); }
};
